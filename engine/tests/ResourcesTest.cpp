// The store of assets that no bundle owns any more and its release, and the count of live
// bundles: an asset of a bundle unloaded without its objects stays loaded until the release of
// unused assets finds nothing else holding it.
#include <gtest/gtest.h>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/LoadWorkers.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/tests/BundleTestKit.h"

namespace {

using namespace engine;

std::vector<std::uint8_t> Bundle(const std::string& name) {
  jet::Writer w(name);
  w.AddText("assets/res/a.txt", bundletest::Bytes("a"));
  w.AddText("assets/res/b.txt", bundletest::Bytes("b"));
  w.AddTexture("assets/res/p.png", bundletest::Texture(4, 4));
  std::vector<jet::WriteObject> o(1);
  o[0].name = "Wnd";
  w.AddTemplate("assets/res/w.prefab", o);
  return w.Finish();
}

struct UnusedAssets : ::testing::Test {
  World world;
  // Steps until the operation is done; the frame it completed in.
  int Finish(const std::shared_ptr<AsyncOperation>& op) {
    for (int i = 0; i < 50 && !op->isDone(); ++i) {
      LoadWorkers::WaitIdle();
      world.Step(0.02);
    }
    EXPECT_TRUE(op->isDone());
    return Time::frameCount();
  }
};

TEST_F(UnusedAssets, AnUnloadWithoutObjectsKeepsThemUntilTheReleaseFindsThemUnheld) {
  const size_t live = AssetBundle::LiveCount();
  auto bundle = AssetBundle::LoadFromMemory(Bundle("keep.jet"));
  EXPECT_EQ(AssetBundle::LiveCount(), live + 1);
  std::weak_ptr<Object> a = bundle->LoadAsset<TextAsset>("a.txt");
  auto b = bundle->LoadAsset<TextAsset>("b.txt");
  std::weak_ptr<Object> wnd = bundle->LoadAsset<GameObject>("w");
  std::weak_ptr<Object> picture = bundle->LoadAsset<Texture2D>("p.png");
  bundle->Unload(false);
  EXPECT_EQ(AssetBundle::LiveCount(), live);
  bundle.reset();
  // Nobody else holds a, the template or its texture: the store keeps them loaded.
  ASSERT_FALSE(a.expired());
  EXPECT_FALSE(a.lock()->IsDestroyed());
  EXPECT_EQ(Resources::KeptAssetCount(), 4u);

  const int asked = Time::frameCount();
  auto release = Resources::UnloadUnusedAssets();
  EXPECT_FALSE(release->isDone());
  EXPECT_GT(Finish(release), asked);
  EXPECT_TRUE(a.expired());
  EXPECT_TRUE(wnd.expired());
  EXPECT_TRUE(picture.expired());
  EXPECT_FALSE(b->IsDestroyed());
  EXPECT_EQ(Resources::KeptAssetCount(), 1u);

  // Let go of, it goes with the next release.
  std::weak_ptr<Object> weakB = b;
  b.reset();
  EXPECT_FALSE(weakB.expired());
  Finish(Resources::UnloadUnusedAssets());
  EXPECT_TRUE(weakB.expired());
  EXPECT_EQ(Resources::KeptAssetCount(), 0u);
}

TEST_F(UnusedAssets, AnUnloadWithObjectsLeavesNothingInTheStoreAndBundlesNobodyHoldsStopCounting) {
  const size_t live = AssetBundle::LiveCount();
  auto bundle = AssetBundle::LoadFromMemory(Bundle("all.jet"));
  auto a = bundle->LoadAsset<TextAsset>("a.txt");
  bundle->Unload(true);
  EXPECT_TRUE(a->IsDestroyed());
  EXPECT_EQ(Resources::KeptAssetCount(), 0u);
  // A bundle freed without an unload is no longer live either.
  AssetBundle::LoadFromMemory(Bundle("dropped.jet"));
  EXPECT_EQ(AssetBundle::LiveCount(), live);
}

}  // namespace
