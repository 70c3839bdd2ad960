// The desktop browser components as the scripts see them: the listed members under their
// script names, and a script driving a 2D browser's focus, input redirection and arguments.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/BrowserWraps.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptClass.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ui/RawImage.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "net/XCefBrowser.h"

namespace {

using wrapstest::Words;

// The tests compare the members offered by the three browser classes with fixed lists, then let
// scripts drive real components and read the outcome from both sides. Components are pushed
// through their engine base pointer and stored as globals, and scripts hand results back through
// globals too. The last test registers two material functions under a table of its own, so that
// their argument checks can be tried directly.
struct BrowserWraps : wrapstest::ScriptWrapsFixture {
  BrowserWraps() : ScriptWrapsFixture("browserwraps") {}
  // The code must be a single expression, since it is placed inside tostring(). Booleans and nil
  // therefore arrive as the words "true", "false" and "nil".
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
};

// Each class lists only what it declares itself. XCefBrowser2D does not repeat browserFocused,
// although a script reaches it on a 2D browser through the base class.
TEST_F(BrowserWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
  };
  for (const Listed& l :
       {Listed{"XCefBrowserBase", "SetBrowserFocus DestroyBrowserTexture InitBrowserInput",
               "eventCamera browserInputTag browserInput raycastDistance browserArgs browserTexture "
               "browserStatus browserFocused browserPosX browserPosY"},
        Listed{"XCefBrowser2D", "OnPointerExit OnPointerEnter OnPointerDown OnPointerUp", "browserRawImg"},
        Listed{"XCefBrowser", "", "browserMeshRender browserMat"}}) {
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    // Comparing whole maps fails on an extra member as well as on a missing one or a changed kind.
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
}

TEST_F(BrowserWraps, AScriptDrivesTheFocusTheInputAndTheArguments) {
  engine::GameObject* go = engine::GameObject::Create("page");
  go->AddComponent<engine::RawImage>();
  auto* flat = go->AddComponent<XCefBrowser2D>();
  script::Push(L, static_cast<engine::Component*>(flat));
  lua_setglobal(L, "web");
  // The order matters twice. The focus is saved in a global before SetBrowserFocus(false) clears
  // it, and browserInputTag is set before InitBrowserInput because the input's object takes its
  // name, "Keys", from the tag.
  state.DoString(R"(
    web:OnPointerEnter(nil)
    entered = web.browserFocused
    web:SetBrowserFocus(false)
    web.browserInputTag = "Keys"
    web:InitBrowserInput()
    input = web.browserInput ~= nil
    web.raycastDistance = 50
    web.browserArgs.browserWidth = 320
  )");
  EXPECT_EQ(Global("entered"), "true");
  EXPECT_FALSE(flat->browserFocused);
  EXPECT_EQ(Global("input"), "true");
  ASSERT_TRUE(flat->browserInput);
  EXPECT_EQ(flat->browserInput->gameObject()->name(), "Keys");
  EXPECT_EQ(flat->raycastDistance, 50);
  // Reading browserArgs gives the script the live object, not a copy, so the nested write shows up
  // here.
  EXPECT_EQ(flat->browserArgs->browserWidth, 320);
  EXPECT_EQ(Eval("web.browserStatus"), "0");
  // The test never assigns this field; the component found the RawImage on its own object.
  EXPECT_EQ(Eval("web.browserRawImg ~= nil"), "true");

  // engine objects without a script class of their own travel as their base, checked on write
  EXPECT_NE(Error("web.browserRawImg = web").find("engine::RawImage expected"), std::string::npos);
  // A refused write leaves the old value in place.
  EXPECT_TRUE(flat->browserRawImg);
  flat->browserTexture = engine::Texture2D::Create(4, 4);
  // The script keeps its own hold on the texture in tex while the field is cleared.
  state.DoString("tex = web.browserTexture web.browserTexture = nil");
  EXPECT_EQ(Eval("tex ~= nil"), "true");
  EXPECT_EQ(flat->browserTexture, nullptr);

  // the arguments can be replaced but never taken away
  EXPECT_NE(Error("web.browserArgs = nil").find("XCefBrowserBase.browserArgs cannot be nil"),
            std::string::npos);
  ASSERT_NE(flat->browserArgs, nullptr);
  state.DoString("web.browserArgs = Tovrin.XCefBrowserArgs.New()");
  // 640 is the default of a new argument object. Seeing it in place of the 320 written earlier
  // proves that the whole object was replaced.
  EXPECT_EQ(flat->browserArgs->browserWidth, 640);

  engine::GameObject* screen = engine::GameObject::Create("screen");
  auto mat = engine::Material::Create("Unlit/Texture");
  screen->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(mat);
  auto* deep = screen->AddComponent<XCefBrowser>();
  deep->browserMat = engine::Ref<engine::Material>(mat);
  script::Push(L, static_cast<engine::Component*>(deep));
  lua_setglobal(L, "deep");
  EXPECT_EQ(Eval("deep.browserMat ~= nil and deep.browserMeshRender ~= nil"), "true");
  // Unlike browserArgs, the material may be set to nil.
  state.DoString("deep.browserMat = nil");
  EXPECT_FALSE(deep->browserMat);
}

// An empty type that only gives the registrar a C++ type to attach the table to.
struct WxMiniProbe {};

TEST_F(BrowserWraps, TheMiniGameMaterialStepsTakeRenderersAndMaterialsOnly) {
  {
    // The inner scope ends the registrar before any script runs. BeginModule(nullptr) opens the
    // global table, which is why the scripts below use WxMiniProbe without a module in front.
    script::Registrar r(state);
    r.BeginModule(nullptr);
    r.BeginStaticLib<WxMiniProbe>("WxMiniProbe")
        .Func<&bindings::WxMini_UpdateWebPlatformMatKeyword>("UpdateWebPlatformMatKeyword")
        .Func<&bindings::WxMini_SwitchWebPlatformAnimBoneLowShader>("SwitchWebPlatformAnimBoneLowShader")
        .End();
    r.EndModule();
  }
  engine::GameObject* go = engine::GameObject::Create("model");
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  auto mat = engine::Material::Create("Tovrin/Model");
  renderer->set_sharedMaterial(mat);
  script::Push(L, static_cast<engine::Component*>(renderer));
  lua_setglobal(L, "renderer");
  script::Push(L, static_cast<engine::Object*>(mat.get()));
  lua_setglobal(L, "mat");
  // A game object is neither a renderer nor a material, so it serves as the argument to be
  // refused.
  script::Push(L, go);
  lua_setglobal(L, "go");
  EXPECT_EQ(Error(R"(
    WxMiniProbe.UpdateWebPlatformMatKeyword(renderer, 2)
    WxMiniProbe.UpdateWebPlatformMatKeyword(mat, 3)
    WxMiniProbe.UpdateWebPlatformMatKeyword(nil, 3)
    WxMiniProbe.SwitchWebPlatformAnimBoneLowShader(mat)
  )"),
            "no error");
  EXPECT_TRUE(mat->shaderKeywords().empty());  // empty steps in this build
  EXPECT_NE(Error("WxMiniProbe.UpdateWebPlatformMatKeyword(go, 2)")
                .find("XWxMini.UpdateWebPlatformMatKeyword takes a renderer or a material"),
            std::string::npos);
  // The same renderer was accepted by UpdateWebPlatformMatKeyword above; this function is the
  // stricter of the two. The message names XWxMini although the table is WxMiniProbe, because the
  // text comes from the function and not from the registration.
  EXPECT_NE(Error("WxMiniProbe.SwitchWebPlatformAnimBoneLowShader(renderer)")
                .find("XWxMini.SwitchWebPlatformAnimBoneLowShader takes a material"),
            std::string::npos);
}

}  // namespace
