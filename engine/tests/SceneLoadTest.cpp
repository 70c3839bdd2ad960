// Scenes loaded by name from streamed-scene bundles and the build list, at once and across
// frames with activation held back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/LoadWorkers.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/tests/BundleTestKit.h"

namespace {

using namespace engine;
using bundletest::WriteValue;

// A streamed-scene bundle with the scene "Map": a root "Land" with `children` children carrying
// a sprite renderer whose size is (i, 1), and a second root "Sky".
std::vector<std::uint8_t> SceneBundle(int children) {
  jet::Writer w("scenes.jet");
  w.SetStreamedScene(true);
  // The objects form a flat list in which a child names its parent by index. Land must stay at
  // index 0, since the tiles below point there.
  std::vector<jet::WriteObject> o(1);
  o[0].name = "Land";
  for (int i = 0; i < children; ++i) {
    jet::WriteObject c;
    c.name = "Tile" + std::to_string(i);
    c.parent = 0;
    c.components.push_back({"SpriteRenderer",
                            true,
                            {{"size", WriteValue::Floats(jet::ValueType::Vector2, {static_cast<float>(i), 1})}}});
    o.push_back(c);
  }
  // Given no parent, so it becomes a root, listed after Land.
  jet::WriteObject sky;
  sky.name = "Sky";
  o.push_back(sky);
  w.AddScene("assets/scenes/map.unity", "Map", o);
  return w.Finish();
}

std::vector<std::string> RootNames(Scene s) {
  std::vector<std::string> out;
  for (GameObject* g : s.GetRootGameObjects()) out.push_back(g->name());
  return out;
}

// Records scene events as text for as long as it lives. The callbacks hold this object's address,
// so it must not be copied or moved, and declared after the world it goes before the world does.
struct Events {
  std::vector<std::string> seen;
  Events() {
    SceneManager::sceneLoaded() += Callback<void(Scene, LoadSceneMode)>(
        CallbackKey::Token(this, 1), [this](Scene s, LoadSceneMode m) {
          // The mode is written as its number: 0 for a single load, 1 for an additive one.
          seen.push_back("loaded " + s.name() + " " + std::to_string(static_cast<int>(m)) + " roots " +
                         std::to_string(s.rootCount()));
        });
    SceneManager::sceneUnloaded() +=
        Callback<void(Scene)>(CallbackKey::Token(this, 2), [this](Scene s) { seen.push_back("unloaded " + s.name()); });
  }
  ~Events() {
    // Removal goes by key alone, so an empty function will do. The tokens must match the
    // constructor's, or callbacks into a dead object would stay registered.
    SceneManager::sceneLoaded() -= Callback<void(Scene, LoadSceneMode)>(CallbackKey::Token(this, 1), nullptr);
    SceneManager::sceneUnloaded() -= Callback<void(Scene)>(CallbackKey::Token(this, 2), nullptr);
  }
};

TEST(SceneLoad, FromABundleAtOnceByNameOrPath) {
  World world;
  Events events;
  auto bundle = AssetBundle::LoadFromMemory(SceneBundle(3));
  ASSERT_TRUE(bundle && bundle->isStreamedSceneAssetBundle());
  // The scene's name, its full path, and the name in another case all find the same scene.
  for (const char* name : {"Map", "assets/scenes/map.unity", "MAP"}) {
    events.seen.clear();
    Scene s = SceneManager::LoadScene(name);
    ASSERT_TRUE(s.isLoaded()) << name;
    EXPECT_EQ(s.name(), "Map");
    EXPECT_EQ(SceneManager::GetActiveScene(), s);
    EXPECT_EQ(RootNames(s), (std::vector<std::string>{"Land", "Sky"}));
    // The third tile was written with size (2, 1), so an x of 2 shows that child order and
    // component values both came through.
    EXPECT_EQ(s.GetRootGameObjects()[0]->childObject(2)->GetComponent<SpriteRenderer>()->size().x, 2.0f);
    EXPECT_EQ(events.seen.back(), "loaded Map 0 roots 2") << name;
  }
  // Each single load replaced the scene before it, so three loads leave one.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST(SceneLoad, NamesFoundNowhereAreRefused) {
  WorldOptions options;
  options.buildScenes = {"Assets/Scenes/Boot.unity"};
  World world(options);
  std::vector<std::string> errors;
  Application::logMessageReceived() += Callback<void(const std::string&, const std::string&, LogType)>(
      CallbackKey::Token(&errors, 1), [&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Error) errors.push_back(m);
      });
  // The build list is searched by the bare scene name too, ignoring case.
  EXPECT_EQ(SceneManager::GetBuildIndexByScenePath("boot"), 0);
  EXPECT_TRUE(SceneManager::LoadScene("Boot", LoadSceneMode::Additive).isLoaded());
  // A refused load returns an invalid scene, or a null operation when asynchronous, and logs one
  // error either way.
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere").IsValid());
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  world.Step(0.01);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0],
            "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the "
            "AssetBundle has not been loaded.");
}

TEST(SceneLoad, AsynchronousLoadSpreadsOverFramesAndHoldsAtNineTenths) {
  World world;
  Events events;
  // 400 tiles and two roots give 402 objects, enough to spread over many frames at the tiny budget
  // set next.
  auto bundle = AssetBundle::LoadFromMemory(SceneBundle(400));
  LoadWorkers::SetFrameBudget(1e-9);  // about one object per frame
  auto op = SceneManager::LoadSceneAsync("Map", LoadSceneMode::Additive);
  ASSERT_TRUE(op);
  // Set before the first step, so the load cannot activate while its progress is being watched.
  op->set_allowSceneActivation(false);
  int frames = 0;
  float last = 0;
  // The frame limit keeps a stalled load from looping forever; the checks after the loop then fail
  // instead.
  while (op->progress() < 0.9f && frames < 2000) {
    world.Step(0.01);
    ++frames;
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    // Lets the background work finish between frames, so the number of frames depends on the
    // budget and less on thread timing.
    LoadWorkers::WaitIdle();
  }
  EXPECT_GT(frames, 100);  // made across frames
  // Though its objects are made, a scene held back cannot be found by name and has raised no
  // event.
  EXPECT_FALSE(SceneManager::GetSceneByName("Map").IsValid());
  world.StepFrames(5, 0.01);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(events.seen.empty());

  op->set_allowSceneActivation(true);
  // One step after the release is enough to activate the scene and raise its loaded event.
  world.Step(0.01);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->scene().isLoaded());
  EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded Map 1 roots 2"}));
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // The budget is static and outlasts this world, so it is set back for the tests that follow.
  LoadWorkers::SetFrameBudget(0.001);
}

TEST(SceneLoad, AsynchronousUnloadWaitsForTheNextFrame) {
  World world;
  Events events;
  auto bundle = AssetBundle::LoadFromMemory(SceneBundle(1));
  // Additive, so that another scene remains and this one may be unloaded.
  Scene map = SceneManager::LoadScene("Map", LoadSceneMode::Additive);
  auto op = SceneManager::UnloadSceneAsync(map);
  ASSERT_TRUE(op);
  // The request alone changes nothing; the scene stays usable until the next step.
  EXPECT_TRUE(map.isLoaded());
  world.Step(0.01);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(map.isLoaded());
  EXPECT_EQ(events.seen.back(), "unloaded Map");
  // The last scene cannot go.
  EXPECT_EQ(SceneManager::UnloadSceneAsync(SceneManager::GetActiveScene()), nullptr);
}

}  // namespace
