// The application core's tool classes as the scripts see them.
#include <gtest/gtest.h>

#include "bindings/CoreToolWraps.h"
#include "bindings/DelegateFactory.h"
#include "bindings/EngineWraps.h"
#include "core/XAudioManager.h"
#include "core/XDebugManager.h"
#include "core/XFrameRate.h"
#include "core/XGarbageCollect.h"
#include "core/XProcessManager.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/ScriptClass.h"
#include "core/script/ScriptState.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

// The fixture registers just the engine base classes and the core tool classes, then builds a
// small object tree for the managers to work on. Each test runs a script that stores its results
// in globals, steps the world where a callback waits for a frame, and reads the globals back
// through Eval. Members are built in order and destroyed in reverse, so L may be taken from state,
// and state goes before the world whose objects it refers to.
struct CoreToolWraps : ::testing::Test {
  engine::World world;
  script::State state;
  lua_State* L = state.L();
  engine::GameObject* root = nullptr;

  void SetUp() override {
    {
      // The registrar lives only in this block, so registration is finished before the objects are
      // made. The engine classes go first because the tool classes registered after them include
      // components derived from them.
      script::Registrar r(state);
      r.BeginModule(nullptr);
      r.BeginModule("Engine");
      bindings::Wrap_Object(r);
      bindings::Wrap_GameObject(r);
      bindings::Wrap_Component(r);
      bindings::Wrap_Transform(r);
      bindings::Wrap_Behaviour(r);
      bindings::Wrap_MonoBehaviour(r);
      r.EndModule();
      r.BeginModule("Tovrin");
      // The list's type is deduced from its entries, so every wrapper in it must have the same
      // signature.
      for (auto wrap : {&bindings::Wrap_XMethodWatcher, &bindings::Wrap_XFrameRate, &bindings::Wrap_XGarbageCollect,
                        &bindings::Wrap_XProcessManager, &bindings::Wrap_XProcessWatcher, &bindings::Wrap_XDebugManager,
                        &bindings::Wrap_XAudioManager, &bindings::Wrap_XAudioMode, &bindings::Wrap_XAudioBase,
                        &bindings::Wrap_XAudioUnit})
        wrap(r);
      r.EndModule();
      r.EndModule();
    }
    root = engine::GameObject::Create("Zelmora");
    for (const char* name : {"XMotor", "XProcess", "XAudio"})
      engine::GameObject::Create(name)->transform()->SetParent(root->transform(), false);
    // These launcher fields are static and outlive the fixture's world. TearDown clears them so
    // that the next test does not start with references to this one's objects.
    ZelmoraLauncher::Zelmora_XMotor = engine::Ref<engine::GameObject>(root->transform()->Find("XMotor")->gameObject());
    ZelmoraLauncher::Zelmora_XProcess =
        engine::Ref<engine::GameObject>(root->transform()->Find("XProcess")->gameObject());
  }
  void TearDown() override {
    ZelmoraLauncher::Zelmora_XMotor = nullptr;
    ZelmoraLauncher::Zelmora_XProcess = nullptr;
  }
  // The returned string is built before the guard restores the stack, so the Lua text is copied
  // while it is still held there. tostring() makes sure there is text to copy even when the
  // expression is nil.
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
};

