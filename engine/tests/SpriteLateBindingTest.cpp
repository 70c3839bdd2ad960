// Late-bound sprite atlases: a template names its sprites by atlas tag and name; loading it
// raises one request per unbound tag, and answering binds every waiting sprite of that atlas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/ui/Image.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/tests/BundleTestKit.h"

namespace {

using namespace engine;
using bundletest::WriteField;
using bundletest::WriteValue;

WriteValue Late(const std::string& tag, const std::string& sprite) {
  return WriteValue::Record({{"lateAtlas", WriteValue::String(tag)}, {"lateSprite", WriteValue::String(sprite)}});
}

// A window template: an image showing "btn" and a sprite renderer showing "bg" of the atlas "icons".
std::vector<std::uint8_t> WindowBundle() {
  jet::Writer w("wnd.jet");
  std::vector<jet::WriteObject> o(2);
  o[0].name = "Wnd";
  o[0].components.push_back({"Image", true, {{"sprite", Late("icons", "btn")}}});
  o[1].name = "Bg";
  o[1].parent = 0;
  o[1].components.push_back({"SpriteRenderer", true, {{"sprite", Late("icons", "bg")}}});
  w.AddTemplate("assets/res/wnd.prefab", o);
  return w.Finish();
}

std::vector<std::uint8_t> AtlasBundle() {
  jet::Writer w("icons.jet");
  jet::WriteSprite btn{"btn", {0, 0, 8, 4}}, bg{"bg", {8, 0, 8, 8}};
  w.AddAtlas("assets/res/icons.spriteatlas", "icons", {btn, bg}, bundletest::Texture(16, 8));
  return w.Finish();
}

TEST(SpriteLateBinding, LoadingATemplateAsksForItsAtlasAndTheAnswerBindsIt) {
  World world;
  std::vector<std::string> asked;
  SpriteAtlasManager::AtlasAction answer;
  SpriteAtlasManager::atlasRequested() += Callback<void(const std::string&, const SpriteAtlasManager::AtlasAction&)>(
      CallbackKey::Token(&asked, 1), [&](const std::string& tag, const SpriteAtlasManager::AtlasAction& action) {
        asked.push_back(tag);
        answer = action;
      });
  auto wnd = AssetBundle::LoadFromMemory(WindowBundle());
  auto tpl = wnd->LoadAsset<GameObject>("wnd");
  ASSERT_TRUE(tpl);
  EXPECT_EQ(asked, std::vector<std::string>{"icons"});  // one request for the two sprites
  ASSERT_EQ(SpriteAtlasManager::requests().size(), 1u);
  Image* image = tpl->GetComponent<Image>();
  ASSERT_TRUE(image->sprite());
  EXPECT_EQ(image->sprite()->name(), "btn");
  EXPECT_EQ(image->sprite()->texture(), nullptr);
  EXPECT_EQ(Image::TrackedTexturelessImages().size(), 1u);

  GameObject* copy = Instantiate(tpl.get());
  EXPECT_EQ(Image::TrackedTexturelessImages().size(), 2u);  // the copy waits too
  auto atlasBundle = AssetBundle::LoadFromMemory(AtlasBundle());
  auto atlas = atlasBundle->LoadAsset<SpriteAtlas>("icons");
  ASSERT_TRUE(atlas && answer);
  answer(atlas);
  EXPECT_TRUE(SpriteAtlasManager::IsBound("icons"));
  for (GameObject* g : {tpl.get(), copy}) {
    Sprite* s = g->GetComponent<Image>()->sprite();
    ASSERT_TRUE(s->texture());
    EXPECT_EQ(s->rect().width, 8.0f);
    EXPECT_EQ(s->rect().height, 4.0f);
    EXPECT_EQ(g->childObject(0)->GetComponent<SpriteRenderer>()->sprite()->rect().x, 8.0f);
  }
  EXPECT_TRUE(Image::TrackedTexturelessImages().empty());

  // A bound tag is not asked for again.
  wnd->Unload(true);
  AssetBundle::LoadFromMemory(WindowBundle())->LoadAsset<GameObject>("wnd");
  EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
