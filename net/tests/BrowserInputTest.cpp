// The desktop browser's keyboard redirection, its input centre, and the pointer mapping of the
// 3D and 2D browsers from the mouse position to page pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/MeshCollider.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "net/XCefBrowser.h"
#include "net/XWxMini.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Members are initialised in the order they are declared, so the world stands before the event
// system's object is created in it. The input module sits on the same object, and the tests read
// the keyboard override from it.
struct BrowserUi : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  GameObject* esObj = GameObject::Create("EventSystem");
  engine::EventSystem* es = esObj->AddComponent<engine::EventSystem>();
  engine::BaseInputModule* module = esObj->AddComponent<engine::BaseInputModule>();

  // Gives back the redirection component on the browser's child object, not the browser itself.
  XCefBrowserInput* Redirection(const char* name) {
    auto* browser = GameObject::Create(name)->AddComponent<XCefBrowserBase>();
    browser->InitBrowserInput();
    return browser->browserInput.Get();
  }
};

TEST_F(BrowserUi, InitBrowserInputMakesTheChildAndItsFieldsOnce) {
  auto* browser = GameObject::Create("web")->AddComponent<XCefBrowserBase>();
  browser->InitBrowserInput();
  XCefBrowserInput* input = browser->browserInput.Get();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->gameObject()->name(), "XBrowserInput");
  EXPECT_EQ(input->gameObject()->parentObject(), browser->gameObject());
  EXPECT_EQ(input->transform()->localPosition(), Vector3(0, -3000, 0));
  ASSERT_TRUE(input->inputField && input->textField);
  EXPECT_EQ(input->inputField->gameObject()->name(), "InputField");
  EXPECT_EQ(input->textField->gameObject()->name(), "TextField");
  EXPECT_EQ(input->inputField->textComponent(), input->textField.Get());

  // One repeat runs with the reference still held, the next with it cleared. Neither may add a
  // second child, component or field, which the counts of 1 check.
  browser->InitBrowserInput();
  browser->browserInput = {};
  browser->InitBrowserInput();  // finds the child it made before
  EXPECT_EQ(browser->browserInput.Get(), input);
  EXPECT_EQ(browser->gameObject()->childObjectCount(), 1);
  EXPECT_EQ(input->GetComponents<XCefBrowserInput>().size(), 1u);
  EXPECT_EQ(input->gameObject()->childObjectCount(), 1);

  // a child of that name made by the scene is taken as it is, and given the redirection
  auto* other = GameObject::Create("web2")->AddComponent<XCefBrowserBase>();
  // This child starts without an XCefBrowserInput, so finding the redirection on it shows that the
  // component was added here and no second child was made.
  GameObject* made = GameObject::Create("XBrowserInput");
  made->transform()->SetParent(other->transform(), false);
  other->InitBrowserInput();
  ASSERT_TRUE(other->browserInput);
  EXPECT_EQ(other->browserInput->gameObject(), made);
}

