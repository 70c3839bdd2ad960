// The inert mini-game and desktop-browser layers: their values outside the web and Windows
// desktop builds, the mini-game audio contexts, and the browser's pointer mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XAudioManager.h"
#include "core/XFrameRate.h"
#include "engine/GUIUtility.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/World.h"
#include "net/XBuildSettings.h"
#include "net/XCefBrowser.h"
#include "net/XWxMini.h"

namespace {

struct Inert : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  ~Inert() override { XWxMini::gPlatformOsId = -1; }  // the system's id is read once per process
};

TEST_F(Inert, TheMiniGameLayerIsInvalidWithEmptyTextsAndEngineFallbacks) {
  EXPECT_FALSE(XWxMini::IsWxMiniValid());
  EXPECT_TRUE(XWxMini::InitStart(true));
  for (const std::string& t : {XWxMini::miniProgramVersion(), XWxMini::platform(), XWxMini::brand(),
                               XWxMini::model(), XWxMini::system(), XWxMini::GetWxMiniAppVersion()})
    EXPECT_EQ(t, "");
  // -1 marks an id that has not been read yet. The first platformOsId() call replaces it with 0,
  // which is why the fixture's destructor puts -1 back for the next test.
  EXPECT_EQ(XWxMini::gPlatformOsId, -1);
  EXPECT_EQ(XWxMini::platformOsId(), 0);
  EXPECT_EQ(XWxMini::gPlatformOsId, 0);  // kept
  EXPECT_FALSE(XWxMini::IsAppWasProfile());
  EXPECT_FALSE(XWxMini::IsWxminiOsIos() || XWxMini::IsWxminiOsAndroid() || XWxMini::IsWxminiOsDevTool());

  engine::GUIUtility::set_systemCopyBuffer("copied");
  std::vector<std::string> got;
  // The read callback runs inside the call, so the result can be checked on the next line. The
  // write below differs: it changes the clipboard but does not run its callback.
  XWxMiniClipboard::GetClipboard([&](const std::string& s) { got.push_back(s); });
  EXPECT_EQ(got, std::vector<std::string>{"copied"});  // at once
  bool setCalled = false;
  XWxMiniClipboard::SetClipboard("new", [&] { setCalled = true; });
  EXPECT_FALSE(setCalled);
  EXPECT_EQ(engine::GUIUtility::systemCopyBuffer(), "new");

  // The write goes through the mini-game class and the read through the engine's own PlayerPrefs,
  // which shows that both share one store.
  XWxMiniPlayerPrefs::SetInt("k", 7);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("k", 0), 7);
  EXPECT_EQ(XWxMiniPlayerPrefs::GetString("none", "dflt"), "dflt");
  EXPECT_EQ(XWxMiniTouch::touchCount(), 0);
  EXPECT_EQ(XWxMiniTouch::GetTouch(3).tapCount, 0);
}

