// The camera shot: captures of the shot cameras (painted by a stand-in scene that stamps each
// pixel with its place and the camera's code), saved as PNG files below the document folder or
// shown as previews lent from the record's pool, and the capture flag of the UI.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/ScriptState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "foundation/XEngineState.h"
#include "foundation/XPathGuard.h"
#include "render/XPostEffectCameraShot.h"
#include "render/tests/PostChainKit.h"

namespace {

namespace fs = std::filesystem;
using engine::Color32;

// Painted multiplies by 6 and 9 into bytes. At this size the largest values are 39 * 6 = 234 and
// 23 * 9 = 207, so nothing wraps and a colour names one place. Beyond 43 columns or 29 rows the
// values would wrap.
constexpr int kW = 40, kH = 24;

Color32 Painted(int x, int y, std::uint8_t code) {
  return Color32(static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 9), code, 255);
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CameraShot : public posttest::PostFixture {
 protected:
  // The launcher's sizes and the document path are global, so the initialisers save them before
  // the body overwrites them, and the destructor puts them back.
  CameraShot()
      : mDocument(XEngineVarient::AppDocumentPath()),
        mCanvasWidth(ZelmoraLauncher::canvasWidth),
        mTop(ZelmoraLauncher::notchTopHeight),
        mBottom(ZelmoraLauncher::notchBottomHeight) {
    engine::Screen::SetResolution(kW, kH, false);
    ZelmoraLauncher::canvasWidth = kW;
    ZelmoraLauncher::notchTopHeight = ZelmoraLauncher::notchBottomHeight = 0;
    XEngineVarient::SetAppDocumentPath(doc);
    XPathGuard::ResetRoots();
    XPathGuard::SetAllowedRoots({doc});
    shotCam = engine::GameObject::Create("ShotCam")->AddComponent<engine::Camera>();
    shotCam->set_clearFlags(engine::CameraClearFlags::SolidColor);
    shotCam->set_depth(-1);  // its own frame renders go under the chain camera's
    codes[shotCam] = 7;
    // The stand-in scene: what a camera sees is its code over the pixel's place.
    engine::Camera::onDrawScene() +=
        Painter(engine::CallbackKey::Token(this, 1), [this](engine::Camera* cam, engine::RenderTexture* rt) {
          const std::uint8_t code = codes.count(cam) ? codes[cam] : 0;
          for (int y = 0; y < rt->height(); ++y)
            for (int x = 0; x < rt->width(); ++x) rt->SetPixel(x, y, Painted(x, y, code));
          if (onScene) onScene(cam);
        });
    // got stays nil until the callback runs and becomes 'none' when it runs without a path, so a
    // test can tell a failed shot from one that has not finished.
    state.DoString("function done(path) calls = (calls or 0) + 1; got = path or 'none' end");
    lua_getglobal(state.L(), "done");
    post->cameraShotVar->shotDoneFunc = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
  }
  ~CameraShot() override {
    // The handler captures this, so it has to leave the static event before the fixture dies,
    // under the same token it was added with.
    engine::Camera::onDrawScene().Remove(engine::CallbackKey::Token(this, 1));
    XPathGuard::ResetRoots();
    XEngineVarient::SetAppDocumentPath(mDocument);
    ZelmoraLauncher::canvasWidth = mCanvasWidth;
    ZelmoraLauncher::notchTopHeight = mTop;
    ZelmoraLauncher::notchBottomHeight = mBottom;
    XEngineState::IsPostCameraShotting = false;
  }

  std::string Global(const char* name) {
    lua_getglobal(state.L(), name);
    const char* s = lua_tostring(state.L(), -1);
    // The copy is made before the pop, because Lua guarantees the text only while its value is on
    // the stack.
    std::string out = s ? s : "nil";
    lua_pop(state.L(), 1);
    return out;
  }
  // A render texture holding the painting of code 9 at the screen's size.
  static std::shared_ptr<engine::RenderTexture> PaintedRT() {
    auto rt = engine::RenderTexture::Create(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) rt->SetPixel(x, y, Painted(x, y, 9));
    return rt;
  }

  using Painter = engine::Callback<void(engine::Camera*, engine::RenderTexture*)>;
  script::State state;
  const std::string doc = dir / "doc/";
  engine::Camera* shotCam = nullptr;
  std::map<engine::Camera*, std::uint8_t> codes;
  std::function<void(engine::Camera*)> onScene;

 private:
  XPathText mDocument;
  int32_t mCanvasWidth, mTop, mBottom;
};

TEST_F(CameraShot, ASaveWritesTheCaptureCutByCanvasAndNotchesBelowTheDocumentFolder) {
  ZelmoraLauncher::canvasWidth = 30;  // five columns off each side
  ZelmoraLauncher::notchTopHeight = 2;
  ZelmoraLauncher::notchBottomHeight = 3;
  post->cameraShotVar->AddShotCam(shotCam);
  post->cameraShotVar->shotFilePath = "shots/a.png";
  post->set_cameraShot(true);
  Frame();  // the rendered frame: the capture is taken at its end
  EXPECT_TRUE(XEngineState::IsPostCameraShotting);
  EXPECT_EQ(Global("calls"), "nil");
  Frame();  // the captured frame completes
  EXPECT_FALSE(XEngineState::IsPostCameraShotting);
  EXPECT_EQ(Global("got"), doc + "shots/a.png");
  EXPECT_FALSE(post->cameraShot());
  EXPECT_EQ(post->cameraShotVar->shotFilePath, "");
  EXPECT_EQ(post->cameraShotVar->saveshotRT, nullptr);

  engine::Texture2D png(1, 1);
  ASSERT_TRUE(png.LoadImage(ReadAll(doc + "shots/a.png")));
  ASSERT_EQ(png.width(), 30);
  ASSERT_EQ(png.height(), kH - 5);
  // A canvas of 30 in 40 cuts (40 - 30) / 2 = 5 columns on the left. Rows count from the bottom,
  // where the notch takes 3, so the file's pixel (0, 0) is (5, 3) of the capture and its height is
  // 24 - 2 - 3 = 19.
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x)
      ASSERT_EQ(png.GetPixel32(x, y), Painted(x + 5, y + 3, 7)) << x << "," << y;
}

