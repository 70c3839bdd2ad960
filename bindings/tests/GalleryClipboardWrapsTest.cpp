// The gallery, the mini-game clipboard and the channel's event dictionaries from scripts, through
// the whole registration: picks answered to Lua callbacks with textures over the plug-in
// stand-in, saves choosing their form by argument, the clipboard's callback types, and script
// errors (never crashes) for arguments of the wrong kind.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/XLuaManager.h"
#include "engine/Application.h"
#include "engine/GUIUtility.h"
#include "engine/GameObject.h"
#include "engine/Texture2D.h"
#include "net/XSDKManager.h"
#include "platform/GalleryPlugin.h"

namespace {

namespace fs = std::filesystem;
using zplatform::GalleryPermission;
using zplatform::GalleryPermissionKind;

struct GalleryClipboardWraps : wrapstest::ScriptWrapsFixture {
  // A fresh plug-in per test: no permission, pick or picker count of an earlier test is left in it.
  static zplatform::GalleryPluginStandIn& FreshPlugin() {
    zplatform::GalleryPlugin::Install(std::make_shared<zplatform::GalleryPluginStandIn>());
    return *zplatform::GalleryPluginStandIn::Current();
  }
  zplatform::GalleryPluginStandIn& plugin = FreshPlugin();
  std::vector<int64_t> reports;  // what reached "OnPermissionResult"

  GalleryClipboardWraps() : ScriptWrapsFixture("gallery_wraps") {
    XLuaManager::SetGameTableCaller([this](std::string_view method, std::span<const XLuaArg> args) {
      if (method == "OnPermissionResult") reports.push_back(std::get<int64_t>(args[0]));
    });
    plugin.SetAlbumRoot((base / "albums").string());
  }
  ~GalleryClipboardWraps() override { XLuaManager::SetGameTableCaller({}); }

