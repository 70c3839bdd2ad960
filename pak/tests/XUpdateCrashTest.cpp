// The block downloader under real faults: clients killed while they download, a file-size limit
// of the process while blocks are stored, and a content server over HTTP that answers ranges
// short or misplaced. After each, the update folder is consistent and the next run ends with the
// served bytes.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "net/XWebManager.h"
#include "net/tests/HttpServers.h"
#include "pak/tests/DownloadFixture.h"

using namespace updtest;

namespace {

class Crash : public Download {
 protected:
  // Runs `client` in a child process (the client's state as forked) until it returns or `stop`
  // answers true, when the child is killed; the child's exit status or signal.
  template <class Client, class Stop>
  int InChild(Client client, Stop stop, std::chrono::milliseconds limit = 20s) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      client();
      ::_exit(0);
    }
    children.insert(pid);
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (stop() || std::chrono::steady_clock::now() > end) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(1ms);
    }
    return status;
  }
  // A client's run: a new manager, its checks, a boot download to its end.
  void ClientRun() {
    Restart();
    int finals = 0;
    XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0,
                                       [&](int32_t r, const std::string&, float, const std::string&) {
                                         finals += r == 0 || r == -1;
                                       },
                                       false);
    for (int i = 0; i < 20000 && finals == 0; ++i) {
      Frames(1);
      std::this_thread::sleep_for(1ms);
    }
  }
  int Recorded() {
    XPakLocalIndexFile index(upd + "pakdex.smf");
    return index.ReadPakLocalIndexFile() ? index.GetLocalIndexHashTable().Count() : -1;
  }
  std::vector<std::string> Staged() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(upd))
      if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().string());
    return out;
  }
  // Every record of the local index names a block file with the served bytes of its record.
  void ExpectIndexNamesStoredBlocks() {
    XPakLocalIndexFile index(upd + "pakdex.smf");
    ASSERT_TRUE(index.ReadPakLocalIndexFile());
    XPakFile served(remote + "/pak.xmf", false);
    ASSERT_TRUE(served.LoadPakFileHeadIndex(false));
    auto& table = index.GetLocalIndexHashTable();
    for (int32_t k = 0; k < table.Count(); ++k) {
      auto l = table.GetValueAt(k);
      auto r = served.GetIndexHashTable().FindHashName(l->bundleName);
      ASSERT_TRUE(r) << l->bundleName;
      EXPECT_TRUE(l->IsSameBlock(*r)) << l->bundleName;
      EXPECT_EQ(ReadFile(updPak + l->bundleName), RangeOf(remote, *r)) << l->bundleName;
    }
  }
  void FullRunEndsWithTheServedBytes() {
    Restart();
    events.clear();
    XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
    ASSERT_TRUE(UntilFinal());
    EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
    for (int i = 0; i < 10; ++i) ExpectBlockFile("b0" + std::to_string(i) + ".jet");
    EXPECT_EQ(LocalCount(), 10);
    ExpectIndexNamesStoredBlocks();
  }

  std::set<pid_t> children;  // gone: their process ids name no living process now
};

TEST_F(Crash, KilledFiveTimesThenAFullRunLeavesNoStagedFile) {
  server.delay = 15ms;
  for (int kill = 0; kill < 5; ++kill) {
    const int before = Recorded();
    InChild([&] { ClientRun(); }, [&] { return Recorded() > before; });
    ExpectIndexNamesStoredBlocks();
  }
  EXPECT_EQ(PakVer(), "1.2.5");
  // What a kill leaves when it falls between staging and renaming, under the killed clients'
  // process ids; and a staged file of a client that still runs, which must stay.
  for (pid_t pid : children) {
    WriteFile(updPak + "b05.jet.tmp" + std::to_string(pid) + "_0", Bytes(100, 1));
    WriteFile(upd + "pakdex.smf.tmp" + std::to_string(pid) + "_a1B2c3", Bytes(10, 2));
    WriteFile(upd + "pakver.json.tmp" + std::to_string(pid) + "_Zz9yY8", Bytes(10, 3));
  }
  const pid_t alive = ::fork();
  ASSERT_GE(alive, 0);
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string living = updPak + "b06.jet.tmp" + std::to_string(alive) + "_0";
  WriteFile(living, Bytes(100, 4));

  server.delay = 0ms;
  FullRunEndsWithTheServedBytes();
  EXPECT_EQ(Staged(), std::vector<std::string>{living});
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "staged file of an ended run removed | "));
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
}

