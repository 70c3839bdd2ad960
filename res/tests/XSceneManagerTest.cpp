// The scene manager: loads one at a time (LoadSceneRef), activation held until 0.9, the scripts
// told once per scene, unloads flagged until the scripts clear the flag, static mesh combining;
// and the scene timer with paused time and inactive objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XLuaManager.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/LoadWorkers.h"
#include "engine/Renderer.h"
#include "engine/StaticBatching.h"
#include "engine/Time.h"
#include "engine/bundle/JetWriter.h"
#include "res/XSceneManager.h"
#include "res/XSceneTimer.h"
#include "res/tests/ResTestKit.h"

namespace {

using engine::LoadSceneMode;

// A streamed-scene bundle of the named scenes, each a root "<name>Root" with a child "SceneRes"
// holding `tiles` sprite renderers.
std::vector<std::uint8_t> ScenesBundle(const std::vector<std::string>& names, int tiles) {
  engine::jet::Writer w("scenes.jet");
  w.SetStreamedScene(true);
  for (const auto& name : names) {
    std::vector<engine::jet::WriteObject> o(2);
    o[0].name = name + "Root";
    o[1].name = "SceneRes";
    o[1].parent = 0;
    for (int i = 0; i < tiles; ++i) {
      engine::jet::WriteObject t;
      t.name = "t" + std::to_string(i);
      t.parent = 1;
      t.components.push_back({"SpriteRenderer", true, {}});
      o.push_back(t);
    }
    w.AddScene("assets/scenes/" + name + ".unity", name, o);
  }
  return w.Finish();
}

class SceneManagerTest : public restest::ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    XLuaManager::SetGameTableCaller([this](std::string_view method, std::span<const XLuaArg> args) {
      std::string call(method);
      for (const auto& a : args) {
        if (auto* s = std::get_if<std::string>(&a)) call += " " + *s;
        if (auto* i = std::get_if<int64_t>(&a)) call += " " + std::to_string(*i);
      }
      call += " f" + std::to_string(engine::Time::frameCount());
      calls.push_back(call);
    });
    scenes = root->AddComponent<XSceneManager>();
  }
  void TearDown() override {
    XLuaManager::SetGameTableCaller(nullptr);
    XSceneManager::LoadSceneRef = 0;
    XSceneManager::IsSceneUnloading = false;
    ResFixture::TearDown();
  }
  // Frames of 0.05 s, the loader workers done before each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine::LoadWorkers::WaitIdle();
      world.Step(0.05);
    }
  }
  XSceneManager* scenes = nullptr;
  std::vector<std::string> calls;
};

TEST_F(SceneManagerTest, TwoAsynchronousLoadsRunOneAfterTheOther) {
  auto bundle = engine::AssetBundle::LoadFromMemory(ScenesBundle({"A", "B"}, 3));
  ASSERT_TRUE(bundle);
  XSceneManager::LoadSceneAsync("A", LoadSceneMode::Additive);
  XSceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
  Frames(1);
  EXPECT_EQ(XSceneManager::GetLoadSceneRef(), 0);  // both wait their first 0.1 s
  Frames(2);
  EXPECT_EQ(XSceneManager::GetLoadSceneRef(), 1);  // one started, the other holds
  Frames(20);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].substr(0, 18), "XOnSceneLoaded A 1");
  EXPECT_EQ(calls[1].substr(0, 18), "XOnSceneLoaded B 1");
  // B started at a 0.1 s step after A's loaded event: two frames of 0.05 s later at least.
  const int fa = std::stoi(calls[0].substr(calls[0].rfind('f') + 1));
  const int fb = std::stoi(calls[1].substr(calls[1].rfind('f') + 1));
  EXPECT_GE(fb - fa, 2);
  EXPECT_EQ(XSceneManager::GetLoadSceneRef(), 0);
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("A").isLoaded());
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("B").isLoaded());
}