TEST_F(BrowserUi, TheCurrentInputOverridesTheModuleAndTakesTheKeyboard) {
  // Read before an override is set, so this is the module's own input; the end of the test expects
  // it back.
  engine::BaseInput* own = module->input();
  XCefBrowserInput* a = Redirection("a");
  XCefBrowserInput* b = Redirection("b");
  a->inputField->set_text("abc");

  // Becoming current does three things at once: the module reads its input through a, the field
  // takes the focus, and the caret goes behind the text, at 3 for "abc".
  XCefBrowserInputCenter::set_CurWorkInput(a);
  EXPECT_EQ(module->inputOverride(), a);
  EXPECT_TRUE(a->InputIsWorking());
  EXPECT_TRUE(a->inputField->isFocused());
  EXPECT_EQ(a->inputField->caretPosition(), 3);
  EXPECT_EQ(a->imeCompositionMode(), engine::IMECompositionMode::On);  // the field composes through a
  EXPECT_EQ(own->imeCompositionMode(), engine::IMECompositionMode::Auto);

  // Moving the caret off the end makes a second focusing visible: if the setter ran its steps
  // again, the caret would jump from 1 back to 3.
  a->inputField->set_caretPosition(1);
  XCefBrowserInputCenter::set_CurWorkInput(a);  // already current: nothing happens
  EXPECT_EQ(a->inputField->caretPosition(), 1);

  b->InputSetFocus();  // empty text: caret 0
  EXPECT_EQ(module->inputOverride(), b);
  EXPECT_TRUE(b->inputField->isFocused());
  EXPECT_EQ(b->inputField->caretPosition(), 0);
  EXPECT_FALSE(a->inputField->isFocused());  // the UI moved its selection

  // The result tells whether the reporting input was the current one. A late report from a, after
  // b has taken over, must not clear b's override, or b would lose the keyboard.
  EXPECT_FALSE(XCefBrowserInputCenter::OnInputLostFocus(a));  // not current: b stays
  EXPECT_EQ(XCefBrowserInputCenter::CurWorkInput(), b);
  EXPECT_FALSE(XCefBrowserInputCenter::OnInputLostFocus(nullptr));
  EXPECT_TRUE(XCefBrowserInputCenter::OnInputLostFocus(b));
  EXPECT_EQ(XCefBrowserInputCenter::CurWorkInput(), nullptr);
  EXPECT_EQ(module->inputOverride(), nullptr);
  EXPECT_EQ(module->input(), own);
  EXPECT_FALSE(XCefBrowserInputCenter::IsInputOnFocus(nullptr));
}

TEST_F(BrowserUi, TheHostsRequestsAndSwitchingOffMoveTheFocus) {
  auto* browser = GameObject::Create("web")->AddComponent<XCefBrowserBase>();
  browser->Cef_OnInputRequest(0);  // no redirection yet: only the log
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "CefOnInputRequest | 0"));
  browser->InitBrowserInput();
  XCefBrowserInput* input = browser->browserInput.Get();
  // Request 2 gives the input the keyboard and request 1 takes it away again, the module's
  // override included.
  browser->Cef_OnInputRequest(2);
  EXPECT_TRUE(input->InputIsWorking());
  browser->Cef_OnInputRequest(1);
  EXPECT_FALSE(input->InputIsWorking());
  EXPECT_EQ(module->inputOverride(), nullptr);

  // Switching off the component while it is current has to release the override too, otherwise the
  // module would go on reading from a disabled input.
  input->InputSetFocus();
  input->set_enabled(false);
  EXPECT_EQ(XCefBrowserInputCenter::CurWorkInput(), nullptr);
  EXPECT_EQ(module->inputOverride(), nullptr);

  // without a UI event system the input still becomes current and its field takes the keys
  engine::DestroyImmediate(esObj);
  // The event system object is destroyed by now, so the fixture's es and module pointers must not
  // be used from here on.
  XCefBrowserInput* lone = Redirection("lone");
  XCefBrowserInputCenter::set_CurWorkInput(lone);
  EXPECT_TRUE(lone->InputIsWorking());
  EXPECT_TRUE(lone->inputField->isFocused());
}

// ---- pointer mapping

struct BrowserPointerMap : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  engine::Camera* cam = nullptr;
  // With 800 x 600 pixels and the camera on the z axis at -10, the world origin appears at pixel
  // (400, 300), 10 units away. The expected values below build on this.
  void SetUp() override {
    engine::Screen::SetSize(800, 600);
    GameObject* camObj = GameObject::Create("cam");
    camObj->transform()->set_position({0, 0, -10});
    cam = camObj->AddComponent<engine::Camera>();
  }
  // Steps the world once after injecting the position, so the browser is asked only after a frame
  // has run with it.
  void Mouse(Vector3 p) {
    engine::Input::InjectMousePosition(p);
    world.Step(0.02);
  }
};