TEST_F(Crash, AFileSizeLimitWhileBlocksAreStoredLosesNothing) {
  // Thirty small blocks and two large ones; under the limit the large block files and the local
  // index past its tenth record cannot be written.
  fs::remove_all(remote);
  fs::remove_all(upd);
  rem = PakSpec();
  rem.major = 1, rem.build = 2, rem.revision = 6;
  rem.parts[0] = {B("a.jet", 3000, 1)};
  for (int i = 0; i < 30; ++i) rem.parts[0].push_back(B("c" + std::to_string(i) + ".jet", 200 + 7 * i, 100 + i));
  rem.parts[0].push_back(B("large0.jet", 2500, 200));
  rem.parts[0].push_back(B("large1.jet", 2600, 201));
  BuildRemote(rem);
  knownNames.clear();
  Know(rem);
  constexpr rlim_t kLimit = 2000;
  const int status = InChild(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Restart();
        int finals = 0;
        XUpdateManager::BootUpdateDownload(url, nullptr, 3, 12,
                                           [&](int32_t r, const std::string&, float, const std::string&) {
                                             finals += r == 0 || r == -1;
                                           },
                                           false);
        for (int i = 0; i < 20000 && finals == 0; ++i) {
          Frames(1);
          std::this_thread::sleep_for(1ms);
        }
      },
      [] { return false; });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // The limit was met: some blocks are stored, not all.
  const int stored = Recorded();
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, 32);
  ExpectIndexNamesStoredBlocks();
  EXPECT_EQ(PakVer(), "1.2.5");

  Restart();
  events.clear();
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
  for (const Bundle& b : rem.parts[0])
    if (b.name != "a.jet") ExpectBlockFile(b.name);
  EXPECT_EQ(LocalCount(), 32);
  ExpectIndexNamesStoredBlocks();
  EXPECT_TRUE(Staged().empty());
}

TEST_F(Crash, ShortAndMisplacedRangesOverHttpAreFetchedAgain) {
  // The web manager's own requests against the misbehaving server, which serves the remote pak.
  XUpdateFetch::SetAsyncRange(nullptr);
  XUpdateFetch::SetSyncRange(nullptr);
  ASSERT_TRUE(root->AddComponent<XWebManager>()->InitStart());
  httptest::FaultServer faults;
  faults.ServeFolder(remote);
  const std::string at = "bytes=" + std::to_string(Record("b03.jet")->blockOffset) + "-";
  std::atomic<int> asked{0};
  faults.SetFileFault([&](const httptest::FaultServer::Request& r) -> std::string {
    const auto range = r.headers.find("range");
    if (range == r.headers.end() || range->second.rfind(at, 0) != 0) return "";
    const int n = asked.fetch_add(1);
    return n == 0 ? "short" : n == 1 ? "badrange" : "";
  });
  url = faults.Url("/files/");
  engine::DestroyImmediate(manager);
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  for (bool version : {true, false}) {
    int32_t got = -999;
    auto cb = [&got](int32_t r, const std::string&, float) { got = r; };
    if (version)
      manager->BootUpdateCheckPakVersion(std::nullopt, url, nullptr, cb);
    else
      manager->BootUpdateCheckPakIndex(url, std::nullopt, nullptr, cb);
    ASSERT_TRUE(FramesUntil([&] { return got != -999; }));
    ASSERT_EQ(got, 0);
  }
  events.clear();
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
  EXPECT_GE(asked.load(), 3);
  EXPECT_TRUE(log.Contains("short body | "));
  EXPECT_TRUE(log.Contains("range answer does not match | asked " + at));
  for (int i = 0; i < 10; ++i) ExpectBlockFile("b0" + std::to_string(i) + ".jet");
  ExpectIndexNamesStoredBlocks();
}

}  // namespace
