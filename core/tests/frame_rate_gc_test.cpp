// Frame-rate hold and fall-back on the real-time clock; collection requests at once and one
// frame later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XFrameRate.h"
#include "core/XGarbageCollect.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/ScriptState.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/HostCollect.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "core/tests/core_state.h"

namespace {

// Gives the components a motor object under a root without booting a launcher. World time moves
// only when a test steps it, so the hold times below can be checked to the exact frame.
struct MotorFixture : ::testing::Test {
  coretest::FreshCoreState fresh;
  engine::World world;
  engine::GameObject* motor = nullptr;
  // Rates in the order they reached the engine.
  std::vector<int> applied;

  void SetUp() override {
    auto* root = engine::GameObject::Create("Zelmora");
    motor = engine::GameObject::Create("XMotor");
    motor->transform()->SetParent(root->transform(), false);
    // The setup calls take no object and reach the motor through this static reference, which a
    // test without a launcher has to fill in itself.
    ZelmoraLauncher::Zelmora_XMotor = engine::Ref<engine::GameObject>(motor);
  }
  // TearDown runs before the fixture's members are destroyed, so the static reference is dropped
  // while the world that owns the motor still exists.
  void TearDown() override { ZelmoraLauncher::Zelmora_XMotor = nullptr; }

  // Steps one frame and notes the target rate when it changed.
  void Frame(double dt) {
    world.Step(dt);
    Note();
  }
  void Note() {
    // Equal neighbours are folded into one entry: 45 over six frames leaves a single 45. A rate
    // that is set and replaced between two notes is not seen.
    int now = engine::Application::targetFrameRate();
    if (applied.empty() || applied.back() != now) applied.push_back(now);
  }
};

using FrameRate = MotorFixture;

TEST_F(FrameRate, SetupAddsOneComponentAndRemovesIt) {
  XFrameRate::SetupFrameRate(true);
  // Switching on twice must not add a second component, as the count below checks.
  XFrameRate::SetupFrameRate(true);
  EXPECT_EQ(motor->GetComponents<XFrameRate>().size(), 1u);
  EXPECT_EQ(XFrameRate::Instance(), motor->GetComponent<XFrameRate>());
  XFrameRate::SetupFrameRate(false);
  world.Step(0.02);
  EXPECT_EQ(motor->GetComponent<XFrameRate>(), nullptr);
  EXPECT_EQ(XFrameRate::Instance(), nullptr);
  // Without the component the static entry points do nothing.
  XFrameRate::RaiserFrameRate();
  XFrameRate::InitFrameRate(10, 20, 1);
  // The value -1 is the engine's untouched rate; had InitFrameRate acted without its component,
  // this would read 10.
  EXPECT_EQ(engine::Application::targetFrameRate(), -1);
}

TEST_F(FrameRate, RaiseHoldsOnRealTimeThenFallsBack) {
  XFrameRate::SetupFrameRate(true);
  XFrameRate* fr = XFrameRate::Instance();
  EXPECT_EQ(fr->frameRateNow, 0);  // nothing applied until asked
  EXPECT_EQ(engine::Application::targetFrameRate(), -1);

  // The arguments are the resting rate, the raised rate and the hold in seconds; the resting rate
  // reaches the engine at once.
  XFrameRate::InitFrameRate(20, 45, 3);
  EXPECT_EQ(engine::Application::targetFrameRate(), 20);
  EXPECT_FLOAT_EQ(fr->frameRateHoldTime, 3.0f);
  Frame(0.5);
  XFrameRate::RaiserFrameRate();
  Note();
  const float raisedAt = fr->frameRateRaiseTime;
  EXPECT_FLOAT_EQ(raisedAt, 0.5f);
  // Game time stopped: the hold runs on real time anyway.
  engine::Time::set_timeScale(0);
  // The small margin absorbs float rounding in the difference. The body runs at 0.5, 1.0 and so on
  // up to 3.0 s, six times with the rate still at 45, and the frame that reaches 3.5 s ends the
  // hold.
  while (engine::Time::realtimeSinceStartup() - raisedAt < 3.0f - 1e-4f) {
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);
    Frame(0.5);
  }
  EXPECT_EQ(engine::Time::realtimeSinceStartup(), 3.5f);  // the first frame 3 s after the raise
  EXPECT_EQ(applied, (std::vector<int>{20, 45, 20}));
  // Zero stands for no hold running.
  EXPECT_EQ(fr->frameRateRaiseTime, 0);
}

