// Sprite-atlas late binding on windows loaded from packed bundles: the listener loads the atlas
// the engine asks for, the shows wait hidden while their atlas bundle is not there and show when
// it arrives; the sliced-size keeper.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/SpriteRenderer.h"
#include "engine/tests/BundleTestKit.h"
#include "res/XResBundleTypes.h"
#include "res/XUISpriteAtlasListener.h"
#include "res/tests/ResTestKit.h"

namespace {

const std::string kAtlasBundle = "ui_texx2d_login.spriteatlas.jet";

std::string PngText(int w, int h, std::uint32_t seed) {
  auto png = bundletest::Png(w, h, seed);
  return std::string(png.begin(), png.end());
}

std::string Show(const std::string& extra = "") {
  return R"({"type": "XUISpriteShow")" + extra + "}";
}

// The login window: an image "btn", a child sliced renderer "bg" with a size keeper, a child image
// "UISprite" and a child image switched off; every one with a show. A second window shows "btn".
restest::Files Content() {
  const std::string sprite = R"({"asset": "ui/texx2d/login/)";
  return {
      {"ui/texx2d/login/btn.png", PngText(8, 4, 1)},
      {"ui/texx2d/login/bg.png", PngText(8, 8, 2)},
      {"ui/texx2d/login/UISprite.png", PngText(4, 4, 3)},
      {"ui/wnd/login.prefab.json",
       R"({"name": "Login", "components": [{"type": "Image", "fields": {"sprite": )" + sprite +
           R"(btn.png"}}}, )" + Show() + R"(],
          "children": [
            {"name": "Bg", "components": [{"type": "SpriteRenderer", "fields": {"drawMode": 1, "sprite": )" +
           sprite + R"(bg.png"}}}, )" + Show() + R"(, {"type": "XUISpriteSetting"}]},
            {"name": "Plain", "components": [{"type": "Image", "fields": {"sprite": )" + sprite +
           R"(UISprite.png"}}}, )" + Show() + R"(]},
            {"name": "Off", "components": [{"type": "Image", "enabled": false, "fields": {"sprite": )" + sprite +
           R"(btn.png"}}}, )" + Show() + R"(]}]})"},
      {"ui/wnd/shop.prefab.json",
       R"({"name": "Shop", "components": [{"type": "Image", "fields": {"sprite": )" + sprite + R"(btn.png"}}}, )" +
           Show() + "]}"},
  };
}

class SpriteAtlasListener : public restest::ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    XResBundleTypes::Register();
    jetpack::Content content;
    for (const auto& [path, text] : Content()) content.Add(path, std::string_view(text));
    jetpack::BuildOptions options;
    options.lateBoundAtlases = true;
    built = jetpack::Build(content, options);
    ASSERT_TRUE(built) << built.error;
    Install(built);
    uiObject = engine::GameObject::Create("XUIManager");
    listener = XUISpriteAtlasListener::Get(uiObject, true);
    for (const char* s : {"btn", "bg", "UISprite"}) XUISpriteAtlasListener::AddSprite_BundleName(s, kAtlasBundle);
  }
  void TearDown() override {
    engine::DestroyImmediate(uiObject);
    ResFixture::TearDown();
  }
  // An instance of a window template, loaded through the manager under "ui".
  engine::GameObject* Window(const std::string& name) {
    auto tpl = manager->FindResource<engine::GameObject>("ui_wnd.jet", "", name, "ui");
    EXPECT_TRUE(tpl) << name;
    return tpl ? engine::Instantiate(tpl.get()) : nullptr;
  }
  // Which of the window's parts are switched on: root image, Bg renderer, Plain, Off.
  static std::string Shown(engine::GameObject* w) {
    auto on = [](bool b) { return b ? '1' : '0'; };
    std::string out;
    out += on(w->GetComponent<engine::Image>()->enabled());
    out += on(w->transform()->Find("Bg")->GetComponent<engine::SpriteRenderer>()->enabled());
    out += on(w->transform()->Find("Plain")->GetComponent<engine::Image>()->enabled());
    out += on(w->transform()->Find("Off")->GetComponent<engine::Image>()->enabled());
    return out;
  }
  void RemoveAtlasBundle() { std::filesystem::remove(bundles + kAtlasBundle); }
  void RestoreAtlasBundle() {
    std::string error;
    ASSERT_TRUE(jetpack::WriteFolder(built, bundles, error)) << error;
  }

  jetpack::BuildResult built;
  engine::GameObject* uiObject = nullptr;
  XUISpriteAtlasListener* listener = nullptr;
};

TEST_F(SpriteAtlasListener, TheAtlasAskedForIsLoadedAndTheWindowShows) {
  engine::GameObject* w = Window("login");
  ASSERT_TRUE(w);
  EXPECT_EQ(engine::SpriteAtlasManager::requests().size(), 1u);
  EXPECT_TRUE(XUISpriteAtlasListener::GetSaIsLoaded(kAtlasBundle));
  EXPECT_TRUE(manager->IsBundleLoaded(kAtlasBundle));
  EXPECT_EQ(manager->FindBundleLoaded(kAtlasBundle)->GetResourceTag(), "ui");
  EXPECT_EQ(Shown(w), "1110");
  EXPECT_TRUE(w->GetComponent<engine::Image>()->sprite()->texture());
  EXPECT_TRUE(engine::Image::TrackedTexturelessImages().empty());
}

