// What the script forms of the foundation's and the core's members do beyond their names: log
// parts joined by the C++ forms, the overload and constructor error texts, the result-code classes
// and the launcher's handlers made from its callback constructors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "foundation/XLog.h"
#include "net/XNetworkManager.h"

namespace {

// The state, the L pointer, the world, the base folder and the Error and Global helpers used below
// come from the base fixture. Global hands a script global back as text, so numbers and booleans
// are compared as strings, and Error gives "no error" when the code runs through.
struct ScriptInterface : wrapstest::ScriptWrapsFixture {
  ScriptInterface() : ScriptWrapsFixture("scriptiface") {}
};

// Makes the editor test answer true for one scope. The hook is class-wide, so the destructor has
// to clear it or later tests would inherit it. It sets nullptr instead of a saved value, so of two
// nested instances the inner one would also end the outer one's effect.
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
  // Log puts " | " between its parts and turns nil into empty text without dropping its place,
  // which leaves two spaces between the bars.
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "a |  | c"));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "True | 1.5 | 3"));
  // LogWarning joins without a separator: "w", "False", an empty text for nil and "2" give
  // "wFalse2". Booleans take the capitalised native spelling, not Lua's "false".
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "wFalse2"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "e!"));

  // The calls with no parts or too many match no overload, and the error names the full script
  // path of the method. The __tostring entry is different: the part is acceptable, but turning it
  // into text fails, and the script's own message has to come through.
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
  // A substring search, since the error may carry more than the expected text. Code that wrongly
  // succeeds yields "no error", which contains none of these texts, so it fails here too.
  for (const auto& e : errors)
    EXPECT_NE(Error(e.code).find(e.text), std::string::npos) << e.code << ": " << Error(e.code);
}

// Two nil texts count as equal, and letter case matters. The write of nil is wrapped in pcall so
// that the script can go on and read the stream length after the failure.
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

// Pins the numbers behind the names, read from the class tables without an instance. The
// OpCallback is only built and never called, so its function body has no part in the result; the
// check is that the constructor returns a userdata.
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
  // The push leaves the handle on the Lua stack and lua_setglobal pops it, so the stack is level
  // again before the script runs.
  script::Push(L, engine::Ref<ZelmoraLauncher>(launcher));
  lua_setglobal(L, "z");
  state.DoString(R"(
    seen = ""
    function onFocus(t) seen = seen .. "f" end
    local Z = Tovrin.ZelmoraLauncher
    z:AddGameFouces(Z.ZelmoraOnFocus(onFocus))
    z:AddGamePause(function(p) seen = seen .. (p and "P" or "R") end, true)
    z:AddGameFouces(onFocus))");
  // Both focus entries run before the pause handler, because the two events are raised one after
  // the other from here. That fixes the order of the letters in "ffP".
  launcher->onGameFocus.InvokeAll(0.5f);
  launcher->onZelmoraPause.InvokeAll(true);
  EXPECT_EQ(Global("seen"), "ffP");  // added twice, called twice
  // one of them removed through another callback of the same function
  state.DoString("z:DelGameFouces(Tovrin.ZelmoraLauncher.ZelmoraOnFocus(onFocus)) seen = ''");
  // The callback passed to DelGameFouces is a new object around onFocus, so removal goes by the
  // function and not by the wrapper. It takes out one entry of the two, and one "f" remains.
  launcher->onGameFocus.InvokeAll(0.5f);
  EXPECT_EQ(Global("seen"), "f");
  // A number is neither a callback nor a function, so it has to raise an error.
  EXPECT_NE(Error("z:AddGameFouces(5)"), "no error");
}

}  // namespace