TEST_F(SceneManagerTest, ActivationWaitsForNineTenthsOfTheLoad) {
  auto bundle = engine::AssetBundle::LoadFromMemory(ScenesBundle({"Big"}, 300));
  const double budget = engine::LoadWorkers::FrameBudget();
  engine::LoadWorkers::SetFrameBudget(1e-9);  // about one object per frame
  XSceneManager::LoadSceneAsync("Big", LoadSceneMode::Additive);
  Frames(3);
  ASSERT_TRUE(scenes->mSceneLoadAsnyc());
  auto op = scenes->mSceneLoadAsnyc();
  EXPECT_FALSE(op->allowSceneActivation());
  int frames = 0;
  while (op->progress() < 0.9f && ++frames < 2000) {
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("Big").IsValid());
    Frames(1);
  }
  EXPECT_GT(frames, 100);
  Frames(4);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("Big").isLoaded());
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(scenes->mSceneLoadAsnyc(), nullptr);
  engine::LoadWorkers::SetFrameBudget(budget);
}

TEST_F(SceneManagerTest, ASceneLoadedOutsideTheManagerLeavesTheNextLoadFree) {
  auto bundle = engine::AssetBundle::LoadFromMemory(ScenesBundle({"A", "B"}, 1));
  engine::SceneManager::LoadScene("A", LoadSceneMode::Additive);  // never counted
  EXPECT_EQ(XSceneManager::GetLoadSceneRef(), 0);
  XSceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
  Frames(10);
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("B").isLoaded());
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SceneManagerTest, LoadsOfUnknownScenesEndAndFreeTheCount) {
  XSceneManager::LoadSceneAsync("Nowhere", LoadSceneMode::Single);
  XSceneManager::LoadScene("Nowhere", LoadSceneMode::Single);
  Frames(4);
  EXPECT_EQ(XSceneManager::GetLoadSceneRef(), 0);
  EXPECT_TRUE(calls.empty());
  // A synchronous load while another is in progress is refused.
  XSceneManager::AddLoadSceneRef();
  auto bundle = engine::AssetBundle::LoadFromMemory(ScenesBundle({"A"}, 1));
  XSceneManager::LoadScene("A", LoadSceneMode::Additive);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("A").IsValid());
  EXPECT_TRUE(log.Contains("LoadScene while another scene load is in progress | A"));
}

TEST_F(SceneManagerTest, UnloadsWaitForTheScriptsToClearTheFlag) {
  auto bundle = engine::AssetBundle::LoadFromMemory(ScenesBundle({"A", "B"}, 1));
  engine::SceneManager::LoadScene("A", LoadSceneMode::Additive);
  engine::SceneManager::LoadScene("B", LoadSceneMode::Additive);
  XSceneManager::UnLoadSceneAsync("A", nullptr);
  EXPECT_TRUE(XSceneManager::IsSceneUnloading);
  Frames(6);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("A").isLoaded());
  EXPECT_TRUE(XSceneManager::IsSceneUnloading);  // stays set after the unload finished
  XSceneManager::UnLoadSceneAsync("B", nullptr);
  Frames(6);
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("B").isLoaded());  // refused
  XSceneManager::IsSceneUnloading = false;
  XSceneManager::UnLoadSceneAsync("B", nullptr);
  Frames(6);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("B").isLoaded());
}

TEST_F(SceneManagerTest, StaticMeshesOfTheSceneResourceRootCombineAtTheEndOfTheFrame) {
  auto bundle = engine::AssetBundle::LoadFromMemory(ScenesBundle({"A"}, 4));
  engine::SceneManager::SetActiveScene(engine::SceneManager::LoadScene("A", LoadSceneMode::Additive));
  scenes->StaticMeshCombine_scene();
  EXPECT_TRUE(engine::StaticBatchingUtility::records().empty());
  Frames(1);
  ASSERT_EQ(engine::StaticBatchingUtility::records().size(), 1u);
  EXPECT_EQ(engine::StaticBatchingUtility::records()[0].root, "SceneRes");
  EXPECT_EQ(engine::StaticBatchingUtility::records()[0].renderers, 4);
  // Without "SceneRes" nothing is combined.
  engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("Empty"));
  scenes->StaticMeshCombine_scene();
  Frames(1);
  EXPECT_EQ(engine::StaticBatchingUtility::records().size(), 1u);
  // Without a manager, at once.
  engine::GameObject* loose = engine::GameObject::Create("loose");
  engine::DestroyImmediate(root);
  root = nullptr;
  XSceneManager::DoStaticMeshCombine(loose);
  EXPECT_EQ(engine::StaticBatchingUtility::records().size(), 2u);
}