TEST_F(FrameRate, RaisesEveryFrameKeepTheMaximumUntilFiveSecondsAfterTheLast) {
  XFrameRate::SetupFrameRate(true);
  XFrameRate* fr = XFrameRate::Instance();
  int applications = 0;
  // The first hook says that the mini-game platform is active and the second then receives the
  // rates in place of the engine, so counting its calls counts the real applications.
  XFrameRate::SetWxMiniHooks({[] { return true; }, [&](int) { ++applications; }});  // counts every apply
  for (int i = 0; i < 20; ++i) {
    XFrameRate::RaiserFrameRate();
    world.Step(0.25);
  }
  EXPECT_EQ(fr->frameRateNow, 60);
  EXPECT_EQ(applications, 1);  // applied once, not every frame
  // The raises come before each step, at 0, 0.25 and so on, so the twentieth is at 4.75 s and the
  // clock already reads 5.0 here. Eighteen more frames reach 9.5 s, and the next one, at 9.75 s,
  // completes the five seconds.
  const float last = fr->frameRateRaiseTime;
  world.StepFrames(18, 0.25);  // 4.75 s after the last raise
  EXPECT_EQ(fr->frameRateNow, 60);
  world.Step(0.25);
  EXPECT_EQ(fr->frameRateNow, 30);
  EXPECT_FLOAT_EQ(engine::Time::realtimeSinceStartup() - last, 5.0f);
  EXPECT_EQ(applications, 2);
  EXPECT_EQ(engine::Application::targetFrameRate(), -1);  // the mini-game platform took both
  // The second hook refers to the local counter, so both are removed before the counter goes out
  // of scope.
  XFrameRate::SetWxMiniHooks({});
}

TEST_F(FrameRate, SameRateAppliesOnceAndResetEndsTheHold) {
  XFrameRate::SetupFrameRate(true);
  XFrameRate* fr = XFrameRate::Instance();
  fr->SetFrameRate(30);
  // Changing the engine's rate behind the component's back makes a repeated application visible:
  // it would put 30 back in place of 99.
  engine::Application::set_targetFrameRate(99);  // a second SetFrameRate(30) must not touch it
  fr->SetFrameRate(30);
  EXPECT_EQ(engine::Application::targetFrameRate(), 99);

  // A raise before any real time passed still holds and falls back.
  XFrameRate::RaiserFrameRate();
  // The clock still reads 0 at this point, and 0 is also the mark for no hold, so the raise has to
  // store something above 0 or the hold would never end.
  EXPECT_GT(fr->frameRateRaiseTime, 0);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  world.Step(1);
  XFrameRate::ResetFrameRate();
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  EXPECT_EQ(fr->frameRateRaiseTime, 0);
  engine::Application::set_targetFrameRate(99);
  // Ten one-second frames run well past the default hold of five seconds.
  world.StepFrames(10, 1);  // no hold left to end
  EXPECT_EQ(engine::Application::targetFrameRate(), 99);
}

// ---------------------------------------------------------------- collection

struct Collect : MotorFixture {
  script::State state;
  std::vector<std::string> order;
  int trimmer = 0;