// A unit square around the origin whose texture coordinate is the local position plus 0.5: corner
// (-0.5, -0.5) has (0, 0). Both triangles wind clockwise seen from the camera's side, where the
// pointer's ray comes from.
std::shared_ptr<engine::Mesh> Quad() {
  auto m = engine::Mesh::Create();
  m->set_vertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
  m->set_uv({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  m->set_triangles({0, 3, 1, 3, 0, 2});
  return m;
}

TEST_F(BrowserPointerMap, The3DBrowserMapsTheHitTextureCoordinateToPagePixels) {
  GameObject* screen = GameObject::Create("screen");
  screen->transform()->set_localScale({4, 6, 1});
  auto* renderer = screen->AddComponent<engine::MeshRenderer>();
  screen->AddComponent<engine::MeshCollider>()->set_sharedMesh(Quad());
  auto* browser = screen->AddComponent<XCefBrowser>();
  // Adding the component already enables it, and a failed check switches it off again. Each later
  // set_enabled(true) therefore runs the checks anew and gets one further: first the material,
  // then the camera, then the platform.
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XCefBrowser lost browserMat"));
  EXPECT_FALSE(browser->enabled());

  log.Clear();
  auto mat = engine::Material::Create("Unlit/Texture");
  renderer->set_sharedMaterial(mat);
  browser->set_enabled(true);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XCefBrowser lost camera"));
  EXPECT_EQ(browser->browserMat.Get(), mat.get());
  log.Clear();
  browser->eventCamera = engine::Ref<engine::Camera>(cam);
  browser->set_enabled(true);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "cef unsupport this platform"));
  EXPECT_FALSE(browser->enabled());

  // Set by hand because enabling ended at the platform warning. The mapping takes its page size
  // from this texture and works on the disabled component.
  browser->browserTexture = engine::Texture2D::Create(640, 1136);
  struct Case {
    Vector2 uv;
    Vector2 page;
  };
  // Page x runs against u while page y runs with v. For (0.25, 0.75), x is (1 - 0.25) * 640 = 480
  // and y is 0.75 * 1136 = 852.
  for (const Case& c :
       {Case{{0.5f, 0.5f}, {320, 568}}, Case{{0.25f, 0.75f}, {480, 852}}, Case{{0.9f, 0.1f}, {64, 113.6f}}}) {
    // Undoes the quad's mapping at scale 4 x 6: (0.25, 0.75) becomes the point (-1, 1.5, 0). The
    // local name hides the fixture's world, which Mouse still steps.
    Vector3 world((c.uv.x - 0.5f) * 4, (c.uv.y - 0.5f) * 6, 0);
    Mouse(cam->WorldToScreenPoint(world));
    Vector2 p = browser->GetBrowserCoords();
    EXPECT_NEAR(p.x, c.page.x, 0.05f) << c.uv.x;
    EXPECT_NEAR(p.y, c.page.y, 0.05f) << c.uv.y;
  }
  // The quad ends at x = 2, so the ray passes it, and a miss answers (-1, -1).
  Mouse(cam->WorldToScreenPoint({2.5f, 0, 0}));  // beside the screen
  EXPECT_EQ(browser->GetBrowserCoords(), Vector2(-1, -1));
  // The pointer is on the middle of the quad again, so only the shortened ray can cause this miss.
  browser->raycastDistance = 5;  // the screen is 10 away
  Mouse({400, 300, 0});
  EXPECT_EQ(browser->GetBrowserCoords(), Vector2(-1, -1));
}

