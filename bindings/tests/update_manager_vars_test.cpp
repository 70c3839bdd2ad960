// The update manager's class-wide variables, InitLoad and the checks' callback type as the
// scripts see them: the kinds they are offered as, writes reaching the manager, refused writes
// leaving it alone, and list copies that stay apart from the lists the download threads share.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bindings/PakUpdateWraps.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/XEngineVarient.h"
#include "engine/GameObject.h"
#include "pak/XUpdateManager.h"

namespace {

using M = XUpdateManager;
using wrapstest::Words;

std::shared_ptr<XPakIndex> Record(int32_t length) {
  auto r = std::make_shared<XPakIndex>();
  r->blockLength = length;
  return r;
}

struct UpdateManagerVars : wrapstest::ScriptWrapsFixture {
  UpdateManagerVars() : ScriptWrapsFixture("updmgrvars") {
    XEngineVarient::SetResMode(XResMode::Res);
    root = engine::GameObject::Create("Zelmora");
    manager = root->AddComponent<XUpdateManager>();
    // Outside the Pak mode the start creates every list and object and opens nothing.
    EXPECT_TRUE(manager->InitStart());
    state.DoString("M = Tovrin.XUpdateManager mgr = M.Instance");
  }
  ~UpdateManagerVars() override { engine::DestroyImmediate(root); }

