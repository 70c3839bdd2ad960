// The resource facade: every kind answers an asset of its own type, synchronously and
// asynchronously, and one of another type gives nothing; the two bundle-only scene roads behave
// alike; and without a manager every member of the facade and every static forward of the
// manager answers its neutral value, calling what it owns.
#include <gtest/gtest.h>

#include <functional>

#include "engine/tests/BundleTestKit.h"
#include "res/XResBundleTypes.h"
#include "res/XResource.h"
#include "res/XResourceInterface.h"
#include "res/XResourceUtility.h"
#include "res/XShaderAsset.h"
#include "res/tests/AsyncTestKit.h"

namespace {

using namespace restest;
using I = XResourceInterface;
using Object = std::shared_ptr<engine::Object>;

// File contents are given to Files as strings; the constructor from two iterators keeps zero bytes
// that a C string would cut off.
std::string Png() {
  const auto bytes = bundletest::Png(4, 4);
  return std::string(bytes.begin(), bytes.end());
}

class Facade : public AsyncFixture {
 protected:
  void SetUp() override {
    AsyncFixture::SetUp();
    XResBundleTypes::Register();
  }
  // Puts one asset of each kind into the single bundle "kinds", so the lookups differ only in
  // asset name and requested type. The settings asset links the emoji and font assets by path
  // inside the same bundle, and the picture under ui/texx2d/icons yields the separate atlas
  // bundle.
  void InstallKinds() {
    Install(Files{
        {"kinds/t.txt", "text"},
        {"kinds/p.png", Png()},
        {"kinds/w.prefab.json", R"({"name": "W"})"},
        {"kinds/c.csv", "id,v\nk,1\n"},
        {"kinds/shaderasset.asset.json",
         R"({"type": "XShaderAsset", "fields": {"shaderNameList": ["A"], "shaderFileNameList": ["a.shader"]}})"},
        {"kinds/d.asset.json", R"({"type": "XShaderAsset", "fields": {}})"},
        {"kinds/s.shader.json", R"({"name": "QV/S"})"},
        {"kinds/v.shadervariants.json", "{}"},
        {"kinds/a.audio.json", R"({"samples": 8})"},
        {"kinds/m.video.json", "{}"},
        {"kinds/ctl.controller.json", "{}"},
        {"kinds/emoji.asset.json", R"({"type": "SdfSpriteAsset", "fields": {}})"},
        {"kinds/font.asset.json", R"({"type": "SdfFontAsset", "fields": {}})"},
        {"kinds/settings.asset.json",
         R"({"type": "SdfTextSettings", "fields": {"missingCharacterSpriteUnicode": 9633,
             "defaultSpriteAsset": {"asset": "kinds/emoji.asset.json"},
             "fallbackFontAssets": [{"asset": "kinds/font.asset.json"}]}})"},
        {"ui/texx2d/icons/a.png", Png()},
    });
  }
};

// True only for a non-null object of type T or a type derived from it. A null pointer casts to
// null, so a lookup that found nothing fails the same check as one that found the wrong type.
template <class T>
bool Is(const Object& o) {
  return dynamic_cast<const T*>(o.get()) != nullptr;
}