TEST_F(Inert, MiniGameAudioKeepsOneContextPerFileNameUpToThePresetCount) {
  XWxMiniAudioUnit unit;
  // The count of 2 is the limit on contexts that the rest of this test runs into.
  ASSERT_TRUE(unit.CreateAudio("ui", 2, false));
  EXPECT_EQ(unit.audioMode, XAudioMode::WxMiniAudio);
  EXPECT_FALSE(unit.AudioPlay("", false));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "WXAudio audioUrl is empty | "));
  EXPECT_TRUE(unit.AudioPlay("https://cdn.invalid/a/click.mp3", false));
  // The context key is the last path segment without the query, so both addresses give "click.mp3"
  // and the second play reuses the first context.
  EXPECT_TRUE(unit.AudioPlay("https://cdn.invalid/b/click.mp3?v=2", false));  // same file name
  EXPECT_EQ(unit.mAudioContexts.size(), 1u);
  EXPECT_TRUE(unit.AudioPlay("https://cdn.invalid/open.mp3", false));
  // "click.mp3" and "open.mp3" already fill both places, so a third file name is refused with a
  // warning and no older context is evicted.
  EXPECT_FALSE(unit.AudioPlay("https://cdn.invalid/close.mp3", false));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "WXAudio Context Count Reach Max | 2"));
  // Passing true drops the existing contexts before the limit matters, so the name refused a
  // moment ago now succeeds and is the single one left.
  EXPECT_TRUE(unit.AudioPlay("https://cdn.invalid/close.mp3", true));  // sole: clears the two first
  EXPECT_EQ(unit.mAudioContexts.size(), 1u);
  ASSERT_TRUE(unit.FindExistAudio("close.mp3"));
  // One context is left after the clear, so this second name brings the count back to the limit of
  // 2 without passing it.
  EXPECT_TRUE(unit.AudioPlay("https://cdn.invalid/more.mp3", false));  // still usable after the clear
  EXPECT_FALSE(unit.AudioIsPlaying());
  unit.AudioClean(0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "WXAudio unsupported find by index"));
  unit.Dispose();
  EXPECT_TRUE(unit.mAudioContexts.empty());

  // The audio manager's mini-game channels come from this layer once it is installed.
  XWxMini::InstallCoreHooks();
  auto* manager = engine::GameObject::Create("Zelmora")->AddComponent<XAudioManager>();
  ASSERT_NE(manager, nullptr);
  manager->InitStart();
  ASSERT_TRUE(XAudioManager::AddAudio(std::string("wx"), 2, false, std::nullopt, XAudioMode::WxMiniAudio));
  EXPECT_NE(dynamic_cast<XWxMiniAudioUnit*>(XAudioManager::FindXAudio(std::string("wx"))), nullptr);
}

TEST_F(Inert, BrowsersSwitchThemselvesOffAndTheHostWrapIsNeverLinked) {
  EXPECT_FALSE(XCefHostWrap::IsCefValid());
  XCefHostWrap wrap;
  EXPECT_FALSE(wrap.InitCefHostWrap(nullptr));
  EXPECT_FALSE(wrap.IsHostLinked());
  // With no linked host this has to return quietly, as there is nobody to receive the event.
  wrap.SendToHost_Mouse(XMemEvtMouseType::MouseMove, XMemEvtMouseButton::None, 1, 2, 0);  // dropped

  XCefBrowserArgs args;
  EXPECT_EQ(args.browserTag, "1");
  EXPECT_EQ(args.browserWidth, 640);
  EXPECT_EQ(args.browserHeight, 1136);
  EXPECT_EQ(args.browserUrl, XBuildSettings::kBrowserStartUrl);
  EXPECT_TRUE(args.enableWebRTC && args.enableGPU);
  EXPECT_FALSE(args.ResetEmptyDefault());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "unsupport platform"));

  // The object has no MeshRenderer, which the 3D browser needs, so the component logs an error and
  // disables itself while it is being added.
  auto* bare = engine::GameObject::Create("bare")->AddComponent<XCefBrowser>();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XCefBrowser lost MeshRenderer"));
  EXPECT_FALSE(bare->enabled());
  EXPECT_EQ(bare->browserMode, XCefBrowserMode::browser3D);

  // Clears the lines of the bare browser, so the warning checked below can only come from the 2D
  // one.
  log.Clear();
  auto* go = engine::GameObject::Create("page");
  go->AddComponent<engine::RectTransform>();
  go->AddComponent<engine::RawImage>();
  auto* flat = go->AddComponent<XCefBrowser2D>();
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "cef unsupport this platform"));
  EXPECT_FALSE(flat->enabled());
  EXPECT_EQ(flat->browserMode, XCefBrowserMode::browser2D);
  // The qualified name calls the base version directly, bypassing any override in XCefBrowser2D.
  // (-1, -1) is the answer for no position on the page.
  EXPECT_EQ(flat->XCefBrowserBase::GetBrowserCoords(), engine::Vector2(-1, -1));

  engine::PointerEventData pointer(nullptr);
  flat->OnPointerEnter(pointer);
  EXPECT_TRUE(flat->browserFocused);
  flat->OnPointerExit(pointer);
  EXPECT_FALSE(flat->browserFocused);
  // The log shows the old and new status as numbers, 0 for None and 2 for Linked. The change is
  // logged, yet browserStatus stays None because no wrap exists to take it from.
  flat->Cef_OnStatusChanged(XCefHostWrapStatus::None, XCefHostWrapStatus::Linked);
  EXPECT_EQ(flat->browserStatus, XCefHostWrapStatus::None);  // no wrap
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "CefOnStatusChanged | 0 | 2"));
}