  void SetUp() override {
    MotorFixture::SetUp();
    // The Lua function appends its argument as text to a global table, so one list shows both how
    // often the callbacks ran and what they were told.
    state.DoString("calls = {} function f(ok) calls[#calls + 1] = tostring(ok) end");
    // Writes to the list whenever the host collector asks for a trim. The key's number 1 leaves 2
    // free for the test that adds a callback of its own.
    engine::HostCollector::trimRequested() +=
        engine::Callback<void()>(engine::CallbackKey::Token(this, 1), [this] { order.push_back("host"); });
  }
  // Wraps the global f from the top of the Lua stack in a handle, then pops the value so that the
  // stack is left as it was found.
  script::LuaFunctionPtr F() {
    lua_getglobal(state.L(), "f");
    auto f = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    return f;
  }
  std::string Calls() {
    state.DoString("text = table.concat(calls, ',')");
    lua_getglobal(state.L(), "text");
    // The text is copied before the pop, because the pointer Lua returns is only sure to be valid
    // while the string is on the stack.
    std::string s = lua_tostring(state.L(), -1);
    lua_pop(state.L(), 1);
    return s;
  }
};

TEST_F(Collect, WithoutTheComponentTheCallbackHearsFalseAtOnceAndIsReleased) {
  // Both entry points have the same signature, so one loop covers them. Each must answer its
  // caller even though no collection can run, and then let go of the function.
  for (auto start : {&XGarbageCollect::StartCollectLuaGC, &XGarbageCollect::StartCollectGC}) {
    auto f = F();
    start(f);
    EXPECT_FALSE(f->IsAlive());
  }
  EXPECT_EQ(Calls(), "false,false");
  EXPECT_TRUE(order.empty());
  XGarbageCollect::DoCollectGC(true);  // nothing without a component
  EXPECT_EQ(engine::HostCollector::CollectionCount(), 0);
}

TEST_F(Collect, TasksCallBackOneFrameLaterAfterTheirCollections) {
  XGarbageCollect::SetGarbageCollect(true);
  ASSERT_NE(XGarbageCollect::Instance(), nullptr);
  auto luaOnly = F();
  auto full = F();
  XGarbageCollect::StartCollectLuaGC(luaOnly);
  XGarbageCollect::StartCollectGC(full);
  // Both tasks have been started but no frame has passed, so neither callback has run and the
  // functions must still be held.
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(luaOnly->IsAlive());
  world.Step(0.02);
  EXPECT_EQ(Calls(), "true,true");
  EXPECT_FALSE(luaOnly->IsAlive());
  EXPECT_FALSE(full->IsAlive());
  // Only the full task asked the host, once, before its callback ran.
  EXPECT_EQ(order, (std::vector<std::string>{"host"}));
  EXPECT_EQ(engine::HostCollector::CollectionCount(), 1);

  XGarbageCollect::DoCollectGC(false);
  XGarbageCollect::DoCollectGC(true);
  // One from the full task, one from the plain call and two from the call with the extra pass make
  // 4.
  EXPECT_EQ(engine::HostCollector::CollectionCount(), 4);  // the extra pass collects twice
}

TEST_F(Collect, FullTaskCollectsTheHostBeforeTheCallback) {
  XGarbageCollect::SetGarbageCollect(true);
  state.DoString("function g(ok) calls[#calls + 1] = 'cb' .. tostring(ok) end");
  lua_getglobal(state.L(), "g");
  auto g = state.ToFunction(state.L(), -1);
  lua_pop(state.L(), 1);
  // This callback reads the Lua list at the moment of the host's request. The empty text after the
  // equals sign in the expected entry proves that the Lua callback had not yet run.
  engine::HostCollector::trimRequested() += engine::Callback<void()>(
      engine::CallbackKey::Token(this, 2), [this] { order.push_back("host sees calls=" + Calls()); });
  XGarbageCollect::StartCollectGC(g);
  world.Step(0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"host", "host sees calls="}));
  EXPECT_EQ(Calls(), "cbtrue");
}

TEST_F(Collect, ATaskEndsWithItsComponentWithoutCallingBack) {
  XGarbageCollect::SetGarbageCollect(true);
  auto f = F();
  XGarbageCollect::StartCollectGC(f);
  // The component goes in the same frame in which the task started, before the task's next step.
  // The task ends there, so the two frames that follow bring neither a callback nor a host
  // collection.
  engine::DestroyImmediate(XGarbageCollect::Instance());
  world.StepFrames(2, 0.02);
  EXPECT_EQ(XGarbageCollect::Instance(), nullptr);
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(order.empty());
}

}  // namespace