TEST_F(Facade, EveryKindAnswersItsOwnTypeAndAnAssetOfAnotherTypeGivesNothing) {
  InstallKinds();
  // The atlas rows capture this by reference, so it has to outlive the table.
  const std::string atlas = "ui_texx2d_icons.spriteatlas.jet";
  // One row per asset kind. The lambdas hide the different signatures of the facade members, which
  // lets a single loop drive them all.
  struct Kind {
    const char* name;
    std::function<Object()> find;                                     // synchronous; none: no such member
    std::function<void(I::Fn, I::LoaderCallback)> findAsync;          // none: no such member
    // A plain function pointer, filled with the instance of Is for the expected type.
    bool (*is)(const Object&);
    // True where the row's lambda passes the native callback on. For the other rows the asset
    // cannot be seen asynchronously, and the loop checks just that the script function was called.
    bool nativeCallback;
  };
  const Kind kinds[] = {
      {"settings", nullptr,
       [](I::Fn f, I::LoaderCallback c) { I::FindTextMeshSettingsAsync("kinds", "", "settings.asset", f, nullptr, "game", 0, c); },
       &Is<engine::SdfTextSettings>, true},
      {"sprite asset", nullptr,
       [](I::Fn f, I::LoaderCallback c) { I::FindTextMeshSpriteAsync("kinds", "", "emoji.asset", f, nullptr, "game", 0, c); },
       &Is<engine::SdfSpriteAsset>, true},
      {"font", nullptr,
       [](I::Fn f, I::LoaderCallback c) { I::FindTextMeshFontAsync("kinds", "", "font.asset", f, nullptr, "game", 0, c); },
       &Is<engine::SdfFontAsset>, true},
      {"atlas", [&] { return Object(I::FindSpriteAtlas(atlas, "", "ui_texx2d_icons.spriteatlas")); },
       [&](I::Fn f, I::LoaderCallback c) {
         // No tag is given for the atlas, in contrast to the text rows above, which name "game".
         I::FindSpriteAtlasAsync(atlas, "", "ui_texx2d_icons.spriteatlas", f, nullptr, std::nullopt, 0, c);
       },
       &Is<engine::SpriteAtlas>, true},
      {"sprite in atlas", [&] { return Object(I::FindSpriteInSpriteAtlas(atlas, "", "a.png")); },
       [&](I::Fn f, I::LoaderCallback c) { I::FindSpriteInSpriteAtlasAsync(atlas, "", "a", f, nullptr, std::nullopt, 0, c); },
       &Is<engine::Sprite>, true},
      {"sprite in packed atlas", [&] { return Object(I::FindSpriteInPackerAtlas(atlas, "", "a")); },
       [&](I::Fn f, I::LoaderCallback) { I::FindSpriteInPackerAtlasAsync(atlas, "", "a.png", f); },
       &Is<engine::Sprite>, false},
      {"controller", [] { return Object(I::FindAnimatorController("kinds", "", "ctl.controller")); },
       [](I::Fn f, I::LoaderCallback) { I::FindAnimatorControllerAsync("kinds", "", "ctl.controller", f); },
       &Is<engine::RuntimeAnimatorController>, false},
      {"table", [] { return Object(I::FindConfTabAsset("kinds", "", "c.csv")); },
       [](I::Fn f, I::LoaderCallback) { I::FindConfTabAssetAsync("kinds", "", "c.csv", f); }, &Is<XConfTabAsset>,
       false},
      {"shader list", [] { return Object(I::FindShaderAsset("kinds", "", "shaderasset.asset")); }, nullptr,
       &Is<XShaderAsset>, false},
      {"shader", [] { return Object(I::FindShaderInBundle(std::nullopt, "kinds", "s.shader")); },
       [](I::Fn f, I::LoaderCallback) { I::FindShaderInBundleAsync(std::nullopt, "kinds", "s.shader", f); },
       &Is<engine::Shader>, false},
      {"variants", [] { return Object(I::FindShaderVarCollect("kinds", "", "v.shadervariants")); },
       [](I::Fn f, I::LoaderCallback) { I::FindShaderVarCollectAsync("kinds", "", "v.shadervariants", f); },
       &Is<engine::ShaderVariantCollection>, false},
      {"audio", [] { return Object(I::FindAudio("kinds", "", "a.audio")); },
       [](I::Fn f, I::LoaderCallback) { I::FindAudioAsync("kinds", "", "a.audio", f); }, &Is<engine::AudioClip>,
       false},
      {"video", [] { return Object(I::FindVideo("kinds", "", "m.video")); },
       [](I::Fn f, I::LoaderCallback) { I::FindVideoAsync("kinds", "", "m.video", f); }, &Is<engine::VideoClip>,
       false},
      {"texture", [] { return Object(I::FindTexture("kinds", "", "p.png")); },
       [](I::Fn f, I::LoaderCallback c) { I::FindTextureAsync("kinds", "", "p.png", f, nullptr, std::nullopt, 0, c); },
       &Is<engine::Texture>, true},
      {"template", [] { return Object(I::FindPrefab("kinds", "", "w.prefab")); },
       [](I::Fn f, I::LoaderCallback) { I::FindPrefabAsync("kinds", "", "w.prefab", f); }, &Is<engine::GameObject>,
       false},
      {"text", [] { return Object(I::FindTextAsset("kinds", "", "t.txt")); },
       [](I::Fn f, I::LoaderCallback) { I::FindTextAssetAsync("kinds", "", "t.txt", f); }, &Is<engine::TextAsset>,
       false},
      {"data", [] { return Object(I::FindScriptableObj("kinds", "", "d.asset")); },
       [](I::Fn f, I::LoaderCallback) { I::FindScriptableObjAsync("kinds", "", "d.asset", f); },
       &Is<engine::DataAsset>, false},
      {"lightmap", [] { return Object(I::FindSceneLightmap("kinds", "", "w.prefab")); },
       [](I::Fn f, I::LoaderCallback c) { I::FindSceneLightmapAsync("kinds", "", "w.prefab", f, nullptr, std::nullopt, 0, c); },
       &Is<engine::GameObject>, true},
  };
  // For each row the synchronous lookup runs first, so where there is one the bundle may already
  // be loaded when the asynchronous one starts.
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // A std::function built from nullptr tests false, which is how rows without a synchronous or
    // an asynchronous member skip that half.
    if (k.find) {
      EXPECT_TRUE(k.is(k.find()));
    }
    if (!k.findAsync) continue;
    // Declared inside the loop so that a row whose callback never runs is left with null and
    // cannot pass on the asset of the row before.
    Object got;
    const auto keep = XResourceLoader::ResLoaderCallback::Native(
        [&got](int32_t code, std::string, Object asset) {
          // The code alone does not prove success: the wrong-type lookups further down also answer
          // 0. The type check on `got` is what counts.
          EXPECT_EQ(code, 0);
          got = std::move(asset);
        });
    k.findAsync(Fn("lua"), k.nativeCallback ? keep : nullptr);
    Frame(3);
    // All rows use the same tag "lua". This works because Events() was emptied by the row before,
    // so a match can come only from this row.
    EXPECT_NE(Events().find("lua f"), std::string::npos);
    if (k.nativeCallback) {
      EXPECT_TRUE(k.is(got));
    }
  }

  // A shader list's names come through; the settings hold their linked assets.
  EXPECT_EQ(I::FindShaderAsset("kinds", "", "shaderasset.asset")->FindShaderFileName("A"), "a.shader");
  // Looked up through the manager and not the facade, because a typed pointer is needed to read
  // the fields, and the facade's settings lookup is used here in its asynchronous form alone.
  auto settings = manager->FindResource<engine::SdfTextSettings>("kinds", "", "settings.asset", "game");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->missingCharacterSpriteUnicode, 9633u);
  EXPECT_TRUE(settings->defaultSpriteAsset);
  // An assert on the size: the one link in the JSON list must have become one entry.
  ASSERT_EQ(settings->fallbackFontAssets->size(), 1u);

  // Of another type: null, and -1 to the script function with the native code 0 and nothing.
  EXPECT_EQ(I::FindTexture("kinds", "", "t.txt"), nullptr);
  I::FindTextureAsync("kinds", "path", "t.txt", Fn("wrong"), nullptr, std::nullopt, 0, Native("wrong#"));
  // The settings asset exists but is no font, so this is a second case of a wrong type, on a
  // different pair of types and with an explicit tag.
  I::FindTextMeshFontAsync("kinds", "path", "settings.asset", Fn("font"), nullptr, "game", 0, Native("font#"));
  Frame(2);
  const int f = Now();
  // Both requests answer in the same frame, in the order they were made, and here the script
  // function runs before the native callback. The texture request names no tag, yet its line ends
  // in "game".
  EXPECT_EQ(Events(), "wrong" + F(f) + " -1 nil path kinds.jet game\nwrong#" + F(f) + " 0 kinds.jet nil\nfont" +
                          F(f) + " -1 nil path kinds.jet game\nfont#" + F(f) + " 0 kinds.jet nil\n");
}