// ---- The scene timer

class SceneTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcherObject = engine::GameObject::Create("launcher");
    launcher = launcherObject->AddComponent<ZelmoraLauncher>();
    launcher->set_enabled(false);  // Awake only: no start-up
    timerObject = engine::GameObject::Create("timer");
    timer = timerObject->AddComponent<XSceneTimer>();
  }
  void TearDown() override {
    engine::DestroyImmediate(timerObject);
    engine::DestroyImmediate(launcherObject);
    ZelmoraLauncher::ResetClassState();
  }
  script::Callback<XSceneTimer::OnTimerSecond> Counter() {
    return XSceneTimer::OnTimerSecond::Native([this] { ++fired; });
  }
  engine::World world;
  engine::GameObject* launcherObject = nullptr;
  ZelmoraLauncher* launcher = nullptr;
  engine::GameObject* timerObject = nullptr;
  XSceneTimer* timer = nullptr;
  int fired = 0;
};

TEST_F(SceneTimerTest, PausedSecondsCountAtTheNextStep) {
  timer->SetTimer(5, Counter());
  world.StepFrames(10, 0.1);  // 1 s counted
  EXPECT_EQ(fired, 0);
  launcher->onGameFocus.InvokeAll(10.0f);  // the launcher's report on resume
  world.Step(0.1);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isWork);
  world.StepFrames(10, 0.1);
  EXPECT_EQ(fired, 1);
}

TEST_F(SceneTimerTest, AnInactiveObjectFiresWhenActiveAgain) {
  timer->SetTimer(0.5f, Counter());
  timerObject->SetActive(false);
  EXPECT_EQ(launcher->onGameFocus.size(), 0u);  // unsubscribed while disabled
  world.StepFrames(10, 0.1);
  EXPECT_EQ(fired, 0);
  timerObject->SetActive(true);
  EXPECT_EQ(launcher->onGameFocus.size(), 1u);
  world.Step(0.6);
  EXPECT_EQ(fired, 1);
}

TEST_F(SceneTimerTest, AStoppedTimerDoesNotFire) {
  timer->SetTimer(0.1f, Counter());
  timer->StopTimer();
  world.StepFrames(5, 0.1);
  EXPECT_EQ(fired, 0);
  EXPECT_FLOAT_EQ(timer->passTime, 0);
}

// The launcher reports to a snapshot of its subscribers: one ahead of the timer destroys the
// timer's object, then the report must not reach the timer, whether it is freed by then or still
// held by someone.
TEST_F(SceneTimerTest, AResumeReportReachesNoTimerDestroyedByAnEarlierSubscriber) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "still held" : "freed");
    std::shared_ptr<engine::Object> keep;
    launcher->AddGameFouces(ZelmoraLauncher::ZelmoraOnFocus(engine::CallbackKey::Token(this, 1), [&](float) {
      if (held) keep = timer->shared_from_this();
      engine::DestroyImmediate(timerObject);
    }));
    timer->set_enabled(false);
    timer->set_enabled(true);  // subscribed again, now behind the destroying subscriber
    world.Step(0.1);
    engine::Application::RaisePause(true);
    world.manualClock()->Advance(10);
    engine::Application::RaisePause(false);
    EXPECT_EQ(launcher->onGameFocus.size(), 1u);  // the destroying subscriber alone
    if (held) {
      ASSERT_TRUE(keep);
      EXPECT_EQ(static_cast<XSceneTimer*>(keep.get())->FixTime(), 0);  // the report never reached it
    }
    launcher->DelGameFouces(ZelmoraLauncher::ZelmoraOnFocus(engine::CallbackKey::Token(this, 1), nullptr));
    timerObject = engine::GameObject::Create("timer");
    timer = timerObject->AddComponent<XSceneTimer>();
  }
}

}  // namespace
