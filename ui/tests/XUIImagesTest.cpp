// Pictures that do not come from atlases: the gradient image's shared material and values, and
// pictures read from the application's asset folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "ui/XUIImage.h"
#include "ui/XUIImgFromAssets.h"
#include "ui/XUIImgGradient.h"
#include "ui/XUIMeta.h"

namespace {

namespace fs = std::filesystem;

// Drives two image components against a real world and a real folder on disk. The fixture points
// the application's asset path at a temporary folder named after the process id, and each picture
// a test loads is first encoded to PNG there. The asset path and the UI root are static, so the
// destructor puts the first back and clears the second before the next test runs. The gradient is
// checked through its property block after one frame, the asset image through its return codes,
// rectangle and texture lifetime.
struct UIImages : ::testing::Test {
  engine::World world;
  fs::path dir = fs::temp_directory_path() / ("zui_imgs_" + std::to_string(::getpid()));
  // Member initialisers run before the constructor body, so this holds the path from before the
  // body replaces it.
  XPathText oldAssets = XEngineVarient::AppAssetPath();
  UIImages() {
    fs::create_directories(dir / "pics");
    XEngineVarient::SetAppAssetPath(dir.string() + "/");
  }
  ~UIImages() override {
    XEngineVarient::SetAppAssetPath(oldAssets);
    ZelmoraLauncher::Zelmora_XUIRoot = {};
    fs::remove_all(dir);
  }
  void WritePng(const std::string& rel, int w, int h) {
    auto t = engine::Texture2D::Create(w, h);
    const auto png = t->EncodeToPNG();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before any load reads it.
    std::ofstream(dir / rel, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  // An object 100 x 80 with the component.
  XUIImgFromAssets* Holder() {
    engine::GameObject* go = engine::GameObject::Create("holder");
    engine::RectTransform::Require(go)->set_sizeDelta({100, 80});
    return go->AddComponent<XUIImgFromAssets>();
  }
};

TEST_F(UIImages, GradientTakesTheSharedMaterialAndKeepsItsValuesInItsOwnBlock) {
  engine::GameObject* root = engine::GameObject::Create("XUIRoot");
  ZelmoraLauncher::Zelmora_XUIRoot = root;
  auto mat = engine::Material::Create("gradient");
  root->AddComponent<XUIMeta>()->AddMaterial("UI_gradient", mat);
  engine::GameObject* go = engine::GameObject::Create("bar");
  auto* image = go->AddComponent<XUIImage>();
  auto* g = go->AddComponent<XUIImgGradient>();
  g->gradientRange = 0.5f;
  g->gradientOffset = {1, 2, 3, 4};
  // The material and the block are checked only after this frame, so the root, its meta component
  // and the values must all be in place first.
  world.Step(1.0 / 30);
  EXPECT_EQ(image->material(), mat);
  ASSERT_NE(g->propertyBlock(), nullptr);
  EXPECT_EQ(g->propertyBlock()->GetFloat("_GradientRange"), 0.5f);
  // Factor and colour are not set by the test, so 1 and white are the component's defaults.
  EXPECT_EQ(g->propertyBlock()->GetFloat("_GradientFactor"), 1);
  EXPECT_EQ(g->propertyBlock()->GetVector("_GradientOffset").w, 4);
  EXPECT_EQ(g->propertyBlock()->GetColor("_GradientColor"), engine::Color::white());
}

TEST_F(UIImages, FromAssetsLaysThePictureOutThreeWaysAndKeepsItOnAFailedLoad) {
  WritePng("pics/Face.png", 16, 8);
  WritePng("pics/other.png", 4, 4);
  XUIImgFromAssets* c = Holder();
  engine::RawImage* raw = c->rawImage();
  ASSERT_NE(raw, nullptr);
  // The raw image exists on its own child object before any load, but stays off until there is a
  // picture.
  EXPECT_FALSE(raw->enabled());
  EXPECT_EQ(raw->gameObject()->name(), "XUIImgFromAssets");

  struct Case {
    bool nativeSize, anchorTop;
    engine::Vector2 anchorMin, anchorMax, pivot, size;
  };
  for (const Case& k : {
           Case{false, false, {0, 0}, {1, 1}, {0.5f, 0.5f}, {100, 80}},  // stretched
           Case{true, false, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {16, 8}},  // centred
           Case{true, true, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {16, 8}},            // top-centred
       }) {
    c->LoadImgFromAssets("pics/other.png", -1, false, false);  // so the next one loads again
    ASSERT_EQ(c->LoadImgFromAssets("pics/Face.png", -1, k.nativeSize, k.anchorTop), 1);
    auto* rt = engine::RectTransform::Of(raw->gameObject());
    EXPECT_EQ(rt->anchorMin(), k.anchorMin);
    EXPECT_EQ(rt->anchorMax(), k.anchorMax);
    EXPECT_EQ(rt->pivot(), k.pivot);
    // With anchors 0 to 1 the width is the parent's 100 plus the size delta, so 100 also shows
    // that the delta is 0. With both anchors at one point it is the picture's own 16.
    EXPECT_EQ(rt->rect().width, k.size.x);
    EXPECT_EQ(rt->rect().height, k.size.y);
    EXPECT_TRUE(raw->enabled());
  }

  // The same file name in another case loads nothing.
  std::shared_ptr<engine::Texture2D> shown = c->imgTexture;
  // The result is 1 although no file was written under this spelling, so it is the unchanged
  // texture that shows nothing was read.
  EXPECT_EQ(c->LoadImgFromAssets("PICS/face.PNG", -1, false, false), 1);
  EXPECT_EQ(c->imgTexture, shown);
  // A failed load keeps the picture.
  EXPECT_EQ(c->LoadImgFromAssets("pics/missing.png", -1, false, false), -1);
  EXPECT_EQ(raw->texture(), shown.get());
  EXPECT_TRUE(raw->enabled());
  // The path follows the latest request even when that fails, so it need not name the picture on
  // show.
  EXPECT_EQ(c->imgPathInAssets, "pics/missing.png");

  // Disabling hides it, enabling shows it again; an empty load clears and frees it.
  c->set_enabled(false);
  EXPECT_FALSE(raw->enabled());
  c->set_enabled(true);
  EXPECT_TRUE(raw->enabled());
  // The three results are 1 for shown, 0 for an empty request and -1 for a failed load.
  EXPECT_EQ(c->LoadImgFromAssets(std::nullopt, -1, false, false), 0);
  EXPECT_FALSE(raw->enabled());
  // The test still holds a shared pointer here, so the texture was destroyed explicitly and not
  // just released.
  EXPECT_TRUE(shown->IsDestroyed());
  EXPECT_EQ(c->imgTexture, nullptr);
  // A failed load with nothing shown leaves the raw image off.
  EXPECT_EQ(c->LoadImgFromAssets("pics/missing.png", -1, false, false), -1);
  EXPECT_FALSE(raw->enabled());
}

TEST_F(UIImages, FromAssetsFreesItsPictureAndChildWhenDestroyed) {
  WritePng("pics/a.png", 2, 2);
  XUIImgFromAssets* c = Holder();
  ASSERT_EQ(c->LoadImgFromAssets("pics/a.png", -1, false, false), 1);
  std::shared_ptr<engine::Texture2D> tex = c->imgTexture;
  // A Ref turns false once its object is destroyed, where a plain pointer would dangle.
  engine::Ref<engine::GameObject> child(c->rawImage()->gameObject());
  engine::Destroy(c);
  world.Step(1.0 / 30);
  EXPECT_TRUE(tex->IsDestroyed());
  EXPECT_FALSE(child);
}

}  // namespace
