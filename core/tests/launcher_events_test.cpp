// Application events after start-up: pause and paused time, focus, low memory, the back key,
// screen-size changes, and the subscriber lists.
#include "core/tests/launcher_fixture.h"

#include "engine/Input.h"
#include "engine/Time.h"

namespace launcher_test {
namespace {

// Holds one callback for each subscriber list, built once with its own key, so that a test adds
// and removes the very same callback and the lists can recognise it.
struct LauncherEvents : LauncherFixture {
  std::vector<float> focusSeconds;
  std::vector<bool> pauses;
  ZelmoraLauncher::ZelmoraOnFocus focusCall{engine::CallbackKey::Token(this, 1),
                                            [this](float s) { focusSeconds.push_back(s); }};
  ZelmoraLauncher::ZelmoraPause pauseCall{engine::CallbackKey::Token(this, 2), [this](bool p) { pauses.push_back(p); }};

  void SetUp() override {
    LauncherFixture::SetUp();
    Boot();
    // Drops whatever start-up sent to the game table, so a test can compare the whole list with
    // its own events.
    gameCalls.clear();
  }
  // Real time passes without frames, as while the application is in the background.
  void Sleep(double seconds) { world.manualClock()->Advance(seconds); }
};

TEST_F(LauncherEvents, ResumeHandsThePausedSecondsToTheFocusSubscribersOnce) {
  Launcher()->AddGameFouces(focusCall);
  Launcher()->AddGamePause(pauseCall, true);
  Frames(10);
  engine::Application::RaisePause(true);
  EXPECT_TRUE(focusSeconds.empty());  // the pause itself reports nothing
  Sleep(30.0);
  engine::Application::RaisePause(false);
  ASSERT_EQ(focusSeconds.size(), 1u);
  EXPECT_NEAR(focusSeconds[0], 30.0f, 0.05f);
  EXPECT_FLOAT_EQ(Launcher()->fixTime, focusSeconds[0]);
  // Zero marks that no pause is pending; the resume uses up the stored time, so the same seconds
  // can't be handed out twice.
  EXPECT_EQ(Launcher()->focusLostRealTime, 0.0f);
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(gameCalls, (std::vector<std::string>{"OnApplicationPause true", "OnApplicationPause false"}));
}

TEST_F(LauncherEvents, ResumeWithoutAPauseReportsNoSecondsButStillCallsThePauseListAndTheGameTable) {
  Launcher()->AddGameFouces(focusCall);
  Launcher()->AddGamePause(pauseCall, true);
  // No pause came before this, so there is no start time to measure from. Only the seconds are
  // left out; the pause list and the game table still hear false.
  Launcher()->OnAppPauseStatusChanged(false);
  EXPECT_TRUE(focusSeconds.empty());
  EXPECT_EQ(pauses, std::vector<bool>{false});
  EXPECT_EQ(gameCalls, std::vector<std::string>{"OnApplicationPause false"});
}

TEST_F(LauncherEvents, SubscriberListsCountAddsAndRemovesAsTheirRulesSay) {
  auto* l = Launcher();
  // The pause list holds a callback once however often it is added; the count counts calls.
  l->AddGamePause(pauseCall, true);
  l->AddGamePause(pauseCall, true);
  EXPECT_EQ(l->onZelmoraPause.size(), 1u);
  // Two adds give a count of 2 for a list of one. Removing a callback that was never added lowers
  // the count to 1 and leaves the list alone, and a null callback changes neither, so the count is
  // not the list's size.
  EXPECT_EQ(l->gamePauseCount, 2);
  ZelmoraLauncher::ZelmoraPause never{engine::CallbackKey::Token(this, 9), [](bool) {}};
  l->AddGamePause(never, false);
  EXPECT_EQ(l->onZelmoraPause.size(), 1u);
  EXPECT_EQ(l->gamePauseCount, 1);
  l->AddGamePause(nullptr, true);
  EXPECT_EQ(l->gamePauseCount, 1);

  // The paused-time list takes duplicates: called twice per resume until one is removed.
  l->AddGameFouces(focusCall);
  l->AddGameFouces(focusCall);
  Frames(5);
  l->OnAppPauseStatusChanged(true);
  Sleep(2);
  l->OnAppPauseStatusChanged(false);
  // Two entries give two calls for the first resume. After one removal the second resume adds a
  // single call, which brings the total to 3.
  EXPECT_EQ(focusSeconds.size(), 2u);
  l->DelGameFouces(focusCall);
  EXPECT_EQ(l->gameFocusCount, 1);
  l->OnAppPauseStatusChanged(true);
  Sleep(2);
  l->OnAppPauseStatusChanged(false);
  EXPECT_EQ(focusSeconds.size(), 3u);
  l->DelGameFouces(focusCall);
  // From 1 the count goes to 0 with the last entry and then to -1, so code that reads it must not
  // take it for a length or assume that it stays above zero.
  l->DelGameFouces(focusCall);  // not in the list: the count still goes down
  EXPECT_EQ(l->gameFocusCount, -1);
}

TEST_F(LauncherEvents, ResizeUpdatesTheCanvasWidthAtOnceAndCallsTheGameTableAtTheEndOfThatFrame) {
  std::vector<engine::FramePhase> phases;
  std::vector<int> frames;
  // Replaces the fixture's caller with one that also notes the frame and the phase of each call.
  // Arguments are not written down here, so the entries are bare method names.
  XLuaManager::SetGameTableCaller([&](std::string_view method, std::span<const XLuaArg>) {
    gameCalls.emplace_back(method);
    phases.push_back(world.phase());
    frames.push_back(engine::Time::frameCount());
  });
  Frames(3);
  EXPECT_TRUE(gameCalls.empty());  // frames without a change call nothing
  engine::Screen::SetSize(1280, 720);
  world.Step(0.02);
  EXPECT_EQ(ZelmoraLauncher::canvasWidth, 1280);
  EXPECT_EQ(Launcher()->screenHeight, 720);
  ASSERT_EQ(gameCalls, std::vector<std::string>{"OnApplicationResolution"});
  EXPECT_EQ(phases[0], engine::FramePhase::EndOfFrame);
  // The width changes and the table is called within one step: the call waits for the end of the
  // frame but does not slip into the next.
  EXPECT_EQ(frames[0], engine::Time::frameCount());
  Frames(3);
  // The three extra frames add nothing, since one change of size gives one call and not one for
  // each frame.
  EXPECT_EQ(gameCalls.size(), 1u);
  EXPECT_EQ(ZelmoraLauncher::deviceWidth, 1080);  // the size at creation stays
}

TEST_F(LauncherEvents, FocusLowMemoryAndBackKeyReachTheGameTableAndTheAndroidLayer) {
  int backToAndroid = 0;
  XPlatformHooks::Get().onBackPressed = [&] { ++backToAndroid; };
  engine::Application::RaiseFocus(false);
  engine::Application::RaiseLowMemory();
  Launcher()->OnBackKeyPressed("ignored");
  engine::Input::InjectKeyDown(engine::KeyCode::Escape);
  world.Step(0.02);
  EXPECT_EQ(backToAndroid, 1);
  Launcher()->OnBackPressed();
  EXPECT_EQ(backToAndroid, 2);
  // Three back inputs were given, by the two methods and the Escape key. The Android hook counted
  // two of them and the game table heard one, so no input is delivered to both.
  EXPECT_EQ(gameCalls,
            (std::vector<std::string>{"OnApplicationFocus false", "OnAppLowMemory", "OnBackPressed"}));
}

// The task must not act at the first frame end: the width still reads 1080 after one step and 1280
// only after the second.
TEST_F(LauncherEvents, ResolutionTaskAppliesTheSizeAfterTwoFrameEnds) {
  ZelmoraLauncher::DoSetScreenResolution(1280, 720, false);
  world.Step(0.02);
  EXPECT_EQ(engine::Screen::width(), 1080);
  world.Step(0.02);
  EXPECT_EQ(engine::Screen::width(), 1280);
  EXPECT_EQ(engine::Screen::height(), 720);
  EXPECT_FALSE(engine::Screen::fullScreen());
  EXPECT_EQ(Launcher()->RunningCoroutineCount(), 1);  // two more frame ends before it ends
  // Two frame ends remain, so three frames are enough for the task to finish and leave no
  // coroutine behind.
  Frames(3);
  EXPECT_EQ(Launcher()->RunningCoroutineCount(), 0);
}

struct Persist {
  std::optional<std::string> tag, key, val;
};

struct LauncherTagStore : coretest::CoreTest {};

TEST_F(LauncherTagStore, SetGetExistAndDeleteFollowTheirNullAndEmptyRules) {
  using L = ZelmoraLauncher;
  // An empty key is refused on writing but has a meaning on asking: GamePersistExist with an empty
  // or null key asks whether the tag itself exists. The refused write must therefore not leave an
  // empty tag behind.
  L::GamePersistSet("t", "", "x");  // empty key: nothing stored
  L::GamePersistSet(std::nullopt, "k", "x");
  EXPECT_FALSE(L::GamePersistExist("t", ""));
  L::GamePersistSet("t", "a", "1");
  L::GamePersistSet("t", "b", std::nullopt);  // a null value is a value
  EXPECT_TRUE(L::GamePersistExist("t", ""));
  EXPECT_TRUE(L::GamePersistExist("t", std::nullopt));
  EXPECT_TRUE(L::GamePersistExist("t", "b"));
  EXPECT_EQ(L::GamePersistVal("t", "a"), "1");
  // A stored null and a missing key read the same here. Only GamePersistExist tells them apart, as
  // it did for b above.
  EXPECT_EQ(L::GamePersistVal("t", "b"), std::nullopt);
  EXPECT_EQ(L::GamePersistVal("t", "zz"), std::nullopt);
  EXPECT_EQ(L::GamePersistVal("nope", "a"), std::nullopt);
  L::GamePersistSet("t", "a", "2");
  EXPECT_EQ(L::GamePersistVal("t", "a"), "2");
  // Removes one key and keeps the tag with its other entries, so b is still found.
  L::GamePersistDel("t", "a");
  EXPECT_FALSE(L::GamePersistExist("t", "a"));
  EXPECT_TRUE(L::GamePersistExist("t", "b"));
  L::GamePersistDel("t", std::nullopt);  // null key: the whole tag goes
  EXPECT_FALSE(L::GamePersistExist("t", ""));
  L::GamePersistDel("nope", "a");  // a missing tag is no error
}

struct LauncherNoInstance : coretest::CoreTest {};

// The fixture has neither a world nor a launcher. The setters store nothing in that state, so the
// getters still give false and an empty text, and the restart reports that it did not happen.
TEST_F(LauncherNoInstance, StaticEntryPointsDoNothingWithoutALauncher) {
  EXPECT_FALSE(ZelmoraLauncher::ZelmoraRestart());
  ZelmoraLauncher::DoSetScreenResolution(10, 10, true);
  ZelmoraLauncher::SetIsPrintBundleLog(true);
  EXPECT_FALSE(ZelmoraLauncher::IsPrintBundleLog());
  ZelmoraLauncher::SetPrintBundleLogMatchName("ui");
  EXPECT_EQ(ZelmoraLauncher::PrintBundleLogMatchName(), "");
}

}  // namespace
}  // namespace launcher_test