TEST_F(CoreToolWraps, FrameRateAndCollectionFromScripts) {
  state.DoString(R"(
    local F, G = Tovrin.XFrameRate, Tovrin.XGarbageCollect
    F.SetupFrameRate(true)
    F.InitFrameRate(20, 45, 3)
    F.RaiserFrameRate()
    G.SetGarbageCollect(true)
    heard = {}
    G.StartCollectGC(function(ok) heard[#heard + 1] = tostring(ok) end))");
  // Of InitFrameRate(20, 45, 3), raising selects the second value, and the third is the hold time.
  EXPECT_EQ(Eval("Tovrin.XFrameRate.Instance.frameRateNow"), "45");
  EXPECT_EQ(Eval("Tovrin.XFrameRate.Instance.frameRateHoldTime"), "3");
  EXPECT_EQ(engine::Application::targetFrameRate(), 45);
  // The callback waits for the next world step: nothing has been heard yet, and one step later it
  // gets true.
  EXPECT_EQ(Eval("#heard"), "0");
  world.Step(0.02);
  EXPECT_EQ(Eval("heard[1]"), "true");
  state.DoString("Tovrin.XGarbageCollect.SetGarbageCollect(false)");
  world.Step(0.02);
  state.DoString("Tovrin.XGarbageCollect.StartCollectLuaGC(function(ok) heard[#heard + 1] = tostring(ok) end)");
  // With collection switched off the callback gets false at once; no step comes between the
  // request and this check.
  EXPECT_EQ(Eval("heard[2]"), "false");
}

TEST_F(CoreToolWraps, ProcessWatcherFieldsFromScripts) {
  // GetProcWatcher makes the watcher on first request and returns it again for the same tag, as
  // the later look-ups of 'host' show. Only nil yields no watcher.
  state.DoString(R"(
    local w = Tovrin.XProcessManager.GetProcWatcher("host")
    w.procName = "never-running-here"
    w.procPath = "/nonexistent/prog"
    on = w:SetProcWatching(true))");
  EXPECT_EQ(Eval("on"), "false");  // no working folder
  EXPECT_EQ(Eval("Tovrin.XProcessManager.GetProcWatcher('host').watchTag"), "host");
  EXPECT_EQ(Eval("Tovrin.XProcessManager.IsProcReady('')"), "false");
  // Instance is a function here and needs its parentheses, whereas XFrameRate.Instance in the test
  // above is read as a variable.
  EXPECT_EQ(Eval("Tovrin.XProcessManager.Instance():IsProcessWatcherExist('host')"), "true");
  EXPECT_EQ(Eval("Tovrin.XProcessManager.GetProcWatcher(nil)"), "nil");
}

TEST_F(CoreToolWraps, DebugValuesAndHooksFromScripts) {
  DelegateFactory::Init();  // the debug manager's callback types are rows of the type table
  root->AddComponent<XDebugManager>();
  state.DoString(R"(
    local D = Tovrin.XDebugManager
    rates = 0
    D.SetOnDeviceStatus(D.OnDeviceStatus(function(fps) rates = rates + 1 end))
    D.SetOnUpdate(D.OnUpdate(function() updates = (updates or 0) + 1 end))
    D.DebugLanguage = "French")");
  // One step runs each hook exactly once, so both counters read 1.
  world.Step(0.1);
  EXPECT_EQ(Eval("rates"), "1");
  EXPECT_EQ(Eval("updates"), "1");
  EXPECT_EQ(XDebugManager::DebugLanguage, "French");
  EXPECT_EQ(Eval("Tovrin.XDebugManager.DebugPfRes"), "nil");
  // CrashSelf ends in an error that pcall can catch; select(2, ...) skips the false status and
  // leaves the message.
  EXPECT_NE(Eval("select(2, pcall(Tovrin.XDebugManager.CrashSelf))").find("correct format"), std::string::npos);
}

TEST_F(CoreToolWraps, ChannelsFromScripts) {
  auto* manager = root->AddComponent<XAudioManager>();
  ASSERT_TRUE(manager->InitStart());
  // The second AddAudio repeats a name already in use and the third passes mode 3 under a new
  // name; both return false. A web address is refused by AudioPlay, which is why the channel is
  // idle afterwards.
  state.DoString(R"(
    local A, Mode = Tovrin.XAudioManager, Tovrin.XAudioMode
    made = A.AddAudio("XSound", 2, false, "", Mode.MotorAudio)
    again = A.AddAudio("XSound", 2, false, "", 1)
    bad = A.AddAudio("Other", 2, false, "", 3)
    local s = A.FindXAudio("XSound")
    name, count, mode = s.audioName, s.audioCountPreset, s.audioMode
    url = s:AudioPlay("https://x/a.mp3", false)
    idle = not s:AudioIsPlaying()
    root = s:GetAudioRoot().name)");
  EXPECT_EQ(Eval("made"), "true");
  EXPECT_EQ(Eval("again"), "false");
  EXPECT_EQ(Eval("bad"), "false");
  EXPECT_EQ(Eval("name .. count"), "XSound2");
  EXPECT_EQ(Eval("mode == Tovrin.XAudioMode.MotorAudio"), "true");
  EXPECT_EQ(Eval("url"), "false");
  EXPECT_EQ(Eval("idle"), "true");
  EXPECT_EQ(Eval("root"), "XSound");
  EXPECT_EQ(Eval("Tovrin.XAudioManager.FindXAudio('none')"), "nil");
  EXPECT_EQ(Eval("Tovrin.XAudioManager.RemoveAudio('XSound')"), "true");
}

TEST_F(CoreToolWraps, StopwatchFromScripts) {
  // The capture has to exist before the script runs, or the warning would go by unseen.
  engine::LogCapture log;
  state.DoString(R"(
    Tovrin.XMethodWatcher.WatchMethodTimeUsed("t", "x", true, 0, 0)
    Tovrin.XMethodWatcher.WatchMethodTimeUsed("t", "x", true, 0, 0)
    Tovrin.XMethodWatcher.DestroyWatcher(nil))");
  // The text is matched only up to the seconds, so the finer part of the measured time is free to
  // vary.
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "t | 0m 0s "));
}

}  // namespace
