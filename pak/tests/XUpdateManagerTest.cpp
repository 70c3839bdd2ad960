// The update manager: start-up against the update folder, the version and index checks, and the
// placement of remote records in the boot, silent and delete lists.

#include "pak/XUpdateInterface.h"
#include "pak/tests/UpdateTestUtil.h"

using namespace updtest;

namespace {

// The package most tests here start from: version 1.2.5 with three records, two in part 0 and one
// in part 1. Served unchanged as the remote pak, it makes the version check answer 101, and its
// record count is the 3 in the "PakIndex = 3" log line.
PakSpec AppSpec() {
  PakSpec s;
  s.major = 1, s.build = 2, s.revision = 5;
  s.parts[0] = {UpdateFixture::B("a.jet", 3000, 1), UpdateFixture::B("b.jet", 200, 2)};
  s.parts[1] = {UpdateFixture::B("c.jet", 5000, 3)};
  return s;
}

// Builds the package but leaves InitStart to each test, so a test can first put files in the
// update folder, remove the package's pak or change the resource mode, and then see how the start
// reacts.
class UpdateStart : public UpdateFixture {
 protected:
  void SetUp() override {
    UpdateFixture::SetUp();
    BuildApp(AppSpec());
  }
  std::string Text(const std::string& name) { return XFileUtil::FileReadText(upd + name); }
};

// With no "appver.json" the stored version reads as empty, which differs from 1.2.3, so a first
// run takes the same path as an app upgrade: clear, then write the files anew.
TEST_F(UpdateStart, FreshFolderCountsAsChangedAppVersionAndWritesItsFiles) {
  ASSERT_TRUE(manager->InitStart());
  EXPECT_TRUE(XUpdateManager::IsBootWithAppVerChange);
  EXPECT_TRUE(log.Contains("Clear LocalFolder When AppVer Changed"));
  EXPECT_TRUE(log.Contains("AppVer | App = 1.2.3 | Local =  | Local_New = 1.2.3"));
  EXPECT_NE(Text("appver.json").find("\"str\":\"1.2.3\""), std::string::npos);
  // "pakver.json" was missing: written from the package's pak.
  XPakVersion ver;
  ASSERT_TRUE(ver.ReadPakVersion(upd + "pakver.json"));
  EXPECT_EQ(ver.FormatVersion(), "1.2.5");
  EXPECT_TRUE(fs::exists(upd + "pakdex.smf"));
  EXPECT_TRUE(log.Contains("PakIndex = 3 | Local = 0"));
  // With nothing downloaded, the pak in use is the package's own: the same object, not a second
  // one loaded from the same path.
  EXPECT_EQ(XUpdateManager::WorkPakFile, XUpdateManager::AppPakFile);
  EXPECT_TRUE(fs::is_directory(updPak));
  EXPECT_TRUE(fs::is_directory(dir / "doc/settings"));
}

TEST_F(UpdateStart, ChangedAppVersionClearsTheUpdateFolder) {
  WriteFile(upd + "appver.json", Bytes{});
  XAppVersion old(upd + "appver.json");
  // One revision below the package's 1.2.3, so the start finds a difference although both versions
  // are readable.
  old.FillVersionByString("1.2.2");
  ASSERT_TRUE(old.WriteAppVersion());
  WriteFile(updPak + "x.jet", Bytes{1, 2, 3});
  // A file outside the block folder: the clearing must take the whole update folder, not just the
  // stored blocks.
  WriteFile(upd + "cache/tmp.bin", Bytes{1});
  ASSERT_TRUE(manager->InitStart());
  EXPECT_TRUE(XUpdateManager::IsBootWithAppVerChange);
  EXPECT_TRUE(log.Contains("AppVer | App = 1.2.3 | Local = 1.2.2 | Local_New = 1.2.3"));
  EXPECT_FALSE(fs::exists(updPak + "x.jet"));
  EXPECT_FALSE(fs::exists(upd + "cache/tmp.bin"));
}

// Two starts over one folder. The first writes valid files, the test then damages the two pak
// files but leaves "appver.json" alone, and the second start must repair each damaged file by
// itself without falling back to the full clearing that a version change causes.
TEST_F(UpdateStart, SameAppVersionKeepsBlocksAndReplacesUnreadableFiles) {
  ASSERT_TRUE(manager->InitStart());  // first run writes the files
  WriteFile(updPak + "x.jet", Bytes{1, 2, 3});
  WriteFile(upd + "pakver.json", Bytes{'{', 'x'});
  WriteFile(upd + "pakdex.smf", Bytes{'n', 'o', 'p', 'e'});
  engine::DestroyImmediate(manager);
  // The first start logged its own AppVer line and its clearing, so the log is emptied to let the
  // checks below see the second start only.
  log.Clear();
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  EXPECT_FALSE(XUpdateManager::IsBootWithAppVerChange);
  EXPECT_TRUE(log.Contains("AppVer | App = 1.2.3 | Local = 1.2.3"));
  // The Local_New part is logged only when the stored version is replaced; an equal version must
  // end the line after Local.
  EXPECT_FALSE(log.Contains("Local = 1.2.3 | Local_New"));
  EXPECT_TRUE(fs::exists(updPak + "x.jet"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "local pak ver load err"));
  XPakVersion ver;
  EXPECT_TRUE(ver.ReadPakVersion(upd + "pakver.json"));
  // The bad index became a new empty one.
  XPakLocalIndexFile index(upd + "pakdex.smf");
  EXPECT_TRUE(index.ReadPakLocalIndexFile());
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 0);
}