// Hands the effect a finished image directly, so no frame has to pass: file and answer must be
// there when the call returns. A refused or failed save still has to call back, without a path,
// and end the shot.
TEST_F(CameraShot, ASaveFromARenderedImageWritesDuringTheCallOrAnswersNone) {
  struct Case {
    const char* path;
    int top;  // notch height at the top
    bool written;
  };
  fs::create_directories(doc + "taken.png");  // a folder where the file would go: the write fails
  // Parent steps are refused with both kinds of slash, also when they start inside a subfolder,
  // and drive prefixes with and without a slash. The last case has a top notch of all 24 rows,
  // which leaves no image to write.
  for (const Case& c :
       {Case{"now.png", 0, true}, Case{"../out.png", 0, false}, Case{"a/../../b.png", 0, false},
        Case{"a\\..\\..\\c.png", 0, false}, Case{"C:/d.png", 0, false}, Case{"c:e.png", 0, false},
        Case{"taken.png", 0, false}, Case{"tall.png", kH, false}}) {
    // Clearing the last answer keeps a case whose callback does not run from passing on the one
    // before.
    state.DoString("got = nil");
    ZelmoraLauncher::notchTopHeight = c.top;
    post->set_cameraShot(true);
    post->cameraShotVar->shotFilePath = c.path;
    post->cameraShotEffect->OnPostRendered(PaintedRT().get());
    const bool exists = fs::is_regular_file(doc + c.path);
    EXPECT_EQ(exists, c.written) << c.path;
    EXPECT_EQ(Global("got"), c.written ? doc + c.path : "none") << c.path;
    EXPECT_FALSE(post->cameraShot()) << c.path;
  }
  // Nothing left the document folder.
  for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
    if (!e.is_regular_file()) continue;
    // rfind from position 0 can match only at the start, so 0 means that the path begins with doc.
    // The scan also finds files written under an unexpected name.
    EXPECT_EQ(e.path().string().rfind(doc, 0), 0u) << e.path();
  }
  engine::Texture2D png(1, 1);
  ASSERT_TRUE(png.LoadImage(ReadAll(doc + "now.png")));
  EXPECT_EQ(png.GetPixel32(4, 2), Painted(4, 2, 9));
}

