// The block downloader: boot and silent downloads on worker threads, their event sequence, the
// local block store they fill, and their faults.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <set>
#include <system_error>

#include "pak/tests/DownloadFixture.h"

using namespace updtest;

namespace {

TEST_F(Download, BootThenSilentFillTheLocalStoreAndTheVersionFileWaitsForBoth) {
  ASSERT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 10);
  ASSERT_EQ(XUpdateManager::GetSilentUpdateLength(), 6);
  const int64_t bootBytes = XUpdateManager::BootUpdateTotalSize;
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  EXPECT_EQ(XUpdateManager::UpdateDownloader->ThreadCount(), 3);
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "update down not idle | BootDown"));
  ASSERT_TRUE(UntilFinal());
  ExpectSequence(bootBytes, 0);
  EXPECT_EQ(Written().size(), 10u);
  for (int i = 0; i < 10; ++i) ExpectBlockFile("b0" + std::to_string(i) + ".jet");
  EXPECT_TRUE(log.Contains("BootUpdate Finish"));
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 0);
  EXPECT_EQ(XUpdateManager::UpdateDownloader->GetStatus(), XUpdateDownStatus::Idle);
  EXPECT_EQ(LocalCount(), 10);
  // The silent blocks are still to come: the version file keeps the old version, so the next run
  // answers "lower version", not 101.
  EXPECT_EQ(PakVer(), "1.2.5");
  Restart();
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 0);
  EXPECT_EQ(XUpdateManager::GetSilentUpdateLength(), 6);

  events.clear();
  const int64_t silentBytes = XUpdateManager::GetSilentUpdateTotalSize();
  XUpdateManager::SilentUpdateDownload(url, nullptr, 0, 0, Recorder(), false);  // 0 threads: the default 5
  EXPECT_EQ(XUpdateManager::UpdateDownloader->DownBatchMax(), 5);
  log.Clear();
  XUpdateManager::SilentUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  EXPECT_FALSE(log.Contains("update down not idle"));
  ASSERT_TRUE(UntilFinal());
  ExpectSequence(silentBytes, 0);
  for (int i = 0; i < 6; ++i) ExpectBlockFile("s" + std::to_string(i) + ".jet");
  EXPECT_EQ(XUpdateManager::GetSilentUpdateLength(), 0);
  EXPECT_EQ(LocalCount(), 16);
  EXPECT_EQ(PakVer(), "1.2.6");
  EXPECT_EQ(RunVersionCheck().ret, 101);
}

TEST_F(Download, ThreadsThatCannotBeMadeEndTheDownloadOrLeaveItToTheOthers) {
  struct Case {
    const char* what;
    int failedStarts;  // the first starts that fail
    int32_t threads;
    int32_t finalRet;
    const char* finalText;
  };
  // No thread at all: nothing would ever report, so the start itself ends the download.
  const Case cases[] = {{"none made", 1000, 0, -1, "update down not finish | 0 / 10"},
                        {"one of three lost", 1, 2, 0, ""}};
  const int64_t bootBytes = XUpdateManager::BootUpdateTotalSize;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    log.Clear();
    int starts = 0;
    XUpdateDownloader::SetThreadStarter([&](std::function<void()> body) {
      if (starts++ < c.failedStarts)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(body));
    });
    XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
    XUpdateDownloader::SetThreadStarter(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CreateDownThread | "));
    EXPECT_EQ(XUpdateManager::UpdateDownloader->ThreadCount(), c.threads);
    ASSERT_TRUE(UntilFinal());
    ExpectSequence(bootBytes, c.finalRet);
    EXPECT_EQ(Events().back().result, c.finalText);
    EXPECT_EQ(XUpdateManager::UpdateDownloader->GetStatus(), XUpdateDownStatus::Idle);
  }
  // The failed start kept the list, so the second one wrote every block.
  EXPECT_EQ(LocalCount(), 10);
  for (int i = 0; i < 10; ++i) ExpectBlockFile("b0" + std::to_string(i) + ".jet");
}