// A package that cannot be read is the one fault here that stops the start. InitStart answers
// false and the reason is kept for GetManagerLastError.
TEST_F(UpdateStart, MissingAppPakFailsWithItsLastError) {
  fs::remove_all(appPak);
  EXPECT_FALSE(manager->InitStart());
  EXPECT_EQ(manager->GetManagerLastError(), "App PakFile load err | main head index");
}

// In Res mode the start succeeds but leaves the update folder without its files, and both checks
// return without a request and without calling back. A caller that waits for the callback in this
// mode would wait forever.
TEST_F(UpdateStart, OutsideThePakModeNothingIsReadAndChecksAreSilent) {
  XEngineVarient::SetResMode(XResMode::Res);
  std::vector<int> histories;
  // The start resets the histories even in this mode: one call for each of the kinds 0, 1 and 2,
  // in that order, with reset set and no name.
  XUpdateManager::SetHistoryHook([&](XUpdateHistory k, const std::optional<std::string>& name, bool reset) {
    EXPECT_FALSE(name);
    EXPECT_TRUE(reset);
    histories.push_back(static_cast<int>(k));
  });
  ASSERT_TRUE(manager->InitStart());
  // The hook refers to this test's local vector, so it must be gone before the test returns.
  XUpdateManager::SetHistoryHook(nullptr);
  EXPECT_EQ(histories, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(fs::exists(upd + "appver.json"));
  EXPECT_FALSE(fs::exists(upd + "pakdex.smf"));
  BuildRemote(AppSpec());
  bool called = false;
  manager->BootUpdateCheckPakVersion(std::nullopt, url, nullptr, [&](int32_t, const std::string&, float) { called = true; });
  manager->BootUpdateCheckPakIndex(url, std::nullopt, nullptr, [&](int32_t, const std::string&, float) { called = true; });
  // Delivers whatever might be waiting, so that an unset flag below means no answer was due, not
  // that one was still pending.
  server.Flush();
  EXPECT_FALSE(called);
  EXPECT_EQ(server.asyncRequests.load(), 0);
}

TEST_F(UpdateStart, WebBuildAsksThePlatformForItsContentAddress) {
  XEngineVarient::SetResMode(XResMode::ResWebGL);
  ASSERT_TRUE(manager->InitStart());
  struct Case {
    int32_t webRet;
    std::string reply;
    int32_t ret;
    std::string logText;
  };
  // Success needs all of these at once: a request result of 0, a reply that is a JSON object, a
  // qv_ret that is the number 0, and a cdn entry. The last case has a cdn but its qv_ret is the
  // string "0", which is refused and logged with its quotes.
  const Case cases[] = {
      {0, R"({"qv_ret":0,"cdn":"https://cdn.test/x/"})", 0, "PfCdn | https://cdn.test/x/"},
      {-1, "down", -1, "request error | -1 | down | https://"},
      {0, "[1]", -1, "result decode error | 0 | [1] | https://"},
      {0, R"({"qv_ret":3,"qv_msg":"closed"})", -1, "result ret error | 3 | closed"},
      {0, R"({"qv_ret":0})", -1, "result ret error | 0 | "},
      {0, R"({"qv_ret":"0","cdn":"x"})", -1, "result ret error | \"0\" | "},
  };
  std::string asked;
  for (const Case& c : cases) {
    XUpdateManager::SetPlatformGet([&](const std::string& u, std::function<void(int32_t, const std::string&)> cb) {
      asked = u;
      // The answer comes inside the request call, so InitLoad has already reported when it returns
      // and no frames need to run before the result is read.
      cb(c.webRet, c.reply);
    });
    int32_t got = -99;
    manager->InitLoad([&](int ret) { got = ret; });
    EXPECT_EQ(got, c.ret) << c.reply;
    EXPECT_TRUE(log.Contains(c.logText)) << c.logText;
  }
  XUpdateManager::SetPlatformGet(nullptr);
  // Still the address of the first case: the five failures after it, one of which carried a cdn of
  // its own, left the stored address alone.
  EXPECT_EQ(XEngineVarient::webglPfCdn, "https://cdn.test/x/");
  EXPECT_EQ(asked.rfind("https://", 0), 0u);
  EXPECT_NE(asked.find("?op=101&os="), std::string::npos);
  EXPECT_NE(asked.find("&pf=&a1=1&a3=2&a4=3&p1=0&p3=0&p4=0"), std::string::npos);
}

// ---- Version check ----

class VersionCheck : public UpdateStart {
 protected:
  void SetUp() override {
    UpdateStart::SetUp();
    ASSERT_TRUE(manager->InitStart());  // local pak version 1.2.5 from the app pak
  }
};

// All cases run against one manager whose local version stays 1.2.5, since a version check by
// itself does not rewrite the version file. For example, 1.2.6 answers 0 in the second case, and
// 1.2.5 still counts as equal in the fourth.
TEST_F(VersionCheck, ResultsByVersionOsAndForcedNames) {
  struct Case {
    int major, build, revision;
    std::optional<std::string> os;
    bool force;
    int32_t ret;
    std::string text;
  };
  // An equal version gives 101, or 201 when names are forced; a different one gives 0 whether it
  // is higher or lower. No os, or an empty one, skips the platform test. That test comes before
  // the version compare, so "ios" with an equal version gives -1 and not 101. It is no prefix
  // match either: "an" and "anx" are both refused.
  const Case cases[] = {
      {1, 2, 5, std::nullopt, false, 101, "1.2.5"},
      {1, 2, 6, std::nullopt, false, 0, "1.2.6"},
      {1, 2, 4, "", false, 0, "1.2.4"},
      {1, 2, 5, std::nullopt, true, 201, "1.2.5"},
      {1, 2, 6, "android", false, 0, "1.2.6"},
      {1, 2, 5, "ios", false, -1, "remote pak file wrong osLogo | local=ios | remote=ando"},
      {1, 2, 5, "anx", false, -1, "remote pak file wrong osLogo | local=anx | remote=ando"},
      {1, 2, 5, "an", false, -1, "remote pak file wrong osLogo | local=an | remote=ando"},
  };
  for (const Case& c : cases) {
    PakSpec spec = AppSpec();
    spec.major = c.major, spec.build = c.build, spec.revision = c.revision;
    fs::remove_all(remote);
    BuildRemote(spec);
    // The forced names are static in the manager and would otherwise carry over from one case to
    // the next.
    XUpdateManager::ClearBootUpdateForceBundleName();
    if (c.force) XUpdateManager::AddBootUpdateForceBundleName("a.jet");
    auto r = RunVersionCheck(c.os);
    EXPECT_EQ(r.ret, c.ret) << c.text;
    EXPECT_EQ(r.text, c.text);
  }
  EXPECT_TRUE(log.Contains("FullVersion | ver=1.2.5"));
  EXPECT_TRUE(log.Contains("LowVersion | local=1.2.5 remote=1.2.6"));
  EXPECT_TRUE(log.Contains("HighVersion | local=1.2.5 remote=1.2.4"));
}

TEST_F(VersionCheck, FailedOrDamagedHeadAndASecondCheckInFlight) {
  auto r = RunVersionCheck();  // nothing served
  EXPECT_EQ(r.ret, -1);
  EXPECT_EQ(r.text, "The remote server returned an error: (404) NotFound.");
  // Now the request succeeds but its bytes are no pak head, so the failure comes from reading the
  // answer and not from the server.
  WriteFile(remote + "/pak.xmf", Bytes(108, 'x'));
  r = RunVersionCheck();
  EXPECT_EQ(r.ret, -1);
  EXPECT_EQ(r.text, "remote pak file head read failed | ");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "remote pak file head read failed | http://files/pak.xmf"));

  fs::remove_all(remote);
  BuildRemote(AppSpec());
  CheckResult first, second;
  // Answers wait in the server until Flush, which keeps this check in flight while the second one
  // is started.
  manager->BootUpdateCheckPakVersion(std::nullopt, url, nullptr,
                                     [&](int32_t ret, const std::string& t, float) { first = {ret, t}; });
  manager->BootUpdateCheckPakIndex(url, std::nullopt, nullptr,
                                   [&](int32_t ret, const std::string& t, float) { second = {ret, t}; });
  EXPECT_EQ(second.ret, -1);  // refused at once, never interleaved
  // The refused check sent no request of its own, and the first one goes on to its normal result.
  EXPECT_EQ(server.Pending(), 1u);
  server.Flush();
  EXPECT_EQ(first.ret, 101);
}