TEST_F(CameraShot, APreviewWithoutBlurIsTheDownscaledCaptureLentUnderItsWorkingTag) {
  auto* holder = engine::GameObject::Create("ShotImage");
  XPostCameraShotVar& var = *post->cameraShotVar;
  // Without blur the pixels can be predicted. The down rate of 0.5 turns 40 by 24 into 20 by 12.
  post->cameraShotParam->blurOffset = 0;
  post->cameraShotParam->blurSamples = 0;
  post->cameraShotParam->blurDownRate = 0.5f;
  var.shotImageParent = engine::Ref<engine::GameObject>(holder);
  var.AddShotCam(shotCam);
  var.CameraShotTexture2DVisible(true, "preview");
  post->set_cameraShot(true);
  auto* image = holder->GetComponent<engine::RawImage>();
  ASSERT_NE(image, nullptr);  // added when the shot was armed, off and hit by raycasts
  EXPECT_FALSE(image->enabled());
  EXPECT_TRUE(image->raycastTarget());
  Frame();
  Frame();
  auto tex = var.GetShotLastUsedTex("");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->name(), "preview");
  EXPECT_EQ(var.GetShotTexUsedCount(), 1);
  EXPECT_EQ(image->texture(), tex.get());
  EXPECT_TRUE(image->enabled());
  EXPECT_TRUE(post->cameraShot());  // a preview leaves the shot armed-and-taken
  ASSERT_EQ(tex->width(), kW / 2);
  ASSERT_EQ(tex->height(), kH / 2);
  for (int y = 0; y < tex->height(); ++y)
    for (int x = 0; x < tex->width(); ++x)
      ASSERT_EQ(tex->GetPixel32(x, y), Painted(x, y, 7)) << x << "," << y;
  var.CameraShotTexture2DVisible(false, "preview");
  EXPECT_EQ(var.GetShotTexUsedCount(), 0);
  engine::DestroyImmediate(holder);
}

TEST_F(CameraShot, APreviewReadsTheCutThatCanvasAndNotchesLeave) {
  struct Case {
    int canvasWidth, top, bottom;
    int x, y, w, h;  // the cut of the 20 x 12 capture; w 0: none
  };
  auto* holder = engine::GameObject::Create("ShotImage");
  auto* image = holder->AddComponent<engine::RawImage>();
  XPostCameraShotVar& var = *post->cameraShotVar;
  post->cameraShotParam->blurOffset = 0;
  post->cameraShotParam->blurSamples = 0;
  post->cameraShotParam->blurDownRate = 0.5f;
  // The launcher's sizes shrink with the capture. For 32, 4, 2 the side cut of (40 - 32) / 2 = 4
  // becomes 2 and the notches become 2 and 1, so 16 by 9 pixels start at (2, 1). There is no cut
  // for 30 notch rows on a 24 row screen, a negative notch or a negative width.
  for (const Case& c :
       {Case{kW, 0, 0, 0, 0, 20, 12}, Case{32, 4, 2, 2, 1, 16, 9}, Case{kW, 0, 6, 0, 3, 20, 9},
        Case{kW, 30, 0, 0, 0, 0, 0}, Case{kW, 4, -4, 0, 0, 0, 0}, Case{-10, 0, 0, 0, 0, 0, 0}}) {
    ZelmoraLauncher::canvasWidth = c.canvasWidth;
    ZelmoraLauncher::notchTopHeight = c.top;
    ZelmoraLauncher::notchBottomHeight = c.bottom;
    var.shotImage = engine::Ref<engine::RawImage>(image);
    var.CameraShotTexture2DVisible(true, "cut");
    post->cameraShotEffect->OnPostRendered(PaintedRT().get());
    const auto tex = var.GetShotLastUsedTex("");
    if (c.w == 0) {
      EXPECT_EQ(tex, nullptr) << c.canvasWidth << " " << c.top << " " << c.bottom;
      EXPECT_FALSE(image->enabled());
      continue;
    }
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->width(), c.w);
    ASSERT_EQ(tex->height(), c.h);
    // The capture is the painting drawn at the preview's size; the preview is its cut.
    engine::RenderTexture* rt1 = var.camerashotRT1.get();
    // Comparing with the scaled capture instead of Painted keeps the test independent of how the
    // pixels are filtered on the way down. In the second case preview (0, 0) is capture (2, 1).
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(tex->GetPixel32(x, y), rt1->GetPixel(x + c.x, y + c.y)) << x << "," << y;
    EXPECT_TRUE(image->enabled());
    // The texture is given back before the next case, which may expect that none is in use.
    var.CameraShotTexture2DVisible(false, "cut");
  }
  engine::DestroyImmediate(holder);
}

