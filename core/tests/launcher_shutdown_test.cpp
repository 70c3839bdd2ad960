// Quit, shutdown in order with its one final step, and restarts.
#include "core/tests/launcher_fixture.h"

#include "core/XFrameRate.h"
#include "core/XGarbageCollect.h"
#include "engine/Tween.h"

namespace launcher_test {
namespace {

const std::vector<std::string> kDestroyOrder = {
    "destroy XLuaManager",     "destroy XResourceManager", "destroy XThreadManager",
    "destroy XUpdateManager",  "destroy XNetworkManager",  "destroy XSceneManager",
    "destroy XUIManager",      "destroy XWebManager",      "destroy XAudioManager"};

struct LauncherShutdown : LauncherFixture {
  void SetUp() override {
    LauncherFixture::SetUp();
    Boot();
    Frames(2);  // every manager has had its first frame
    Journal().clear();
    gameCalls.clear();
  }
  int SdkCount() const { return static_cast<int>(root->GetComponents<FakeSdk>().size()); }
  int MotorCount() const {
    auto* motor = ZelmoraLauncher::Zelmora_XMotor.Get();
    return motor ? static_cast<int>(motor->GetComponents<XFrameRate>().size() +
                                    motor->GetComponents<XGarbageCollect>().size())
                 : -1;
  }
};

TEST_F(LauncherShutdown, QuitMarksDestroyingTellsTheSdkAndAsksThePlatformToExit) {
  engine::Application::Quit();
  world.Step(0.02);
  EXPECT_TRUE(ZelmoraLauncher::IsGameDestroying);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"sdk quit", "exit"}));
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 9);  // quitting alone removes nothing
}

TEST_F(LauncherShutdown, DestroyingTheLauncherRemovesTheManagersInOrderThenRunsTheFinalStepOnce) {
  bool tweenCompleted = false;
  engine::Tweens::To(10.0f, [](float) {}, [&] { tweenCompleted = true; });
  engine::Destroy(Launcher());
  world.Step(0.02);
  Frames(2);
  std::vector<std::string> expected = kDestroyOrder;
  // The final step: motor components, the SDK manager, texture metadata.
  expected.push_back("texxmeta");
  expected.push_back("destroy sdk");
  EXPECT_EQ(Journal(), expected);
  EXPECT_EQ(ZelmoraLauncher::FinalStepCount(), 1);
  EXPECT_EQ(XEngine::Instance().GetManagerAliveCnt(), 1000);
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 0);
  EXPECT_EQ(MotorCount(), 0);
  EXPECT_EQ(SdkCount(), 0);
  EXPECT_TRUE(ZelmoraLauncher::IsGameDestroying);
  // Tweens are stopped without completing and their pools emptied.
  EXPECT_FALSE(tweenCompleted);
  EXPECT_EQ(engine::Tweens::PlayingCount(), 0);
  EXPECT_EQ(engine::Tweens::PooledCount(), 0);
  // The low-memory event was dropped with the launcher.
  gameCalls.clear();
  engine::Application::RaiseLowMemory();
  EXPECT_TRUE(gameCalls.empty());
}

TEST_F(LauncherShutdown, DestroyingTheRootObjectRunsTheFinalStepOnce) {
  engine::Destroy(root);
  Frames(3);
  EXPECT_EQ(ZelmoraLauncher::FinalStepCount(), 1);
  EXPECT_EQ(JournalWith("destroy X").size(), 9u);
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 0);
}

TEST_F(LauncherShutdown, RestartIsRefusedUnlessStartedAndRunsShutdownThenStartUpAgain) {
  EXPECT_TRUE(ZelmoraLauncher::ZelmoraRestart());
  EXPECT_FALSE(ZelmoraLauncher::IsGameStart);
  EXPECT_FALSE(ZelmoraLauncher::ZelmoraRestart());  // a second request while restarting
  ZelmoraLauncher::GamePersistSet("keep", "k", "v");

  Frames(60);  // 1.2 s of game time: still waiting
  EXPECT_TRUE(Journal().empty());
  Frames(10);  // past 1.3 s: shutdown, then 0.1 s later start-up
  std::vector<std::string> destroys = JournalWith("destroy X");
  EXPECT_EQ(destroys, kDestroyOrder);
  EXPECT_EQ(ZelmoraLauncher::FinalStepCount(), 1);
  EXPECT_EQ(JournalWith("create").size(), 9u);
  EXPECT_TRUE(ZelmoraLauncher::IsGameStart);
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 9);
  EXPECT_EQ(SdkCount(), 1);
  EXPECT_EQ(MotorCount(), 2);
  EXPECT_EQ(ZelmoraLauncher::GamePersistVal("keep", "k"), "v");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[ZelmoraLauncher] start"));
  EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), 1u);  // the start line is not repeated
  Frames(2);
  EXPECT_EQ(XEngine::Instance().GetManagerAliveCnt(), 1009);
}

TEST_F(LauncherShutdown, TwoRestartsInARowLeaveOneSdkManagerAndOneSetOfMotorComponents) {
  ASSERT_TRUE(ZelmoraLauncher::ZelmoraRestart());
  Frames(80);
  ASSERT_TRUE(ZelmoraLauncher::IsGameStart);
  ASSERT_TRUE(ZelmoraLauncher::ZelmoraRestart());
  Frames(80);
  ASSERT_TRUE(ZelmoraLauncher::IsGameStart);
  // After the first shutdown the alive count runs from 1000, so the second shutdown does not
  // reach the final step: the SDK manager of the first restart is kept, not doubled.
  EXPECT_EQ(ZelmoraLauncher::FinalStepCount(), 1);
  EXPECT_EQ(SdkCount(), 1);
  EXPECT_EQ(MotorCount(), 2);
  EXPECT_EQ(JournalWith("destroy X").size(), 18u);
  EXPECT_EQ(JournalWith("create").size(), 18u);
  EXPECT_EQ(script.calls.size(), 30u);  // three full chains
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 9);
}

}  // namespace
}  // namespace launcher_test