// Two lifetimes are covered: an answer that finds no manager, and one that finds a newer manager
// with a check of its own in flight. The in-flight state and the remote head are static, so a late
// answer could reach both unless it is tied to the manager that asked.
TEST_F(VersionCheck, AnswerArrivingAfterTheManagerWentIsDropped) {
  BuildRemote(AppSpec());
  bool called = false;
  manager->BootUpdateCheckPakVersion(std::nullopt, url, nullptr, [&](int32_t, const std::string&, float) { called = true; });
  engine::DestroyImmediate(manager);
  server.Flush();
  EXPECT_FALSE(called);
  // Destroying the manager has to end its check too; a flag left set would make the next manager
  // refuse its first check.
  EXPECT_FALSE(XUpdateManager::IsCheckInFlight());

  // A late answer of a gone manager reaches a new one: it neither ends the new check nor
  // installs its head.
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  manager->BootUpdateCheckPakVersion(std::nullopt, url, nullptr, [&](int32_t, const std::string&, float) { called = true; });
  engine::DestroyImmediate(manager);
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  CheckResult fresh;
  manager->BootUpdateCheckPakVersion(std::nullopt, url, nullptr,
                                     [&](int32_t ret, const std::string& t, float) { fresh = {ret, t}; });
  // Taken after the new check has started, so a different pointer later can only come from an
  // answer. It must stay the same through the stale answer and change with the manager's own.
  const auto head = XUpdateManager::RemotePakFile;
  server.Flush(1);  // the gone manager's answer
  EXPECT_FALSE(called);
  EXPECT_TRUE(XUpdateManager::IsCheckInFlight());
  EXPECT_EQ(XUpdateManager::RemotePakFile, head);
  // Still the value from before any answer, so the stale one did not reach the new check's
  // callback.
  EXPECT_EQ(fresh.ret, -999);
  server.Flush();
  EXPECT_EQ(fresh.ret, 101);
  EXPECT_NE(XUpdateManager::RemotePakFile, head);
}