  std::string WritePng(const std::string& name, int w, int h) {
    auto png = engine::Texture2D(w, h).EncodeToPNG();
    std::string path = (base / "root" / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    return path;
  }
  std::string Eval(const std::string& expr) {
    state.DoString("__r = tostring(" + expr + ")");
    return Global("__r");
  }
  void Frame() { world.Step(1.0 / 30); }
};

TEST_F(GalleryClipboardWraps, PermissionsAndPicksReachLuaCallbacksWithTexturesThatStayAlive) {
  plugin.SetPermission(GalleryPermissionKind::Read, GalleryPermission::ShouldAsk);
  EXPECT_EQ(Eval("Tovrin.XNativeGallery.IsPermission_GalleryRead(false)"), "false");
  EXPECT_EQ(Eval("Tovrin.XNativeGallery.IsPermission_GalleryRead(true)"), "true");

  SetGlobal("png", WritePng("a.png", 3, 2));
  plugin.QueuePick(Global("png"));
  state.DoString("Tovrin.XNativeGallery.Photo_PickTex2D(function(tex) got = tex end)");
  EXPECT_EQ(reports, std::vector<int64_t>{1});
  EXPECT_EQ(Global("got"), "nil");  // the plug-in answers on a later frame
  Frame();
  // Read after the callback returned: the texture is still alive for the script.
  EXPECT_EQ(Eval("got.width .. 'x' .. got.height .. ' ' .. got.name"), "3x2 a");

  // A missing callback opens no picker and reports nothing.
  int pickers = plugin.PickersOpened();
  state.DoString("Tovrin.XNativeGallery.Photo_PickTexPath(nil)");
  EXPECT_EQ(plugin.PickersOpened(), pickers);
  EXPECT_EQ(reports.size(), 1u);

  // Several: a file that does not decode gives a nil entry in an array of the same length.
  std::ofstream((base / "root" / "bad.png").string()) << "not a png";
  plugin.QueuePicks(std::vector<std::string>{Global("png"), (base / "root" / "bad.png").string(), ""});
  state.DoString(R"(
    Tovrin.XNativeGallery.Photos_PickTex2D(System.Action_Engine_Texture2Ds(function(texs)
      many = texs.Length .. " " .. texs[1].width .. " " .. tostring(texs[2]) .. " " .. tostring(texs[3])
    end)))");
  Frame();
  EXPECT_EQ(Global("many"), "3 3 nil nil");

  // Cancelled picks (nothing queued) reach the script as nil, the self table first when bound.
  state.DoString(R"(
    owner = { name = "owner" }
    path, paths = "unset", "unset"
    Tovrin.XNativeGallery.Photo_PickTexPath(function(p) path = p end)
    Tovrin.XNativeGallery.Photos_PickTexPath(System.Action_strings(function(self, ps)
      paths = self.name .. ":" .. tostring(ps)
    end, owner)))");
  Frame();
  EXPECT_EQ(Global("path"), "nil");
  EXPECT_EQ(Global("paths"), "owner:nil");

  plugin.QueuePicks(std::vector<std::string>{"p1", "p2"});
  state.DoString("Tovrin.XNativeGallery.Photos_PickTexPath(function(ps) paths = ps.Length .. ps[2] end)");
  Frame();
  EXPECT_EQ(Global("paths"), "2p2");
}

TEST_F(GalleryClipboardWraps, SavesChooseTheirFormByArgumentAndAnswerThroughABoolCallback) {
  SetGlobal("png", WritePng("b.png", 2, 2));
  auto bytes = engine::Texture2D(1, 1).EncodeToPNG();
  script::PushArrayObject(L, script::Bytes(bytes.begin(), bytes.end()));
  lua_setglobal(L, "pngBytes");
  state.DoString(R"(
    saved = {}
    local function done(tag) return System.Action_bool(function(ok) saved[#saved + 1] = tag .. "=" .. tostring(ok) end) end
    local G = Tovrin.XNativeGallery
    G.Photo_SaveGallery(png, "file.png", done("file"))
    G.Photo_SaveGallery(G.LoadNativeImgTexture2D(png, false), "tex.png", done("tex"))
    G.Photo_SaveGallery(pngBytes, "bytes.png", done("bytes"))
    G.Video_SaveGallery(png, "", done("video"))
    G.Photo_SaveGallery(nil, "none.png", done("none"))
    G.Photo_SaveGallery(png, "../escape.png", done("escape")))");
  // Missing sources answer at once; the others when the plug-in completes.
  EXPECT_EQ(Eval("table.concat(saved, ' ')"), "video=false none=false");
  Frame();
  EXPECT_EQ(Eval("table.concat(saved, ' ')"),
            "video=false none=false file=true tex=true bytes=true escape=false");
  fs::path album = base / "albums" / engine::Application::productName();
  EXPECT_TRUE(fs::exists(album / "file.png"));
  EXPECT_TRUE(fs::exists(album / "tex.png"));
  EXPECT_EQ(fs::file_size(album / "bytes.png"), bytes.size());
  EXPECT_FALSE(fs::exists(base / "albums" / "escape.png"));

  // A destroyed texture is no texture.
  state.DoString(R"(
    local G = Tovrin.XNativeGallery
    local tex = G.LoadNativeImgTexture2D(png, false)
    Engine.Object.DestroyImmediate(tex)
    G.Photo_SaveGallery(tex, "gone.png", System.Action_bool(function(ok) gone = ok end)))");
  EXPECT_EQ(Global("gone"), "false");
}

TEST_F(GalleryClipboardWraps, TheClipboardAnswersGetAtOnceAndTheMiniGameStepsTakeTheirObjects) {
  EXPECT_EQ(Offered("XWxMiniClipboard"), (std::map<std::string, std::string>{{"GetClipboard", "f"},
                                                                             {"SetClipboard", "f"},
                                                                             {"New", "f"},
                                                                             {"OnClipboardGet", "f"},
                                                                             {"OnClipboardSet", "f"}}));
  state.DoString(R"(
    local C = Tovrin.XWxMiniClipboard
    C.SetClipboard("copied text", C.OnClipboardSet(function() setCalled = true end))
    C.GetClipboard(C.OnClipboardGet(function(self, data) got = self.tag .. ":" .. data end, { tag = "t" }))
    C.GetClipboard(function(data) plain = data end))");
  EXPECT_EQ(engine::GUIUtility::systemCopyBuffer(), "copied text");
  EXPECT_EQ(Global("got"), "t:copied text");
  EXPECT_EQ(Global("plain"), "copied text");
  EXPECT_EQ(Global("setCalled"), "nil");
  EXPECT_EQ(Error("Tovrin.XWxMiniClipboard.SetClipboard('x', nil)"), "no error");
  // The mini-game layer takes the text input widget as any engine object.
  engine::GameObject::Create("Field");
  EXPECT_EQ(Error("Tovrin.XWxMini.SetTextInputFieldUp(Engine.GameObject.Find('Field'))"), "no error");
  EXPECT_NE(Error("Tovrin.XWxMini.SetTextInputFieldUp('field')").find("Object"), std::string::npos);
  // Its material steps do nothing outside the web build, for a missing renderer or material too.
  EXPECT_EQ(Error("Tovrin.XWxMini.UpdateWebPlatformMatKeyword(nil, Tovrin.XWxMini.platformOsId)"
                  " Tovrin.XWxMini.SwitchWebPlatformAnimBoneLowShader(nil)"),
            "no error");
  EXPECT_NE(Error("Tovrin.XWxMini.UpdateWebPlatformMatKeyword(Engine.GameObject.Find('Field'), 0)")
                .find("XWxMini.UpdateWebPlatformMatKeyword takes a renderer or a material"),
            std::string::npos);
}

TEST_F(GalleryClipboardWraps, EventDictionariesAreTakenAsTheirOwnFormAndCheckedForTextKeys) {
  engine::GameObject::Create("Zelmora")->AddComponent<XSDKManager>();
  EXPECT_EQ(Error(R"(
    local M = Tovrin.XSDKManager
    M.SetEvent_first("login", "v")
    M.SetEvent_first("login", 3)
    M.SetEvent_first("login", { level = 3, vip = true, name = "a", rate = 1.5, extra = {} })
    M.SetEvent_update("id", "level", {})
    M.SetEvent_overwrite("id", "level", { n = 1 }))"),
            "no error");
  EXPECT_NE(
      Error(R"(Tovrin.XSDKManager.SetEvent_first("login", { [1] = "x" }))").find("Dictionary<string,object>"),
      std::string::npos);
  EXPECT_NE(Error(R"(Tovrin.XSDKManager.SetEvent_update("id", "n", true))")
                .find("invalid arguments to method: Tovrin.XSDKManager.SetEvent_update"),
            std::string::npos);
}

// Arguments of the wrong kind raise script errors in the calling script.
TEST_F(GalleryClipboardWraps, BadScriptArgumentsRaiseScriptErrors) {
  struct Case {
    const char* code;
    const char* expected;  // part of the error text
  };
  const Case cases[] = {
      {"Tovrin.XNativeGallery.LoadNativeImgTexture2D(root .. '/missing.png', false)", "missing.png"},
      {"Tovrin.XNativeGallery.Photo_PickTex2D(5)", "Texture2D"},
      {"Tovrin.XNativeGallery.Photo_PickTex2D(Tovrin.XWxMiniClipboard.OnClipboardGet(print))", "Texture2D"},
      {"Tovrin.XNativeGallery.Photo_SaveGallery(root, 'x.png', print)",
       "invalid arguments to method: Tovrin.XNativeGallery.Photo_SaveGallery"},
      {"Tovrin.XNativeGallery.Photo_SaveGallery({}, 'x.png', nil)",
       "invalid arguments to method: Tovrin.XNativeGallery.Photo_SaveGallery"},
      {"Tovrin.XNativeGallery.IsPermission_GalleryRead()", "no overload for method takes '0' arguments"},
      {"Tovrin.XWxMiniClipboard.GetClipboard({})", "OnClipboardGet"},
      {"Tovrin.XWxMiniClipboard.OnClipboardSet(7)", "function"},
  };
  for (const Case& c : cases)
    EXPECT_NE(Error(c.code).find(c.expected), std::string::npos) << c.code << "\n" << Error(c.code);
  EXPECT_EQ(plugin.PickersOpened(), 0);
}

}  // namespace