TEST_F(Download, ABlockIsCountedOnlyOnceItsFileAndItsIndexRecordAreOnDisk) {
  std::mutex m;
  std::vector<std::string> counted, early;
  XUpdateManager::SetHistoryHook([&](XUpdateHistory, const std::optional<std::string>& name, bool reset) {
    if (reset || !name) return;
    XPakLocalIndexFile disk(upd + "pakdex.smf");
    const bool indexed = disk.ReadPakLocalIndexFile() && disk.IsLocalPakIndexExist(*name);
    auto r = Record(*name);
    const bool whole = r && ReadFile(updPak + *name) == RangeOf(remote, *r);
    std::lock_guard lock(m);
    counted.push_back(*name);
    if (!indexed || !whole) early.push_back(*name);
  });
  XUpdateManager::BootUpdateDownload(url, nullptr, 5, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  XUpdateManager::SetHistoryHook(nullptr);
  EXPECT_EQ(Events().back().ret, 0);
  EXPECT_EQ(counted.size(), 10u);
  EXPECT_TRUE(early.empty()) << early.front();
  for (const auto& entry : fs::directory_iterator(updPak))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(Download, AnIndexThatCannotBeWrittenCountsNoBlockAndLosesNone) {
  fs::remove(upd + "pakdex.smf");
  fs::create_directory(upd + "pakdex.smf");  // opened for writing, it fails
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 3, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, -1);
  EXPECT_EQ(Events().back().result, "update down error max = 3");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "block write failed | "));
  EXPECT_TRUE(Written().empty());
  // Every block went back to its list and none is listed as stored.
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_FALSE(XUpdateManager::LocalPakIndexFile->IsLocalPakIndexExist("b0" + std::to_string(i) + ".jet"));
  EXPECT_EQ(PakVer(), "1.2.5");
}

TEST_F(Download, EmptyListEndsAtOnceWithZero) {
  XUpdateManager::BootUpdateBundleList->Clear();
  XUpdateManager::BootUpdateTotalSize = 0;
  XUpdateManager::BootUpdateDownload(url, nullptr, 2, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  ExpectSequence(0, 0);
}

TEST_F(Download, PriorityNameIsFetchedNextAndPauseHoldsTheThreads) {
  XHttpBase::DownThreadFrameMs = 30;
  // The thread's body waits until the pause and the priority are in, however late the test gets
  // to them on a busy machine.
  std::promise<void> go;
  std::shared_future<void> gate = go.get_future().share();
  XUpdateDownloader::SetThreadStarter([gate](std::function<void()> body) {
    return std::thread([gate, body = std::move(body)] {
      gate.wait();
      body();
    });
  });
  // Blocks are stored by several writers, so the order they are reported in is not the order they
  // were fetched in: the server's first request says which came first.
  std::mutex m;
  std::vector<int64_t> offsets;
  server.SetFault([&](const std::string&, int64_t offset, int64_t, std::optional<Bytes> bytes) {
    std::lock_guard lock(m);
    offsets.push_back(offset);
    return bytes;
  });
  XUpdateManager::SilentUpdateDownload(url, nullptr, 1, 0, Recorder(), false);
  XUpdateDownloader::SetThreadStarter(nullptr);
  XUpdateManager::UpdateDownPause(true);
  XUpdateManager::SilentUpdatePriorityAdd("s4.jet");
  go.set_value();
  std::this_thread::sleep_for(120ms);
  Frames(2);
  EXPECT_EQ(server.syncRequests.load(), 0);  // held at the loop check
  XUpdateManager::UpdateDownPauseSwitch();   // resume
  ASSERT_TRUE(UntilFinal());
  {
    std::lock_guard lock(m);
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(offsets.front(), Record("s4.jet")->blockOffset);
  }
  const auto w = Written();
  EXPECT_EQ(std::set<std::string>(w.begin(), w.end()).size(), 6u);
  EXPECT_EQ(Events().back().ret, 0);
}

TEST_F(Download, PauseMidwayAndResumeWritesEveryBlockOnce) {
  std::mutex m;
  std::map<std::string, int> writes;
  XUpdateManager::SetHistoryHook([&](XUpdateHistory, const std::optional<std::string>& name, bool reset) {
    if (reset || !name) return;
    std::lock_guard lock(m);
    ++writes[*name];
  });
  auto written = [&] {
    std::lock_guard lock(m);
    return writes.size();
  };
  // Each thread's first request is held until all three are under way, and the pause comes while
  // they are: every thread's next pass then sees it.
  std::condition_variable gateMoved;
  int held = 0;
  bool open = false;
  server.SetFault([&](const std::string&, int64_t, int64_t, std::optional<Bytes> bytes) {
    std::unique_lock lock(m);
    ++held;
    gateMoved.notify_all();
    gateMoved.wait_for(lock, 10s, [&] { return open; });  // never strands a thread if the test fails
    return bytes;
  });
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(FramesUntil([&] {
    std::lock_guard lock(m);
    return held == 3;
  }));
  XUpdateManager::UpdateDownPause(true);
  {
    std::lock_guard lock(m);
    open = true;
  }
  gateMoved.notify_all();
  // The requests under way complete and their blocks are stored; then nothing moves.
  ASSERT_TRUE(FramesUntil([&] { return written() == 3; }));
  ASSERT_TRUE(FramesUntil([&] { return XUpdateManager::UpdateLoadingList->Count() == 0; }));
  std::this_thread::sleep_for(60ms);
  Frames(2);
  EXPECT_EQ(server.syncRequests.load(), 3);
  EXPECT_EQ(written(), 3u);
  XUpdateManager::UpdateDownPause(false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0);
  XUpdateManager::SetHistoryHook(nullptr);
  EXPECT_EQ(writes.size(), 10u);
  for (auto& [name, n] : writes) EXPECT_EQ(n, 1) << name;
}

TEST_F(Download, ErrorLimitEndsWithOneFinalEventAndKeepsTheList) {
  server.SetFault([](const std::string&, int64_t, int64_t, std::optional<Bytes>) { return std::nullopt; });
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 2, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  std::this_thread::sleep_for(30ms);
  Frames(3);
  EXPECT_EQ(Finals(), 1);
  EXPECT_EQ(Events().back().ret, -1);
  EXPECT_EQ(Events().back().result, "update down error max = 2");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[ThreadError] update down error max = 2"));
  EXPECT_EQ(XUpdateManager::UpdateDownloader->GetStatus(), XUpdateDownStatus::Idle);
  // Every record in hand went back: nothing is lost for the next start.
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 10);
  EXPECT_EQ(LocalCount(), 0);
  EXPECT_EQ(PakVer(), "1.2.5");
}