// ---- Index check and analysis ----

class Analysis : public UpdateFixture {
 protected:
  // Package: a, b in part 0, c in part 1, s in part 2 (not in the package). Downloaded: d (same as
  // remote), e (older than remote), g (no longer in the remote pak).
  void SetUp() override {
    UpdateFixture::SetUp();
    PakSpec app;
    app.major = 1, app.build = 2, app.revision = 5;
    app.parts[0] = {B("a.jet", 3000, 1), B("b.jet", 200, 2)};
    app.parts[1] = {B("c.jet", 5000, 3)};
    app.parts[2] = {B("s.jet", 700, 4)};
    BuildApp(app);
    // The package's index still lists s in part 2, but the part's file is gone. So s has to be
    // fetched although its record equals the remote one.
    fs::remove(appPak + "pak_2.xmf");
    ASSERT_TRUE(manager->InitStart());
    // The asset side opens the package's part files that exist.
    ASSERT_TRUE(XUpdateManager::WorkPakFile->LoadPakExtraHeadIndex());
    PakSpec rem;
    rem.major = 1, rem.build = 2, rem.revision = 6;
    // Against the package, a is the same, b differs in size and content, and f is new. In part 1,
    // c keeps its size of 5000 and differs only in content, so a compare by length alone would
    // miss it.
    rem.parts[0] = {B("a.jet", 3000, 1), B("b.jet", 201, 20), B("f.jet", 400, 21)};
    rem.parts[1] = {B("c.jet", 5000, 30), B("n1.jet", 160, 31)};
    rem.parts[2] = {B("s.jet", 700, 4), B("d.jet", 800, 5), B("e.jet", 900, 60), B("n2.jet", 190, 61)};
    BuildRemote(rem);
    Know(rem);
    // g is not in the remote spec, so Know does not cover it.
    knownNames.push_back("g.jet");
    // Local downloads recorded as if fetched earlier.
    auto& local = *XUpdateManager::LocalPakIndexFile;
    XPakFile r(remote + "/pak.xmf", false);
    ASSERT_TRUE(r.LoadPakFileHeadIndex(false));
    auto d = r.GetIndexHashTable().FindHashName("d.jet");
    XPakIndex e = *r.GetIndexHashTable().FindHashName("e.jet");
    // One flipped bit in the MD5 makes this copy an older e; its name and length still match the
    // served record.
    e.blockMd5Bytes[0] ^= 1;
    XPakIndex g;
    // Only the name is set, because a record missing from the remote pak is found by name and has
    // nothing to be compared with.
    g.SetHashName("g.jet");
    ASSERT_TRUE(local.AppendLocalPakIndexFile(*d, "d.jet"));
    ASSERT_TRUE(local.AppendLocalPakIndexFile(e, "e.jet"));
    ASSERT_TRUE(local.AppendLocalPakIndexFile(g, "g.jet"));
    // One byte each is enough: d counts as downloaded although its block is far longer, because
    // the analysis goes by the index records and does not read the block files.
    for (const char* n : {"d.jet", "e.jet", "g.jet"}) WriteFile(updPak + n, Bytes{1});
    // The remote 1.2.6 differs from the local 1.2.5, hence 0. This check also leaves behind the
    // remote head that every index check needs.
    ASSERT_EQ(RunVersionCheck().ret, 0);
  }
};