TEST_F(CameraShot, CanvasesFollowTheRenderingCameraAndGetTheirOwnBack) {
  auto* uiCam = engine::GameObject::Create("UICam")->AddComponent<engine::Camera>();
  auto* copyCam = engine::GameObject::Create("CopyCam")->AddComponent<engine::Camera>();
  // Disabled, the copy camera draws nothing by itself, so an entry under its name in seen comes
  // from the shot.
  copyCam->set_enabled(false);
  codes[copyCam] = 8;
  auto* withCam = engine::GameObject::Create("WithCam")->AddComponent<engine::Canvas>();
  withCam->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
  withCam->set_worldCamera(uiCam);
  auto* without = engine::GameObject::Create("Without")->AddComponent<engine::Canvas>();
  auto* offCam = engine::GameObject::Create("OffCam")->AddComponent<engine::Camera>();
  offCam->set_enabled(false);
  shotCam->set_backgroundColor(engine::Color(0.5f, 0.25f, 1, 1));

  XPostCameraShotVar& var = *post->cameraShotVar;
  var.AddShotCam(offCam);  // not enabled: skipped
  var.AddShotCam(shotCam, XPostCameraShotVar::camMaskUndef, withCam, without);
  var.shotCopyCamera = engine::Ref<engine::Camera>(copyCam);
  std::vector<std::string> seen;
  // The state is recorded while a camera draws. Once Frame returns, the canvas has its own camera
  // back, and the borrowing could no longer be seen.
  onScene = [&](engine::Camera* cam) {
    if (cam == uiCam || cam == this->cam) return;  // the frame's own renders
    seen.push_back(
        cam->gameObject()->name() + " bg=" + std::to_string(cam->backgroundColor().g) +
        " canvas=" + (withCam->worldCamera() ? withCam->worldCamera()->gameObject()->name() : "none") +
        " other=" + (without->worldCamera() ? "some" : "none"));
  };
  post->set_cameraShot(true);
  Frame();
  // There is one entry because offCam is skipped and shotCam's picture is drawn by the copy
  // camera, which took over its background with green 0.25. The canvas that had a camera follows
  // it; the other is given none.
  EXPECT_EQ(seen, (std::vector<std::string>{"CopyCam bg=0.250000 canvas=CopyCam other=none"}));
  EXPECT_EQ(withCam->worldCamera(), uiCam);
  EXPECT_EQ(without->worldCamera(), nullptr);
  EXPECT_EQ(copyCam->targetTexture(), nullptr);
  Frame();
  for (const char* name : {"UICam", "CopyCam", "WithCam", "Without", "OffCam"})
    engine::DestroyImmediate(engine::GameObject::Find(name));
}

TEST_F(CameraShot, TheChainDestroyedDuringTheCapturedFrameLeavesTheFlagClear) {
  post->cameraShotVar->AddShotCam(shotCam);
  post->cameraShotVar->shotFilePath = "gone.png";
  post->set_cameraShot(true);
  Frame();
  ASSERT_TRUE(XEngineState::IsPostCameraShotting);
  // The chain goes between the frame that takes the shot and the one that would complete it. The
  // flag must not stay set, and neither the callback nor the file may follow.
  engine::DestroyImmediate(post);
  Frame();
  EXPECT_FALSE(XEngineState::IsPostCameraShotting);
  EXPECT_EQ(Global("calls"), "nil");
  EXPECT_FALSE(fs::exists(doc + "gone.png"));
}

}  // namespace