  engine::GameObject* root = nullptr;
  XUpdateManager* manager = nullptr;
};

TEST_F(UpdateManagerVars, EveryListedStaticIsOfferedWithItsKind) {
  std::map<std::string, std::string> expected;
  for (const std::string& name :
       Words("InitLoad InitStart SwitchWorkPakFile IsLocalPakFilesSameWithApp DeleteLocalPakFile "
             "BootUpdateDownload "
             "SilentUpdateDownload UpdateDownPauseSwitch UpdateDownPause TestComparePak "
             "RequestPlatformUrlGetInfo "
             "BootUpdateCheckPakVersion BootUpdateCheckPakIndex ClearLocalUpdateDir IsValidResModeToUpdate "
             "ClearBootUpdateForceBundleName AddBootUpdateForceBundleName GetBootUpdateDelBundlesCount "
             "GetBootUpdateDelBundleNames GetSilentUpdateLength GetSilentUpdateTotalSize "
             "SilentUpdatePriorityAdd "
             "UpdateCallback"))
    expected[name] = "f";
  for (const std::string& name : Words("EmptyStringArray AppVersion AppPakFile LocalPakFile LocalAppVersion "
                                       "LocalPakVersion LocalPakIndexFile "
                                       "RemotePakFile WorkPakFile BootUpdateForceBundleList "
                                       "SilentUpdatePriorityBundleList BootUpdateDelBundles "
                                       "BootUpdateTotalSize BootUpdateBundleList SilentUpdateTotalSize "
                                       "SilentUpdateBundleList UpdateDownloader "
                                       "UpdateLoadingList IsBootWithAppVerChange"))
    expected[name] = "srw";
  expected["Instance"] = "sr";
  EXPECT_EQ(Offered("XUpdateManager"), expected);
  // The registry's constructor stands in the same table, and the init-done type in its module.
  EXPECT_EQ(
      Error(
          "assert(tostring(M.UpdateCallback(print)) == 'Tovrin.XUpdateManager.UpdateCallback') "
          "assert(tostring(Tovrin.XUManager.ManagerInitDone(print)) == 'Tovrin.XUManager.ManagerInitDone')"),
      "no error");
}

// The version records and the paks are the manager's own objects: a field written through the
// script's handle, or a pak assigned, is what the manager sees.
TEST_F(UpdateManagerVars, ObjectVariablesReferToTheManagersOwnObjects) {
  M::AppVersion.FillVersionByString("1.2.3");
  state.DoString(R"(
    appText = M.AppVersion:FormatVersion()
    M.AppVersion.major = 7
    M.LocalPakVersion.build = 9
    local v = Tovrin.XAppVersion.New()
    v:FillVersionByString("4.5.6")
    M.LocalAppVersion = v
    v.major = 8  -- the assignment copied the record in
    sameApp = M.AppPakFile == M.AppPakFile
    M.WorkPakFile = M.LocalPakFile
    M.RemotePakFile = nil
  )");
  EXPECT_EQ(Global("appText"), "1.2.3");
  EXPECT_EQ(M::AppVersion.major, 7);
  EXPECT_EQ(M::LocalPakVersion.build, 9);
  EXPECT_EQ(M::LocalAppVersion.FormatVersion(), "4.5.6");
  ASSERT_TRUE(M::LocalPakFile);
  EXPECT_EQ(M::WorkPakFile, M::LocalPakFile);
  EXPECT_EQ(M::RemotePakFile, nullptr);
  // A version record cannot be taken away.
  EXPECT_NE(Error("M.AppVersion = nil"), "no error");
}

TEST_F(UpdateManagerVars, ListsReadAsCopiesAndWritesReplaceTheirContents) {
  auto boot = M::BootUpdateBundleList;
  auto a = Record(10), b = Record(20);
  boot->PushBack(a);
  boot->PushBack(b);
  M::SilentUpdateBundleList->PushBack(Record(30));
  M::UpdateLoadingList->PushBack(a);
  state.DoString(R"(
    copy = M.BootUpdateBundleList
    lengths = copy.Length .. " " .. #M.SilentUpdateBundleList .. " " .. #M.UpdateLoadingList
  )");
  EXPECT_EQ(Global("lengths"), "2 1 1");
  boot->PushBack(Record(40));  // the copy does not follow the list
  EXPECT_EQ(Error("assert(copy.Length == 2)"), "no error");

  // Nil empties a list, a copy puts its records back; the list object stays the one the
  // download threads hold.
  state.DoString("M.BootUpdateBundleList = nil M.UpdateLoadingList = nil");
  EXPECT_EQ(M::BootUpdateBundleList, boot);
  EXPECT_EQ(boot->Count(), 0);
  EXPECT_EQ(M::UpdateLoadingList->Count(), 0);
  state.DoString("M.BootUpdateBundleList = copy");
  EXPECT_EQ(boot->Snapshot(), (std::vector<std::shared_ptr<XPakIndex>>{a, b}));
  // Records cannot be made up: anything but a record is refused and the list is left alone.
  EXPECT_NE(Error("M.SilentUpdateBundleList = {'a.jet'}"), "no error");
  EXPECT_EQ(M::SilentUpdateBundleList->Count(), 1);

  state.DoString(R"(
    M.BootUpdateForceBundleList = {"f1.jet", "", "f2.jet"}
    M.SilentUpdatePriorityBundleList = {"p.jet", "p.jet"}
    force = table.concat({M.BootUpdateForceBundleList[1], M.BootUpdateForceBundleList[2]}, " ")
    forceLength = M.BootUpdateForceBundleList.Length
  )");
  EXPECT_EQ(M::BootUpdateForceBundleList->Snapshot(), (std::vector<std::string>{"f1.jet", "f2.jet"}));
  EXPECT_EQ(M::SilentUpdatePriorityBundleList->Snapshot(), (std::vector<std::string>{"p.jet", "p.jet"}));
  EXPECT_EQ(Global("force"), "f1.jet f2.jet");
  EXPECT_EQ(Global("forceLength"), "2");

  // The delete list: copies of its records, missing ones left out on a write.
  auto del = std::make_shared<XPakLocalIndex>();
  del->bundleName = "gone.jet";
  M::BootUpdateDelBundles = {del};
  state.DoString("dels = M.BootUpdateDelBundles M.BootUpdateDelBundles = nil");
  EXPECT_TRUE(M::BootUpdateDelBundles.empty());
  state.DoString("dels[1] = nil M.BootUpdateDelBundles = dels");
  EXPECT_TRUE(M::BootUpdateDelBundles.empty());
  M::BootUpdateDelBundles = {del};
  state.DoString(
      "M.BootUpdateDelBundles = M.BootUpdateDelBundles names = M.GetBootUpdateDelBundleNames()[1]");
  EXPECT_EQ(Global("names"), "gone.jet");
}

TEST_F(UpdateManagerVars, ListsReadNilOnceTheManagerIsGone) {
  engine::DestroyImmediate(manager);
  state.DoString(R"(
    gone = tostring(M.BootUpdateBundleList) .. " " .. tostring(M.SilentUpdatePriorityBundleList) .. " " ..
           tostring(M.UpdateDownloader) .. " " .. tostring(M.Instance)
    M.SilentUpdateBundleList = nil          -- nothing to write into: no effect
    M.UpdateDownloader = nil                -- the value it already holds
  )");
  EXPECT_EQ(Global("gone"), "nil nil nil nil");
  EXPECT_EQ(M::SilentUpdateBundleList, nullptr);
}

// Writes that would leave the manager without its threads' objects, an empty answer that is not
// empty, and the read-only instance are refused, and nothing changes.
TEST_F(UpdateManagerVars, RefusedWritesLeaveTheManagerAlone) {
  auto index = M::LocalPakIndexFile;
  auto downloader = M::UpdateDownloader;
  ASSERT_TRUE(index && downloader);
  EXPECT_EQ(Error("assert(M.LocalPakIndexFile ~= nil and M.UpdateDownloader ~= nil)"), "no error");
  const std::pair<const char*, const char*> refused[] = {
      {"M.LocalPakIndexFile = nil", "is shared with the download threads and cannot be replaced"},
      {"M.UpdateDownloader = nil", "is shared with the download threads and cannot be replaced"},
      {"M.UpdateDownloader = M.UpdateDownloader", "expected"},  // an opaque value has no way back
      {"M.EmptyStringArray = {'x'}", "XUpdateManager.EmptyStringArray holds no names"},
      {"M.Instance = nil", "field or property Instance is read-only"},
  };
  for (const auto& [code, text] : refused) EXPECT_NE(Error(code).find(text), std::string::npos) << code;
  EXPECT_EQ(M::LocalPakIndexFile, index);
  EXPECT_EQ(M::UpdateDownloader, downloader);
  EXPECT_EQ(M::Instance(), manager);
  EXPECT_EQ(Error("M.EmptyStringArray = {} assert(M.EmptyStringArray.Length == 0)"), "no error");
}

// A pak comparison asked for before InitStart has made the lists does nothing (it would plan into
// lists that are not there); once they exist it runs, making the first pak the work pak.
TEST_F(UpdateManagerVars, PakComparisonWaitsForTheListsOfInitStart) {
  std::ofstream(base / "root/a.jet", std::ios::binary) << std::string(200, 'b');  // enciphered blocks need 128
  state.DoString(R"(
    local pak = Tovrin.XPakFile.New(root .. "/pak.xmf", false)
    pak.pakBlockCnt = 4
    assert(pak:BuildPakFile(true))
    assert(pak:LocalAppendPakBlock(0, root .. "/a.jet") ~= nil)
    pak:FlushPakFileHead()
    pak:DestroyPakFile()
    compare = function()
      local p = root .. "/pak.xmf"
      Tovrin.XUpdateInterface.TestComparePak("op", p, p)
      M.Instance:TestComparePak(p, p)
    end
  )");
  engine::DestroyImmediate(manager);
  manager = root->AddComponent<XUpdateManager>();
  state.DoString("compare()");
  EXPECT_EQ(M::WorkPakFile, nullptr);
  ASSERT_TRUE(manager->InitStart());
  state.DoString("compare()");
  ASSERT_NE(M::WorkPakFile, nullptr);
  EXPECT_EQ(M::WorkPakFile->GetPakFilePath(), (base / "root/pak.xmf").string());
}

// Outside the web build InitLoad reports 0 at once, to a script function or a made callback.
TEST_F(UpdateManagerVars, InitLoadReportsZeroOutsideTheWebBuild) {
  state.DoString(R"(
    got = ""
    mgr:InitLoad(function(ret) got = got .. ret .. " " end)
    mgr:InitLoad(Tovrin.XUManager.ManagerInitDone(function(self, ret) got = got .. self.tag .. ret end, {tag = "t"}))
    mgr:InitLoad(nil)
  )");
  EXPECT_EQ(Global("got"), "0 t0");
  EXPECT_NE(Error("mgr:InitLoad(Tovrin.XUpdateManager.UpdateCallback(print))"), "no error");
}

// A callback made from a script function runs the function when native code calls it; the checks
// take it as their native callback.
TEST_F(UpdateManagerVars, UpdateCallbackFromAScriptFunctionRunsWhenCalledNatively) {
  state.DoString(R"(
    got = ""
    cb = M.UpdateCallback(function(ret, result, progress) got = got .. ret .. "|" .. result .. "|" .. progress end)
    -- outside the Pak mode the checks make no request and call nothing
    mgr:BootUpdateCheckPakVersion("android", "http://127.0.0.1:1/", nil, cb)
    mgr:BootUpdateCheckPakIndex("http://127.0.0.1:1/", nil, nil, cb)
  )");
  EXPECT_EQ(Global("got"), "");
  script::Callback<bindings::UpdateDelegate::UpdateCallback> cb;
  {
    script::StackGuard guard(L);
    lua_getglobal(L, "cb");
    cb = script::Check<script::Callback<bindings::UpdateDelegate::UpdateCallback>>(L, -1);
  }
  ASSERT_TRUE(cb);
  (*cb)(101, "1.2.5", 0.5f);
  EXPECT_EQ(Global("got"), "101|1.2.5|0.5");
  // A callback of another type does not pass for one.
  EXPECT_NE(Error("mgr:BootUpdateCheckPakIndex('u', nil, nil, Tovrin.XUManager.ManagerInitDone(print))"),
            "no error");
}

// Scripts read the boot list while a thread takes from and puts back into it, as the download
// threads do: every read is a whole copy taken under the list's lock (a record is out of the
// list only while the thread holds it). While a download runs, the lists the threads work are
// not written from scripts.
TEST_F(UpdateManagerVars, ScriptReadsWhileAThreadWorksTheListAndWritesWaitForIdle) {
  auto boot = M::BootUpdateBundleList;
  for (int i = 0; i < 8; ++i) boot->PushBack(Record(i + 1));
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load())
      if (auto r = boot->TakeFirst()) boot->PushBack(r);
  });
  state.DoString(R"(
    bad = 0
    for i = 1, 300 do
      local n = M.BootUpdateBundleList.Length
      if n ~= 7 and n ~= 8 then bad = bad + 1 end
    end
  )");
  stop = true;
  worker.join();
  EXPECT_EQ(Global("bad"), "0");
  EXPECT_EQ(boot->Count(), 8);

  // A download set up (no threads started): the shared lists refuse writes and keep their records.
  M::UpdateDownloader->Prepare(XUpdateDownStatus::BootDown, "http://127.0.0.1:1/pak.xmf", nullptr, nullptr, 8,
                               36, 0, 1, false);
  for (const char* name : {"BootUpdateBundleList", "SilentUpdateBundleList", "UpdateLoadingList",
                           "SilentUpdatePriorityBundleList"}) {
    const std::string code = std::string("M.") + name + " = nil";
    EXPECT_NE(Error(code).find("cannot be written while a download runs"), std::string::npos) << name;
  }
  EXPECT_EQ(boot->Count(), 8);
  EXPECT_EQ(Error("assert(M.BootUpdateBundleList.Length == 8) M.BootUpdateForceBundleList = {'f.jet'}"),
            "no error");
  M::UpdateDownloader->ClearUpdateLoader();
  EXPECT_EQ(Error("M.BootUpdateBundleList = nil"), "no error");
  EXPECT_EQ(boot->Count(), 0);
}

}  // namespace