TEST_F(Analysis, PlacesEachRecordByWhereItsBlockIsAndDropsBlocksNoLongerListed) {
  XUpdateManager::AddBootUpdateForceBundleName("a.jet");
  XUpdateManager::AddBootUpdateForceBundleName("f.jet");
  XUpdateManager::AddBootUpdateForceBundleName("zz.jet");  // not in the remote pak: ignored
  auto r = RunIndexCheck();
  ASSERT_EQ(r.ret, 0) << r.text;
  // b changed in the package's part 0, c in part 1, e changed locally (part 2 but local wins),
  // f and n1 new in parts 0 and 1; then the forced names, f a second time.
  EXPECT_EQ(Names(XUpdateManager::BootUpdateBundleList),
            (std::vector<std::string>{"b.jet", "f.jet", "c.jet", "n1.jet", "e.jet", "a.jet", "f.jet"}));
  // s is in a part file the package lacks, n2 new in part 2; d matches its download.
  EXPECT_EQ(Names(XUpdateManager::SilentUpdateBundleList), (std::vector<std::string>{"s.jet", "n2.jet"}));
  // Summed over the list as it stands, so f, which is listed twice, counts twice in the total as
  // well.
  int64_t boot = 0;
  for (auto& p : XUpdateManager::BootUpdateBundleList->Snapshot()) boot += p->blockLength;
  EXPECT_EQ(XUpdateManager::BootUpdateTotalSize, boot);
  EXPECT_EQ(r.text, std::to_string(boot));
  // force=3 counts the names asked for, including zz.jet, which added nothing; boot=7 is five
  // placed records and two forced ones.
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "AnalysePakFileIndex | boot=7 | silent=2 | del=1 | force=3"));
  EXPECT_EQ(XUpdateManager::GetBootUpdateDelBundleNames(), std::vector<std::string>{"g.jet"});
  // g's block file and record went with the index check.
  EXPECT_FALSE(fs::exists(updPak + "g.jet"));
  EXPECT_TRUE(fs::exists(updPak + "d.jet"));
  XPakLocalIndexFile reread(upd + "pakdex.smf");
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  // Three downloads were recorded in SetUp and only g is dropped. e keeps its outdated record
  // until its new block arrives.
  EXPECT_EQ(reread.GetLocalIndexHashTable().Count(), 2);
  // Lists still to fetch: the version file keeps the old version.
  XPakVersion ver;
  ASSERT_TRUE(ver.ReadPakVersion(upd + "pakver.json"));
  EXPECT_EQ(ver.FormatVersion(), "1.2.5");
}