TEST_F(Download, InvalidBlocksAreNeverStoredAndAreGivenUp) {
  struct Case {
    const char* what;
    FileServer::Fault fault;
    const char* logText;
  };
  auto target = Record("b03.jet");
  const int64_t offset = target->blockOffset;
  auto onTarget = [offset](std::function<Bytes(Bytes)> change) -> FileServer::Fault {
    return [offset, change](const std::string&, int64_t o, int64_t,
                            std::optional<Bytes> b) -> std::optional<Bytes> {
      if (o == offset && b) return change(*b);
      return b;
    };
  };
  // Same size, other name (a name of the same length gives a block of the same length).
  Bytes plain = BundleBytes(6300, 13);
  Bytes other = XPakFileBlock::WritePakBlockBytes("b0x.jet", plain);
  const Case cases[] = {
      {"wrong md5", onTarget([](Bytes b) {
         b[b.size() - 1] ^= 0x5a;
         return b;
       }),
       "wrong block | md5 | b03.jet"},
      {"wrong name", onTarget([other](Bytes) { return other; }),
       "wrong block | bundleName not of its index | b0x.jet"},
      {"short body", onTarget([](Bytes b) {
         b.resize(100);
         return b;
       }),
       " != 100"},
  };
  ASSERT_EQ(other.size(), static_cast<size_t>(target->blockLength));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(upd);
    events.clear();
    log.Clear();
    Restart();
    server.SetFault(c.fault);
    XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
    ASSERT_TRUE(UntilFinal());
    EXPECT_EQ(Events().back().ret, -1);
    EXPECT_EQ(Events().back().result, "update down not finish | 9 / 10");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.logText));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "down index given up | 0-" + std::to_string(offset)));
    EXPECT_FALSE(fs::exists(updPak + "b03.jet"));
    EXPECT_EQ(LocalCount(), 9);
    EXPECT_EQ(PakVer(), "1.2.5");
    server.SetFault(nullptr);
  }
}

TEST_F(Download, ABlockGivenUpStaysListedAndTheVersionFileWaitsForIt) {
  // b03 arrives with a wrong MD5 three times, then right.
  const int64_t offset = Record("b03.jet")->blockOffset;
  std::atomic<int> wrong{0};
  server.SetFault([&](const std::string&, int64_t o, int64_t, std::optional<Bytes> b) -> std::optional<Bytes> {
    if (o == offset && b && wrong.fetch_add(1) < 3) b->back() ^= 0x5a;
    return b;
  });
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().result, "update down not finish | 9 / 10");
  EXPECT_EQ(wrong.load(), 3);
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 1);  // still there for the next start

  // The silent blocks all arrive, but the plan is not complete: the version file stays.
  events.clear();
  XUpdateManager::SilentUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0);
  EXPECT_EQ(PakVer(), "1.2.5");

  // The second start fetches the given-up block; then the version file is the remote one.
  events.clear();
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
  ExpectBlockFile("b03.jet");
  EXPECT_EQ(LocalCount(), 16);
  EXPECT_EQ(PakVer(), "1.2.6");
  EXPECT_EQ(RunVersionCheck().ret, 101);
}