// Two scenes with separate dependencies run side by side, one through each member, so neither can
// profit from a bundle that the other loaded.
TEST_F(Facade, BothSceneRoadsLoadAndListTheBundleWithItsDependenciesAndAnswerOneWithoutAnAsset) {
  Install(Join(Linking("scene_a", {"da"}), Linking("scene_b", {"db"})));
  I::FindSceneResAsync("scene_a", "path", "", Fn("res"), Progress("pa", 1), "scene");
  I::FindScenePreloadAsync("scene_b", "path", "", Fn("pre"), Progress("pb", 1), "scene");
  // Waits on the bundles instead of a fixed number of frames. The further frame after it leaves
  // time for the callbacks.
  ASSERT_TRUE(FrameUntil([&] { return manager->IsBundleLoaded("scene_a.jet") && manager->IsBundleLoaded("scene_b.jet"); }));
  Frame();
  const std::string seen = Events();
  // "1/2" is a progress step for a scene bundle and its one dependency. The search looks at the
  // joined text of both roads, so it does not tell which of them wrote it.
  for (const char* line : {"pa f", "pb f", " 1/2", "res f", "pre f"}) EXPECT_NE(seen.find(line), std::string::npos) << line;
  // The code is 1 and the asset nil: these loads end with the bundle listed and hand out no
  // object, unlike the asset lookups, whose native code for success is 0.
  EXPECT_NE(seen.find(" 1 nil path scene_a.jet scene"), std::string::npos) << seen;
  EXPECT_NE(seen.find(" 1 nil path scene_b.jet scene"), std::string::npos) << seen;
  for (const char* name : {"da.jet", "db.jet"}) EXPECT_TRUE(manager->IsBundleLoaded(name)) << name;
  // The synchronous form answers a shared placeholder object rather than null, so callers can tell
  // it from a failed lookup. Without a manager the same member does return null.
  EXPECT_EQ(I::FindSceneRes("scene_a", "", "", "scene"), XResourceManager::UndefObject());
  EXPECT_EQ(I::FindBundleLoaded("scene_a.jet"), Listed("scene_a.jet"));
}

