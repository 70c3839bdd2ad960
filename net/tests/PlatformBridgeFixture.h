#pragma once
// A tiny client for the platform-bridge tests: a World on the Android profile, the root object
// "Zelmora" carrying the SDK manager, a script state with an SDK table, and the Java stand-in.

#include <gtest/gtest.h>

#include <string>

#include "core/script/ScriptStack.h"
#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "net/XSDKConst.h"
#include "net/XSDKManager.h"
#include "platform/CrashReporter.h"
#include "platform/JavaBridge.h"

// The SDK channel's class-wide state as a new process has it (the development channel, no
// activity named, no handle made: a handle holds the Java stand-in it was made on), when a test
// begins and again when it ends.
struct FreshSdkChannel {
  FreshSdkChannel() { Reset(); }
  ~FreshSdkChannel() { Reset(); }
  FreshSdkChannel(const FreshSdkChannel&) = delete;
  FreshSdkChannel& operator=(const FreshSdkChannel&) = delete;
  static void Reset() {
    XSDKConst::NOW_SDK_NAME = XSDKConst::SDK_NAME_DEV;
    XSDKAndroid::JActivityName.clear();
    XSDKAndroid::JActivityWrapRef.reset();
  }
};

struct PlatformBridge : ::testing::Test {
  static engine::WorldOptions AndroidOptions() {
    engine::WorldOptions o;
    o.application.platform = engine::RuntimePlatform::Android;
    return o;
  }
  // A fresh Java stand-in per test: the calls and answers of earlier tests are not seen.
  static zplatform::JavaBridgeStandIn& FreshJava() {
    zplatform::JavaBridge::Install(std::make_shared<zplatform::JavaBridgeStandIn>());
    return *zplatform::JavaBridgeStandIn::Current();
  }
  FreshSdkChannel channel;
  zplatform::JavaBridgeStandIn& java = FreshJava();
  // A fresh crash reporter too: the first start of each test configures it.
  bool freshCrashReporter = [] {
    zplatform::CrashReporter::Install(std::make_shared<zplatform::CrashReporterStandIn>());
    return true;
  }();
  engine::World world{AndroidOptions()};
  engine::LogCapture log;
  script::State state;
  lua_State* L = state.L();
  engine::GameObject* root = engine::GameObject::Create("Zelmora");
  XSDKManager* sdk = root->AddComponent<XSDKManager>();

  static constexpr const char* kWrap = zplatform::JavaBridgeStandIn::kAndroidWrap;

  script::LuaTablePtr Global(const char* name) {
    script::StackGuard guard(L);
    lua_getglobal(L, name);
    return state.ToTable(L, -1);
  }
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
  // An SDK table that records what reaches it.
  void BindRecordingTable(const std::string& channel) {
    state.DoString(R"(
      sdk = { msgs = {}, logs = {} }
      function sdk:XOnSdkMessage(text) self.msgs[#self.msgs + 1] = text end
      function sdk:XOnLogMessage(text, kind) self.logs[#self.logs + 1] = kind .. ":" .. text end)");
    XSDKManager::BindLua_LSdkManager(Global("sdk"), channel);
  }
  void Frame() { world.Step(1.0 / 30); }
};