TEST_F(Download, FailedWriteLeavesTheOldBlockAndIndexIntact) {
  // An older download of b03 is on disk; its new file cannot replace it (a folder stands in the
  // way of the rename), so every try fails.
  fs::create_directories(updPak + "b03.jet/x");
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 4, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, -1);
  EXPECT_EQ(Events().back().result, "update down error max = 4");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "block write failed | b03.jet"));
  EXPECT_TRUE(fs::is_directory(updPak + "b03.jet/x"));
  XPakLocalIndexFile index(upd + "pakdex.smf");
  ASSERT_TRUE(index.ReadPakLocalIndexFile());
  EXPECT_FALSE(index.IsLocalPakIndexExist("b03.jet"));
  EXPECT_EQ(PakVer(), "1.2.5");
  for (const auto& entry : fs::directory_iterator(updPak))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(Download, ServerDyingMidwayResumesOnTheNextRunToTheSameResult) {
  std::atomic<int> served{0};
  server.SetFault([&](const std::string&, int64_t, int64_t, std::optional<Bytes> b) -> std::optional<Bytes> {
    if (served.fetch_add(1) >= 4) return std::nullopt;  // gone after four blocks
    return b;
  });
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 3, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, -1);
  EXPECT_EQ(LocalCount(), 4);
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 6);
  EXPECT_EQ(PakVer(), "1.2.5");

  server.SetFault(nullptr);
  Restart();  // the next run plans only what is missing
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 6);
  events.clear();
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 3, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0);
  for (int i = 0; i < 10; ++i) ExpectBlockFile("b0" + std::to_string(i) + ".jet");
  EXPECT_EQ(LocalCount(), 10);
}

TEST_F(Download, ClientKilledMidwayResumesOnTheNextRunToTheSameResult) {
  server.delay = 25ms;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {  // the client, killed while it downloads
    // Six blocks at most are served; later requests wait for the kill, so it always comes
    // midway, however slow this run is. It may still land while a served block is written.
    std::atomic<int> served{0};
    server.SetFault([&served](const std::string&, int64_t, int64_t, std::optional<Bytes> bytes) {
      if (served.fetch_add(1) >= 6)
        while (true) std::this_thread::sleep_for(1s);
      return bytes;
    });
    XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, nullptr, false);
    for (int i = 0; i < 10000; ++i) {
      Frames(1);
      std::this_thread::sleep_for(1ms);
    }
    ::_exit(0);
  }
  auto recorded = [&] {
    XPakLocalIndexFile index(upd + "pakdex.smf");
    return index.ReadPakLocalIndexFile() ? index.GetLocalIndexHashTable().Count() : -1;
  };
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (recorded() < 3 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const int before = recorded();
  ASSERT_GE(before, 3);
  ASSERT_LT(before, 10);
  EXPECT_EQ(PakVer(), "1.2.5");

  server.delay = 0ms;
  Restart();
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 10 - before);
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0);
  for (int i = 0; i < 10; ++i) ExpectBlockFile("b0" + std::to_string(i) + ".jet");
  EXPECT_EQ(LocalCount(), 10);
}

TEST_F(Download, EventsOfAnEndedDownloadActOnNothingLater) {
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  const uint64_t old = XUpdateManager::UpdateDownloader->Generation();
  ASSERT_TRUE(UntilFinal());
  // Plan again and post a late final event of the ended download.
  Restart();
  XUpdateManager::BootUpdateInsertBundle(Record("b00.jet"), false);
  log.Clear();
  auto late = std::make_shared<XUpdateDownEvent>(0, "", 0.0f, "", Recorder(), nullptr, false,
                                                 XUpdateManager::UpdateDownloader);
  late->generation = old;
  XThreadManager::AddThreadEvent(late);
  Frames(2);
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 1);
  EXPECT_FALSE(log.Contains("BootUpdate Finish"));
  EXPECT_EQ(Finals(), 1);  // only the download's own
}

TEST_F(Download, DestructionStopsInFlightRequestsAndKeepsTheStoreConsistent) {
  server.delay = 5s;  // requests that only an abort ends
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(FramesUntil([&] { return server.syncRequests.load() >= 3; }));
  const auto start = std::chrono::steady_clock::now();
  engine::DestroyImmediate(manager);
  manager = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(LocalCount(), 0);
  EXPECT_EQ(PakVer(), "1.2.5");
}

TEST(DownloaderNames, StoredNamesThatLeaveTheFolderAreRefused) {
  for (const char* bad :
       {"", "/etc/x.jet", "../x.jet", "a/../../x.jet", "a\\x.jet", "c:x.jet", "a//b.jet", "./x.jet"})
    EXPECT_FALSE(XUpdateDownThread::IsSafeBundleName(bad)) << bad;
  for (const char* good : {"x.jet", "ui/main.jet", "a..b.jet"})
    EXPECT_TRUE(XUpdateDownThread::IsSafeBundleName(good)) << good;
  EXPECT_FALSE(XUpdateDownThread::IsSafeBundleName(std::string(148, 'a')));
}

TEST(DownloaderRate, RateFormula) {
  EXPECT_FLOAT_EQ(XUpdateDownloader::CalcDownProgress(0, 100), 0.0002f);
  EXPECT_FLOAT_EQ(XUpdateDownloader::CalcDownProgress(50, 99), 0.5f);
}

}  // namespace