// An index check may delete downloaded blocks, so it must have a head that this manager read and
// accepted. Without one it answers -1 and leaves the version file, the local index and the block
// files as they were.
TEST_F(Analysis, AnIndexCheckWithoutAHeadOfThisRunChangesNothing) {
  const Bytes pakVer = ReadFile(upd + "pakver.json");
  const Bytes pakDex = ReadFile(upd + "pakdex.smf");
  auto untouched = [&] {
    EXPECT_EQ(ReadFile(upd + "pakver.json"), pakVer);
    EXPECT_EQ(ReadFile(upd + "pakdex.smf"), pakDex);
    for (const char* n : {"d.jet", "e.jet", "g.jet"}) EXPECT_TRUE(fs::exists(updPak + n)) << n;
  };
  // The first call of a run.
  engine::DestroyImmediate(manager);
  // SetUp's successful version check belonged to the manager just destroyed; its head must not
  // serve the new one.
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  auto r = RunIndexCheck();
  EXPECT_EQ(r.ret, -1);
  EXPECT_EQ(r.text, "no remote head");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no remote head"));
  untouched();
  // After a version check that failed before it read a head, or whose head is another platform's.
  const std::string served = remote + "/pak.xmf";
  fs::rename(served, remote + "/gone.xmf");
  EXPECT_EQ(RunVersionCheck().ret, -1);
  EXPECT_EQ(RunIndexCheck().ret, -1);
  untouched();
  fs::rename(remote + "/gone.xmf", served);
  // This head is well formed and readable, but it was refused for its platform, so it must not be
  // left for the index check to use.
  EXPECT_EQ(RunVersionCheck(std::string("ios")).ret, -1);
  EXPECT_EQ(RunIndexCheck().ret, -1);
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 0);
  untouched();
  // A version check that passes lets the index check plan.
  EXPECT_EQ(RunVersionCheck(std::string("android")).ret, 0);
  EXPECT_EQ(RunIndexCheck().ret, 0);
}