TEST_F(Facade, WithoutAManagerEveryMemberAndEveryStaticForwardAnswersItsNeutralValue) {
  Install(Files{{"ui/a.txt", "a"}});
  EXPECT_EQ(I::FindBundleWithHashName("ui.jet"), "ui.jet");  // a manager without a hashed-name table
  // An empty name fails within the call even though a manager exists. The native callback comes
  // first, then the script function, both with -1 and the empty name.
  I::ReloadBundle("", Fn("reload"), XResourceLoader::ResReloadCallback::Native([this](int32_t ret, std::string name) {
                    events.push_back("reload# " + std::to_string(ret) + " " + name);
                  }));
  EXPECT_EQ(Events(), "reload# -1 \nreload" + F(Now()) + " -1 \n");

  // Destroying the root takes the manager with it. The assert on Instance() guards the rest of the
  // test, since all checks below depend on the manager really being gone.
  engine::DestroyImmediate(root);
  root = nullptr;
  ASSERT_EQ(XResourceManager::Instance(), nullptr);
  EXPECT_EQ(I::FindTextAsset("ui", "", "a.txt"), nullptr);
  EXPECT_EQ(I::FindPrefab("ui", "", "w"), nullptr);
  EXPECT_EQ(I::FindSceneRes("ui", "", ""), nullptr);
  // The same call gave back "ui.jet" while the manager lived. An empty optional therefore means
  // that there is no manager, not that the name is unknown.
  EXPECT_EQ(I::FindBundleWithHashName("ui.jet"), std::nullopt);
  EXPECT_EQ(I::FindBundleLoaded("ui.jet"), nullptr);
  EXPECT_FALSE(I::IsBundleExistWithHashName("ui.jet"));
  EXPECT_TRUE(I::GetAllLuaPathInBundle("lua.jet").empty());
  // This call and the next two answer nothing at all: neither "prefab", "manifest", "manifest#"
  // nor "preload" turns up in the events below. A caller waiting on one of them gets no word when
  // the manager is missing.
  I::FindPrefabAsync("ui", "", "w", Fn("prefab"));
  I::LoadResManifestAsync(Fn("manifest"), Native("manifest#"));
  I::PreloadBundlesList("preload", std::vector<std::string>{"ui.jet"}, std::nullopt, Fn("preload"));
  // Here both callbacks are answered with -1, and the bundle name comes back as "fonts", without
  // the .jet ending that it has when a manager handles the request.
  I::FindTextMeshFontAsync("fonts", "", "f", Fn("font"), nullptr, "game", 0, Native("font#"));
  I::ReloadBundle("ui.jet", Fn("reload"));
  XResourceManager::DoClearBundlesGroupAsync(XResClearMode::ForceClear, "ui", true, Fn("groups"),
                                             XResourceGroup::ClearGroupCallback::Native([this](int32_t n) {
                                               events.push_back("groups# " + std::to_string(n));
                                             }));
  XResourceManager::DoClearResourcesUnused(Fn("unused"));
  // This call and the next have neither a result nor a callback; they merely have to return.
  XResourceManager::DoClearBundle(XResClearMode::ForceClear, "ui.jet", true);
  XResourceManager::DoSetResourceGroupResMaxSize("ui", 10);
  const int f = Now();
  // The answers come inside the calls and in the order of the calls, with the native callback
  // ahead of the script function where there are both. A group clear reports 0 bundles, and the
  // release of unused assets reports false instead of the true it gives with a manager.
  EXPECT_EQ(Events(), "font#" + F(f) + " -1 fonts nil\nfont" + F(f) + " -1\nreload" + F(f) +
                          " -1 ui.jet\ngroups# 0\ngroups" + F(f) + " 0\nunused" + F(f) + " false\n");
  // Three more frames make sure that nothing was queued for later, neither a second answer nor a
  // late one from the calls that stayed silent.
  Frame(3);
  EXPECT_EQ(Events(), "");
  // The static forwards with a return value: counts and sizes are 0, texts and lists are empty,
  // and the idle clear yields no handle and says that it is not running.
  EXPECT_EQ(XResourceManager::DoClearBundlesGroup(XResClearMode::ForceClear, "ui", true), 0);
  EXPECT_EQ(XResourceManager::DoFormatBundlesStatus("tips"), "");
  EXPECT_TRUE(XResourceManager::DoGetResourceTagList().empty());
  EXPECT_EQ(XResourceManager::DoGetResourceGroupResCount("ui"), 0);
  EXPECT_EQ(XResourceManager::DoGetResourceGroupResSize("ui"), 0);
  EXPECT_EQ(XResourceManager::DoUI_SetIdleClear("ui", 10), nullptr);
  EXPECT_FALSE(XResourceManager::DoUI_IsIdleClearing());
  EXPECT_FALSE(XResourceManager::DoUI_StopIdleClear());
  // The utility functions reach the manager too, and must cope with its absence in the same way.
  EXPECT_FALSE(XResourceUtility::IsInLoaderList("ui.jet"));
  EXPECT_EQ(XResourceUtility::GetMainLoadersCount(), 0);
  EXPECT_EQ(XResourceUtility::FindResTagBinToNamePrefix("ui.jet"), std::nullopt);
}

}  // namespace