TEST_F(SpriteAtlasListener, AFailedAtlasKeepsTheWindowHiddenUntilAReloadBringsIt) {
  RemoveAtlasBundle();
  engine::GameObject* w = Window("login");
  EXPECT_FALSE(XUISpriteAtlasListener::GetSaIsLoaded(kAtlasBundle));
  // "UISprite" and the image that was off are never handled.
  EXPECT_EQ(Shown(w), "0010");
  EXPECT_EQ(w->GetComponent<XUISpriteShow>()->oriEnabledFlag, 1);
  EXPECT_EQ(w->transform()->Find("Off")->GetComponent<XUISpriteShow>()->oriEnabledFlag, -1);

  // A second request for the same atlas reuses its loader (and its first callback) and loads again.
  engine::GameObject* shop = Window("shop");
  EXPECT_EQ(engine::SpriteAtlasManager::requests().size(), 2u);
  EXPECT_EQ(XUISpriteAtlasListener::SALoaderList->Count(), 1);
  EXPECT_FALSE(shop->GetComponent<engine::Image>()->enabled());

  RestoreAtlasBundle();
  XUISpriteAtlasListener::ReloadSpriteAtlas(kAtlasBundle);
  EXPECT_TRUE(XUISpriteAtlasListener::GetSaIsLoaded(kAtlasBundle));
  EXPECT_EQ(Shown(w), "1110");
  EXPECT_TRUE(shop->GetComponent<engine::Image>()->enabled());
  EXPECT_TRUE(w->GetComponent<engine::Image>()->sprite()->texture());
  EXPECT_TRUE(listener->SpriteBindDict->empty());
}

TEST_F(SpriteAtlasListener, ARequestDuringTheAtlasBundlesLoadIsIgnored) {
  manager->FindResourceAsync<engine::SpriteAtlas>("", "ui_texx2d_login", "ui_texx2d_login", nullptr, nullptr, "ui", 0);
  world.Step(0.02);  // the request has reached the loader list
  ASSERT_TRUE(manager->IsInLoaderList(kAtlasBundle));
  engine::GameObject* w = Window("login");
  EXPECT_EQ(engine::SpriteAtlasManager::requests().size(), 1u);
  EXPECT_EQ(XUISpriteAtlasListener::SALoaderList->Count(), 0);
  EXPECT_EQ(Shown(w), "0010");
}

TEST_F(SpriteAtlasListener, ShowsOfDestroyedObjectsLeaveTheWaitingList) {
  RemoveAtlasBundle();
  engine::GameObject* w = Window("login");
  ASSERT_EQ(listener->SpriteBindDict->count(kAtlasBundle), 1u);
  EXPECT_EQ((*listener->SpriteBindDict)[kAtlasBundle].Count(), 2);  // the root image and Bg
  engine::DestroyImmediate(w);
  EXPECT_TRUE(listener->SpriteBindDict->empty());
  listener->DoSALoaded(kAtlasBundle);  // nothing waits: nothing happens
}

TEST_F(SpriteAtlasListener, SpriteNamesWithCloneFindTheirBundle) {
  EXPECT_EQ(listener->GetBundlePahtBySpriteName("btn(Clone)"), kAtlasBundle);
  EXPECT_EQ(listener->GetBundlePahtBySpriteName("btn(Clone)(Clone)"), kAtlasBundle);
  EXPECT_EQ(listener->GetBundlePahtBySpriteName("btn(Clone)x"), std::nullopt);
  EXPECT_EQ(listener->GetBundlePahtBySpriteName("nope"), std::nullopt);
  listener->AddSprite("btn", "other.jet");  // the first record wins
  EXPECT_EQ(listener->GetBundlePahtBySpriteName("btn"), kAtlasBundle);
  XUISpriteAtlasListener::ClearAllSprite_BundleName();
  EXPECT_EQ(listener->GetBundlePahtBySpriteName("btn"), std::nullopt);
}

TEST_F(SpriteAtlasListener, TheSizeKeeperResizesSlicedRenderersOnly) {
  engine::GameObject* go = engine::GameObject::Create("r");
  auto* renderer = go->AddComponent<engine::SpriteRenderer>();
  auto* setting = go->AddComponent<XUISpriteSetting>();
  setting->set_sprSize({3, 2});
  EXPECT_EQ(setting->sprSize(), engine::Vector2(3, 2));
  EXPECT_EQ(renderer->size(), engine::Vector2(0, 0));
  renderer->set_drawMode(engine::SpriteDrawMode::Sliced);
  setting->UpdateSpriteSettings();
  EXPECT_EQ(renderer->size(), engine::Vector2(3, 2));
}

}  // namespace