// By the usual rule d, e and g would all be dropped, since none of them is listed. An index with
// no records at all is the exception: it deletes nothing, so a pak served empty does not cost the
// user every download.
TEST_F(Analysis, AnEmptyRemoteIndexDropsNoDownloadedBlock) {
  fs::remove_all(remote);
  PakSpec empty;
  empty.major = 1, empty.build = 2, empty.revision = 7;
  BuildRemote(empty);
  ASSERT_EQ(RunVersionCheck().ret, 0);
  ASSERT_EQ(RunIndexCheck().ret, 0);
  EXPECT_EQ(XUpdateManager::GetBootUpdateDelBundlesCount(), 0);
  for (const char* n : {"d.jet", "e.jet", "g.jet"}) EXPECT_TRUE(fs::exists(updPak + n)) << n;
  XPakLocalIndexFile reread(upd + "pakdex.smf");
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  EXPECT_EQ(reread.GetLocalIndexHashTable().Count(), 3);
}

TEST_F(Analysis, UpdateTagPutsBootRecordsInTheSilentListToo) {
  ASSERT_EQ(RunIndexCheck(std::string("test")).ret, 0);
  // The five boot records b, f, c, n1 and e, followed by the silent s and n2.
  EXPECT_EQ(XUpdateManager::GetSilentUpdateLength(), 5 + 2);
  int64_t sum = 0;
  for (auto& p : XUpdateManager::SilentUpdateBundleList->Snapshot()) sum += p->blockLength;
  EXPECT_EQ(XUpdateManager::GetSilentUpdateTotalSize(), sum);
  EXPECT_GT(sum, XUpdateManager::BootUpdateTotalSize);
}

TEST_F(Analysis, NothingToFetchRewritesTheVersionFile) {
  // The remote pak is the package's own: nothing differs.
  fs::remove_all(remote);
  PakSpec same;
  same.major = 1, same.build = 3, same.revision = 0;
  same.parts[0] = {B("a.jet", 3000, 1), B("b.jet", 200, 2)};
  same.parts[1] = {B("c.jet", 5000, 3)};
  // Same size and content as the d that SetUp recorded as downloaded. With a, b and c equal to the
  // package's, no record is left to fetch.
  same.parts[2] = {B("d.jet", 800, 5)};
  BuildRemote(same);
  // d's local record must match the new remote record: rebuild it.
  ASSERT_EQ(RunVersionCheck().ret, 0);
  auto r = RunIndexCheck();
  ASSERT_EQ(r.ret, 0);
  EXPECT_EQ(r.text, "0");
  XPakVersion ver;
  ASSERT_TRUE(ver.ReadPakVersion(upd + "pakver.json"));
  EXPECT_EQ(ver.FormatVersion(), "1.3.0");
  // The served head's build time, not an empty text.
  XPakFile served(remote + "/pak.xmf", false);
  ASSERT_TRUE(served.LoadLocalPakFileHead());
  EXPECT_FALSE(served.GetBuildTime().empty());
  EXPECT_EQ(ver.GetBuildTime(), served.GetBuildTime());
  // The rewritten version file now holds 1.3.0, so the same remote pak counts as up to date.
  EXPECT_EQ(RunVersionCheck().ret, 101);
}

TEST_F(Analysis, RemoteSizesAreCheckedBeforeAnyRequest) {
  const int before = server.asyncRequests.load();
  // Changed in the head already in memory, as if the server had sent it. The size must be refused
  // before a request or a buffer is made from it, which the unchanged request count shows.
  XUpdateManager::RemotePakFile->indexCount = 2'000'000;  // 88 MB of index, past the cap
  auto r = RunIndexCheck();
  EXPECT_EQ(r.ret, -1);
  EXPECT_EQ(server.asyncRequests.load(), before);
  XUpdateManager::RemotePakFile->indexCount = -1;
  EXPECT_EQ(RunIndexCheck().ret, -1);
  EXPECT_EQ(server.asyncRequests.load(), before);

  // A record with an impossible length refuses the whole index and leaves the lists alone.
  ASSERT_EQ(RunVersionCheck().ret, 0);
  ASSERT_EQ(RunIndexCheck().ret, 0);
  const int32_t boot = XUpdateManager::BootUpdateBundleList->Count();
  Bytes main = ReadFile(remote + "/pak.xmf");
  const int64_t at = XUpdateManager::RemotePakFile->indexOffset + 24;  // first record's blockLength
  // As a little-endian 32-bit value these bytes are 0x80000000, which is -2147483648: a negative
  // length.
  main[at] = 0, main[at + 1] = 0, main[at + 2] = 0, main[at + 3] = 0x80;
  WriteFile(remote + "/pak.xmf", main);
  r = RunIndexCheck();
  EXPECT_EQ(r.ret, -1);
  EXPECT_NE(r.text.find("remote pak index refused"), std::string::npos);
  // The refusal comes before the old lists are cleared, so a plan already made survives a damaged
  // index.
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), boot);
}

