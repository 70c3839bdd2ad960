// What the script forms of the foundation's and the core's members do beyond their names: log
// parts joined by the C++ forms, the overload and constructor error texts, the result-code classes
// and the launcher's handlers made from its callback constructors.
#include <gtest/gtest.h>

#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "foundation/XLog.h"

namespace {

struct ScriptInterface : wrapstest::ScriptWrapsFixture {
  ScriptInterface() : ScriptWrapsFixture("scriptiface") {}
};

struct OpenLog {
  OpenLog() {
    XLog::SetEditorTest([] { return true; });
  }
  ~OpenLog() { XLog::SetEditorTest(nullptr); }
};

TEST_F(ScriptInterface, LogPartsAreJoinedByTheNativeFormsAndBadPartsAreScriptErrors) {
  OpenLog open;
  engine::LogCapture log;
  state.DoString(R"(
    local L = Tovrin.XLog
    L.Log("a", nil, "c")
    L.Log(true, 1.5, 3)
    L.LogWarning("w", false, nil, 2)
    L.LogError("e", "!"))");
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "a |  | c"));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "True | 1.5 | 3"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "wFalse2"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "e!"));

  const struct {
    const char* code;
    const char* text;
  } errors[] = {
      {"Tovrin.XLog.Log()", "invalid arguments to method: Tovrin.XLog.Log"},
      {"Tovrin.XLog.Log(1, 2, 3, 4, 5, 6, 7, 8)", "invalid arguments to method: Tovrin.XLog.Log"},
      {"Tovrin.XLog.LogWarning(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)",
       "invalid arguments to method: Tovrin.XLog.LogWarning"},
      {"Tovrin.XLog.Log(setmetatable({}, {__tostring = function() error('no text') end}))", "no text"},
      {"Tovrin.XMd5.md5Compare(1, {})", "invalid arguments to method: Tovrin.XMd5.md5Compare"},
      {"Tovrin.JsonVersion_app.New():ResetVersion('x', 'y')",
       "invalid arguments to method: Tovrin.JsonVersion_app.ResetVersion"},
      {"Tovrin.XUtility.New(1)", "invalid arguments to ctor method: Tovrin.XUtility.New"},
      {"Tovrin.XStreamWriter.New():WriteString(nil, true)", "WriteString"},
  };
  for (const auto& e : errors)
    EXPECT_NE(Error(e.code).find(e.text), std::string::npos) << e.code << ": " << Error(e.code);
}

TEST_F(ScriptInterface, TextsAndByteArraysCompareByTheirOwnRules) {
  state.DoString(R"(
    local M = Tovrin.XMd5
    texts = tostring(M.md5Compare("ab", "ab")) .. tostring(M.md5Compare(nil, nil)) .. tostring(M.md5Compare("ab", "AB"))
    local w = Tovrin.XStreamWriter.New()
    nothing = tostring(w:GetLength())
    pcall(function() w:WriteString(nil, true) end)
    nothing = nothing .. "/" .. tostring(w:GetLength())
    origin = w:IntToSeekOrigin(2))");
  EXPECT_EQ(Global("texts"), "truetruefalse");
  EXPECT_EQ(Global("nothing"), "0/0");  // the failed write left the stream as it was
  EXPECT_EQ(Global("origin"), "2");
}

TEST_F(ScriptInterface, ResultCodeClassesCarryTheirConstants) {
  state.DoString(R"(
    web = Tovrin.XWebRet.HighVersion .. " " .. Tovrin.XWebRet.PakForceUpdate .. " " .. tostring(Tovrin.XWebRet.New() ~= nil)
    op = Tovrin.XOpRet.TimeOut .. " " .. Tovrin.XOpRet.DownOk .. " " .. Tovrin.XOpRet.WorldMap
    local got = {}
    local cb = Tovrin.XOpRet.OpCallback(function(ret, result, rate, target) got[1] = ret .. result .. target end)
    opType = type(cb))");
  EXPECT_EQ(Global("web"), "-102 201 true");
  EXPECT_EQ(Global("op"), "-2 12 111");
  EXPECT_EQ(Global("opType"), "userdata");
}

TEST_F(ScriptInterface, LauncherHandlersComeFromItsCallbackConstructorsOrBareFunctions) {
  auto* go = engine::GameObject::Create("launcher");
  auto* launcher = go->AddComponent<ZelmoraLauncher>();
  script::Push(L, engine::Ref<ZelmoraLauncher>(launcher));
  lua_setglobal(L, "z");
  state.DoString(R"(
    seen = ""
    function onFocus(t) seen = seen .. "f" end
    local Z = Tovrin.ZelmoraLauncher
    z:AddGameFouces(Z.ZelmoraOnFocus(onFocus))
    z:AddGamePause(function(p) seen = seen .. (p and "P" or "R") end, true)
    z:AddGameFouces(onFocus))");
  launcher->onGameFocus.InvokeAll(0.5f);
  launcher->onZelmoraPause.InvokeAll(true);
  EXPECT_EQ(Global("seen"), "ffP");  // added twice, called twice
  // one of them removed through another callback of the same function
  state.DoString("z:DelGameFouces(Tovrin.ZelmoraLauncher.ZelmoraOnFocus(onFocus)) seen = ''");
  launcher->onGameFocus.InvokeAll(0.5f);
  EXPECT_EQ(Global("seen"), "f");
  EXPECT_NE(Error("z:AddGameFouces(5)"), "no error");
}

}  // namespace