TEST_F(BrowserPointerMap, The2DBrowserMapsItsRectangleToPagePixels) {
  GameObject* page = GameObject::Create("page");
  auto* rect = page->AddComponent<engine::RectTransform>();
  // Half of 640 x 1136 each way, so one unit of the rectangle covers two page pixels.
  rect->set_sizeDelta({320, 568});
  auto* flat = page->AddComponent<XCefBrowser2D>();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XCefBrowserBase lost RawImage"));
  page->AddComponent<engine::RawImage>();
  flat->set_enabled(true);
  EXPECT_TRUE(flat->browserRawImg);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "cef unsupport this platform"));

  // on a screen-space canvas (no camera): the rectangle centred at (400, 300)
  page->transform()->set_position({400, 300, 0});
  // Half the size is 160 x 284, which puts the corner at (400 - 160, 300 + 284) = (240, 584).
  // Screen y grows upwards and page y downwards, so the upper edge is page row 0.
  Mouse({240, 584, 0});  // top-left corner
  Vector2 p = flat->GetBrowserCoords();
  EXPECT_NEAR(p.x, 0, 1e-3f);
  EXPECT_NEAR(p.y, 0, 1e-3f);
  Mouse({400, 300, 0});
  p = flat->GetBrowserCoords();
  EXPECT_NEAR(p.x, 320, 1e-3f);
  EXPECT_NEAR(p.y, 568, 1e-3f);

  // seen through a camera: a rectangle of 3.2 x 5.68 world units at the origin, 10 away
  page->transform()->set_position({0, 0, 0});
  page->transform()->set_localScale({0.01f, 0.01f, 1});
  flat->eventCamera = engine::Ref<engine::Camera>(cam);
  Mouse(cam->WorldToScreenPoint({-1.6f, 2.84f, 0}));
  p = flat->GetBrowserCoords();
  EXPECT_NEAR(p.x, 0, 0.05f);
  EXPECT_NEAR(p.y, 0, 0.05f);
  // Across, (0.8 + 1.6) / 3.2 = 0.75 and 0.75 * 640 = 480; down, (2.84 + 1.42) / 5.68 = 0.75 and
  // 0.75 * 1136 = 852.
  Mouse(cam->WorldToScreenPoint({0.8f, -1.42f, 0}));  // three quarters across, three down
  p = flat->GetBrowserCoords();
  EXPECT_NEAR(p.x, 480, 0.05f);
  EXPECT_NEAR(p.y, 852, 0.05f);
}

TEST(WxMiniMaterials, TheRendererFormVisitsEachPresentSharedMaterialInOrder) {
  engine::World world;
  auto* renderer = GameObject::Create("model")->AddComponent<engine::MeshRenderer>();
  auto a = engine::Material::Create("a"), b = engine::Material::Create("b"),
       gone = engine::Material::Create("c");
  // The shared pointer still holds the destroyed material, so its slot is not null. The list thus
  // has both kinds of absent entry, and both have to be skipped.
  engine::DestroyImmediate(gone.get());
  renderer->set_sharedMaterials({a, nullptr, gone, b, a});
  // Static so that the lambdas can reach it without a capture; it outlives the test body and is
  // cleared before each use.
  static std::vector<std::pair<engine::Material*, int>> seen;
  seen.clear();
  XWxMini::ForEachSharedMaterial(renderer, 3, [](engine::Material* m, int id) { seen.emplace_back(m, id); });
  // Material a fills two slots and is visited twice: duplicates are kept, and the id is handed
  // through unchanged.
  EXPECT_EQ(seen, (std::vector<std::pair<engine::Material*, int>>{{a.get(), 3}, {b.get(), 3}, {a.get(), 3}}));

  seen.clear();
  XWxMini::ForEachSharedMaterial(nullptr, 3, [](engine::Material* m, int id) { seen.emplace_back(m, id); });
  EXPECT_TRUE(seen.empty());
  // the empty steps of this build leave a material as it was
  XWxMini::UpdateWebPlatformMatKeyword(a.get(), 2);
  XWxMini::SwitchWebPlatformAnimBoneLowShader(a.get());
  EXPECT_TRUE(a->shaderKeywords().empty());
  EXPECT_EQ(a->shaderName(), "a");
}

}  // namespace