// a.jet is the same in the package and is in no list, so it is refused. A name that is accepted is
// not checked for repeats: n2.jet added twice stands twice in the priority list.
TEST_F(Analysis, PriorityNamesMustBeInTheSilentList) {
  ASSERT_EQ(RunIndexCheck().ret, 0);
  XUpdateManager::SilentUpdatePriorityAdd("a.jet");
  EXPECT_TRUE(log.Contains("bundle not in silent update list | a.jet"));
  XUpdateManager::SilentUpdatePriorityAdd("n2.jet");
  XUpdateManager::SilentUpdatePriorityAdd("n2.jet");
  EXPECT_TRUE(log.Contains("silent update priority up | n2.jet"));
  EXPECT_EQ(XUpdateManager::SilentUpdatePriorityBundleList->Snapshot(), (std::vector<std::string>{"n2.jet", "n2.jet"}));
}

// These runs report through the log only, so the log is all there is to check.
TEST_F(Analysis, DiagnosticRunsCompareTwoPaksAndStopAtAnotherTargetVersion) {
  manager->TestComparePak(appPak + "pak.xmf", remote + "/pak.xmf");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "BootUpdate | e.jet"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "BootUpdate | b.jet"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "SilentUpdate | n2.jet"));
  manager->TestComparePak(appPak + "none.xmf", remote + "/pak.xmf");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "PakFile load err | main head index | " + appPak + "none.xmf"));

  // The served pak is 1.2.6, not the 9.9.9 asked for, so the run ends after its first step without
  // analysing the index.
  manager->TestSilentUpdate("T", url + "pak.xmf", "9.9.9", false);
  server.Flush();
  for (const char* line : {"T step 1 = analyse pak ver", "remoteTargetPakVer not same with remotePakVer",
                           "no need update", "T end"})
    EXPECT_TRUE(log.Contains(line)) << line;
}

// No fixture and so no manager: each entry has to return quietly, and those with a result answer
// false.
TEST(UpdateInterface, WithoutAManagerEntriesDoNothing) {
  EXPECT_FALSE(XUpdateInterface::IsLocalPakFilesSameWithApp());
  XUpdateInterface::BootUpdateDownload("http://x/", nullptr);
  XUpdateInterface::UpdateDownPauseSwitch();
  EXPECT_FALSE(XUpdateInterface::DoUnzipApkAssets("a.zip", "assets", "out", nullptr));
}

// Three blocks of 2147483647 bytes make 6442450941, which a 32-bit total cannot hold.
TEST(UpdateTotals, SilentTotalIsKeptWhole) {
  // No manager runs here to create the static list, so the test makes its own and releases it at
  // the end to keep the three made-up records from later tests.
  XUpdateManager::SilentUpdateBundleList = std::make_shared<XUpdateIndexList>();
  XUpdateManager::SilentUpdateTotalSize = 0;
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_shared<XPakIndex>();
    r->blockLength = INT32_MAX;
    XUpdateManager::SilentUpdateInsertBundle(r);
  }
  EXPECT_EQ(XUpdateManager::GetSilentUpdateTotalSize(), 3ll * INT32_MAX);
  XUpdateManager::SilentUpdateBundleList.reset();
}

}  // namespace