namespace {

TEST_F(ScriptInterface, AnInPlaceArchiveChangeReachesTheArchiveOnlyInsideItsCallback) {
  namespace fs = std::filesystem;
  fs::create_directories(base / "root/in");
  std::ofstream(base / "root/in/a.txt") << "a";
  // This file lies beside the zipped folder, not in it, so it can get into the archive only
  // through Zip_AddFile.
  std::ofstream(base / "root/extra.txt") << "extra";
  // The script keeps the zipFile handle beyond its callback on purpose, to try it once Zip_Update
  // has returned. The global outside holds a folder path until its own line: the right side reads
  // the path first, then the result of Zip_Update replaces it, so later lines can't use it as a
  // path.
  state.DoString(R"(
    local Z = Tovrin.XZipLib
    local zipPath = root .. "/a.zip"
    Z.Zip_Encode(root .. "/in", zipPath, false, nil, nil, nil)
    local kept
    changed = Z.Zip_Update(zipPath, Z.ZipFileOnUpdate(function(zipFile)
      kept = zipFile
      added = Z.Zip_AddFile(zipFile, root .. "/extra.txt", "more/extra.txt", true)
    end))
    late = Z.Zip_AddFile(kept, root .. "/extra.txt", "late.txt", true)
    outside = Z.Zip_Update(outside .. "/b.zip", nil)
    Z.Zip_Decode(zipPath, root .. "/out", nil, nil, nil, nil))");
  EXPECT_EQ(Global("changed"), "true");
  EXPECT_EQ(Global("added"), "true");
  EXPECT_EQ(Global("late"), "false");  // the change was committed: the archive is out of reach
  EXPECT_EQ(Global("outside"), "false");
  // Unpacking shows what the archive really holds, independent of the booleans returned: the entry
  // added in the callback is there under its folder, the late one is not.
  EXPECT_TRUE(fs::exists(base / "root/out/more/extra.txt"));
  EXPECT_FALSE(fs::exists(base / "root/out/late.txt"));
}

TEST_F(ScriptInterface, TheAudioConfigurationAndChannelTableHaveScriptForms) {
  // audioList belongs to the class and outlives this script, so the last line puts back the nil
  // that was read at the start. The length is read through Length, or with # if the value has no
  // such field.
  state.DoString(R"(
    local A = Tovrin.XAudioManager
    local c = A.GetAudioConfigure()
    rate = c.sampleRate
    A.SetAudioConfigure(c)
    before = tostring(A.audioList)
    A.audioList = {}
    after = A.audioList.Length or #A.audioList
    A.audioList = nil)");
  EXPECT_EQ(Global("rate"), "48000");
  EXPECT_EQ(Global("before"), "nil");
  EXPECT_EQ(Global("after"), "0");
}

}  // namespace

namespace {

TEST_F(ScriptInterface, ScriptsHoldTasksAndHandTheirHandlesBackToStartAndStopThem) {
  auto* launcher = engine::GameObject::Create("launcher")->AddComponent<ZelmoraLauncher>();
  auto* net = engine::GameObject::Create("net")->AddComponent<XNetworkManager>();
  script::Push(L, engine::Ref<ZelmoraLauncher>(launcher));
  lua_setglobal(L, "z");
  script::Push(L, engine::Ref<XNetworkManager>(net));
  lua_setglobal(L, "net");
  state.DoString(R"(
    local task = z:CoSetScreenResolution(640, 480, false)
    co = net:DoStartCoroutine(task)
    spent = tostring(net:DoStartCoroutine(task))  -- a task starts once
    stopped = net:DoStartCoroutine(z:CoSetScreenResolution(640, 480, false))
    net:DoStopCoroutine(stopped))");
  EXPECT_EQ(Global("spent"), "nil");
  // Three starts were asked for: the first runs, the repeat of the same task is refused with nil,
  // and the third is stopped at once. So one is left; a repeat that was accepted would make it
  // two.
  EXPECT_EQ(net->RunningCoroutineCount(), 1);  // the stopped one is gone
  // Tasks advance with the world's frames, and six short frames are enough for the remaining one
  // to finish and leave the count.
  world.StepFrames(6, 0.01);
  EXPECT_EQ(net->RunningCoroutineCount(), 0);
  // a finished task's handle changes nothing, and a new handle of it is nil
  EXPECT_EQ(Error("net:DoStopCoroutine(co) Tovrin.XNetworkManager.CoStopCoroutine(nil)"), "no error");
  EXPECT_NE(Error("net:DoStartCoroutine(5)"), "no error");
}

}  // namespace

namespace {

TEST_F(ScriptInterface, TheHeadImageCacheTablesReadAsKeysAndScriptsMayOnlyEmptyThem) {
  // The tables differ in what they take. The key list accepts new keys, the dictionary and the
  // loaders are given only nil or an empty table here, and filling headLocal_waitUpQueue is an
  // error. That last write sits in a pcall so that its message can be checked below.
  state.DoString(R"(
    local m = Tovrin.XLocalAssetManager.New()
    local cb = Tovrin.XOpRet.OpCallback(function() end)
    m.upEndCsFunc = cb
    same = tostring(m.upEndCsFunc ~= nil)
    m.upEndCsFunc = nil
    cleared = tostring(m.upEndCsFunc)
    m.headLocals_NullUrlKeyList = {"a", "b"}
    keys = #m.headLocals_NullUrlKeyList
    m.headLocals_NullUrlDic = nil
    m.headLocal_waitDownLoaders = {}
    queue = #m.headLocal_waitDownQueue
    ok, err = pcall(function() m.headLocal_waitUpQueue = {"x"} end))");
  EXPECT_EQ(Global("same"), "true");
  EXPECT_EQ(Global("cleared"), "nil");
  EXPECT_EQ(Global("keys"), "2");
  EXPECT_EQ(Global("queue"), "0");
  EXPECT_EQ(Global("ok"), "false");
  EXPECT_NE(Global("err").find("XLocalAssetManager.headLocal_waitUpQueue can only be emptied by scripts"),
            std::string::npos);
}

}  // namespace