struct MapCase {
  engine::Vector2 pivot;
  engine::Vector2 local;
  engine::Vector2 browser;
};

// Local points have y growing upwards and are measured from the pivot, while page pixels have y
// growing downwards from the top-left corner. The mapping therefore shifts by the pivot, flips y
// and scales, here by 2 on both axes.
TEST(BrowserPointer, RectPointsMapToPagePixelsForAnyPivot) {
  // A 640 x 1136 page in a 320 x 568 rectangle: the top-left corner is (0, 0), the centre
  // (320, 568), the bottom-right corner (640, 1136), whichever point the pivot is.
  const engine::Vector2 size(320, 568);
  std::vector<MapCase> cases;
  for (engine::Vector2 pivot : {engine::Vector2(0.5f, 0.5f), engine::Vector2(0, 0), engine::Vector2(1, 1),
                                engine::Vector2(0.25f, 0.75f)}) {
    // For pivot (0.25, 0.75) the origin is (-80, -426). The top-left corner is then (-80, 142) and
    // must map to (0, 0), and the bottom-right corner is (240, -426) and must map to (640, 1136).
    engine::Vector2 origin(-pivot.x * size.x, -pivot.y * size.y);  // lower-left corner, local
    cases.push_back({pivot, {origin.x, origin.y + size.y}, {0, 0}});
    cases.push_back({pivot, {origin.x + size.x / 2, origin.y + size.y / 2}, {320, 568}});
    cases.push_back({pivot, {origin.x + size.x, origin.y}, {640, 1136}});
  }
  for (const auto& c : cases) {
    engine::Vector2 p = XCefBrowserBase::RectPointToBrowser(c.local, size, c.pivot, 640, 1136);
    EXPECT_NEAR(p.x, c.browser.x, 1e-3) << c.pivot.x << "," << c.pivot.y;
    EXPECT_NEAR(p.y, c.browser.y, 1e-3) << c.pivot.x << "," << c.pivot.y;
  }
  // A rectangle of zero width has no scale to divide by, so the result is the "not on the page"
  // value (-1, -1).
  EXPECT_EQ(XCefBrowserBase::RectPointToBrowser({1, 1}, {0, 10}, {0.5f, 0.5f}, 640, 1136),
            engine::Vector2(-1, -1));
  // The horizontal texture coordinate is mirrored: 0.25 gives (1 - 0.25) * 640 = 480. The vertical
  // value 0.5 gives 568 whether or not it is flipped, so this case does not pin down the vertical
  // direction.
  engine::Vector2 t = XCefBrowserBase::TexcoordToBrowser({0.25f, 0.5f}, 640, 1136);
  EXPECT_FLOAT_EQ(t.x, 480);
  EXPECT_FLOAT_EQ(t.y, 568);
}

TEST(BrowserTexture, ReceivedPixelsOfTheTextureSizeReplaceItsPixels) {
  engine::World world;
  auto* go = engine::GameObject::Create("page");
  auto* flat = go->AddComponent<XCefBrowser2D>();
  // The texture is set by hand because the browser switches itself off here and the test needs a
  // known size: 2 x 1 pixels of four bytes each, 8 bytes in all.
  flat->browserTexture = engine::Texture2D::Create(2, 1);
  std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 128};
  flat->Cef_OnTextureBytes(pixels);
  EXPECT_EQ(flat->browserTexture->GetPixel32(0, 0).r, 255);
  EXPECT_EQ(flat->browserTexture->GetPixel32(1, 0).a, 128);
  // 12 bytes do not match the 8 the texture needs, so the update is ignored as a whole. A partial
  // copy would show up as a red value of 9 instead of 255.
  std::vector<std::uint8_t> wrongSize(12, 9);
  flat->Cef_OnTextureBytes(wrongSize);
  EXPECT_EQ(flat->browserTexture->GetPixel32(0, 0).r, 255);
}

}  // namespace
