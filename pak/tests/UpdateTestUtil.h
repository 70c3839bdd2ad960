/*
 * Runs the update manager through its checks and downloads inside one process, frame by frame.
 * BuildApp and BuildRemote write real pak files, and FileServer takes over the two request hooks
 * of XUpdateFetch to serve byte ranges of the remote folder. Answers come back through callbacks
 * into a CheckResult or the events list. Asynchronous requests wait for Flush, while blocking ones
 * are answered on the thread that asks, so the queue and the events each have a mutex. A test
 * builds its paks first, then runs the version check and the index check, then steps frames until
 * a final event.
 */
#pragma once
// Shared fixture of the update tests: an application with a package pak, an update folder, the
// thread and update managers, a content folder built with the pak builder, and a content server
// (an in-process file server by default; nginx on loopback where the test says so).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/XEngineVarient.h"
#include "core/thread/XThreadManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XMd5.h"
#include "foundation/XPathGuard.h"
#include "net/XHttpBase.h"
#include "net/tests/HttpSettings.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "pak/XUpdateDownloader.h"
#include "pak/XUpdateFetch.h"
#include "pak/XUpdateManager.h"
#include "pak/tests/PakTestUtil.h"

namespace updtest {

using namespace paktest;
using namespace std::chrono_literals;

struct Bundle {
  std::string name;
  Bytes bytes;
};

// A pak: version, OS logo and the bundles of each part file (0 = pak.xmf).
struct PakSpec {
  int major = 1, build = 0, revision = 0;
  std::string osLogo = "ando";
  std::map<int, std::vector<Bundle>> parts;
};

// Creates the part when it is absent, and even an empty part counts in BuildPak: it gets a file
// and can raise the file count.
inline std::vector<Bundle>& Part(PakSpec& spec, int part) { return spec.parts[part]; }

// Builds pak.xmf (index of every part) and pak_N.xmf into `folder` with the pak builder.
inline void BuildPak(const std::string& folder, const PakSpec& spec, const std::string& scratch) {
  fs::create_directories(folder);
  int total = 0;
  for (auto& [part, bundles] : spec.parts) total += static_cast<int>(bundles.size());
  // The count follows the highest part number, not the number of entries: parts 0 and 2 alone give
  // 3, though no file is written for part 1.
  const int fileCnt = spec.parts.empty() ? 1 : spec.parts.rbegin()->first + 1;
  XPakFileHead proto;
  proto.osLogo = spec.osLogo;
  // LocalAppendPakBlock takes a path, so each bundle is first written to the scratch folder under
  // its own name.
  auto writeIn = [&](const Bundle& b) {
    const std::string path = scratch + "/" + b.name;
    WriteFile(path, b.bytes);
    return path;
  };
  XPakFile main(folder + "/pak.xmf", false);
  // The count covers the bundles of every part, because main also takes the records of the extra
  // parts below.
  main.BuildPakVersion(proto, 0, fileCnt, total + 4, 0);
  // A failed ASSERT_TRUE leaves only this function; the caller carries on unless it checks for the
  // failure itself.
  ASSERT_TRUE(main.BuildPakFile(false));
  if (auto it = spec.parts.find(0); it != spec.parts.end()) {
    for (const Bundle& b : it->second) ASSERT_TRUE(main.LocalAppendPakBlock(0, writeIn(b))) << b.name;
  }
  for (auto& [part, bundles] : spec.parts) {
    if (part == 0) continue;
    XPakFile p(XPakFile::FormatPakExtraPath(part, folder + "/pak.xmf"), false);
    p.BuildPakVersion(proto, part, fileCnt, static_cast<int32_t>(bundles.size()) + 1, 0);
    ASSERT_TRUE(p.BuildPakFile(false));
    for (const Bundle& b : bundles) {
      auto record = p.LocalAppendPakBlock(part, writeIn(b));
      ASSERT_TRUE(record) << b.name;
      // main gets its own copy of the record, so the two pak objects do not share one.
      main.LocalWritePakIndex(std::make_shared<XPakIndex>(*record));
    }
    p.major = spec.major, p.build = spec.build, p.revision = spec.revision;
    p.FlushPakFileHead();
  }
  // The version is set on the object in memory, so the head is flushed after it.
  main.major = spec.major, main.build = spec.build, main.revision = spec.revision;
  main.FlushPakFileHead();
}

// The served range of a record: what a downloaded block file must equal.
inline Bytes RangeOf(const std::string& folder, const XPakIndex& r) {
  const std::string file = r.fileId <= 0 ? folder + "/pak.xmf" : XPakFile::FormatPakExtraPath(r.fileId, folder + "/pak.xmf");
  Bytes all = ReadFile(file);
  // A range outside the file gives an empty result instead of reading past the end.
  if (r.blockOffset < 0 || r.blockOffset + r.blockLength > static_cast<int64_t>(all.size())) return {};
  return Bytes(all.begin() + r.blockOffset, all.begin() + r.blockOffset + r.blockLength);
}

// An in-process content server over a folder: "http://files/<name>" is <folder>/<name>. The
// asynchronous kind answers at the next Flush (so a check is in flight until then); the blocking
// kind answers on the calling thread, reporting progress in 4096-byte pieces and honouring abort.
class FileServer {
 public:
  using Fault = std::function<std::optional<Bytes>(const std::string& url, int64_t offset, int64_t length,
                                                   std::optional<Bytes> bytes)>;
  // The hooks are global and capture this object, so only one server can be in use at a time.
  explicit FileServer(std::string folder) : mFolder(std::move(folder)) {
    XUpdateFetch::SetAsyncRange([this](const std::string& url, int64_t offset, int64_t length, const std::string&,
                                       XUpdateFetch::OnStream cb) {
      ++asyncRequests;
      std::lock_guard lock(mMutex);
      // The request is captured by value, since it runs in a later Flush when the hook's arguments
      // are gone.
      mPending.push_back([this, url, offset, length, cb] {
        auto bytes = Serve(url, offset, length);
        if (!bytes) return cb(url, -1, "The remote server returned an error: (404) NotFound.", std::nullopt);
        cb(url, 0, std::string(), bytes);
      });
    });
    XUpdateFetch::SetSyncRange([this](const std::string& url, int64_t offset, int64_t length, const std::string&,
                                      const XUpdateFetch::OnStream& cb, const XUpdateFetch::OnProgress& progress,
                                      const std::atomic<int32_t>& abort) {
      ++syncRequests;
      if (delay.count() > 0) {
        // Waits in steps of 1 ms so that an abort ends a long delay early.
        const auto end = std::chrono::steady_clock::now() + delay;
        while (std::chrono::steady_clock::now() < end && abort.load() == 0) std::this_thread::sleep_for(1ms);
      }
      // Abort is looked at up to this point only; once the range is being served, the answer runs
      // to its end.
      if (abort.load() != 0) {
        cb(url, -1, "aborted", std::nullopt);
        return true;
      }
      auto bytes = Serve(url, offset, length);
      if (bytes) {
        // 6000 bytes are reported as 4096 and then 1904. All progress comes before the final
        // callback.
        for (size_t at = 0; at < bytes->size(); at += 4096)
          progress(false, static_cast<int64_t>(std::min<size_t>(4096, bytes->size() - at)));
        cb(url, 0, std::string(), bytes);
      } else {
        cb(url, -1, "The remote server returned an error: (500) InternalServerError.", std::nullopt);
      }
      // True on failure as well: the outcome goes through cb, not through the return value.
      return true;
    });
  }
  // Both hooks point into this object and must be gone before it is.
  ~FileServer() {
    XUpdateFetch::SetAsyncRange(nullptr);
    XUpdateFetch::SetSyncRange(nullptr);
  }
  // Answers the pending asynchronous requests, in order; at most `most` of them.
  void Flush(size_t most = SIZE_MAX) {
    // The requests are moved out first and run without the lock. A callback may start another
    // request, which takes the same mutex; that one then waits for the next Flush.
    std::deque<std::function<void()>> run;
    {
      std::lock_guard lock(mMutex);
      while (!mPending.empty() && run.size() < most) {
        run.push_back(std::move(mPending.front()));
        mPending.pop_front();
      }
    }
    for (auto& f : run) f();
  }
  size_t Pending() {
    std::lock_guard lock(mMutex);
    return mPending.size();
  }
  void SetFault(Fault f) {
    std::lock_guard lock(mMutex);
    mFault = std::move(f);
  }
  std::optional<Bytes> Serve(const std::string& url, int64_t offset, int64_t length) {
    const std::string prefix = "http://files/";
    std::optional<Bytes> out;
    if (url.rfind(prefix, 0) == 0) {
      Bytes all = ReadFile(mFolder + "/" + url.substr(prefix.size()));
      // The range must lie wholly inside the file, with a length above zero. A missing file reads
      // as empty, so it is refused here too.
      if (offset >= 0 && length > 0 && offset + length <= static_cast<int64_t>(all.size()))
        out = Bytes(all.begin() + offset, all.begin() + offset + length);
    }
    // The fault is copied under the lock and called outside it, so it may block or call SetFault.
    // It also sees refused ranges, as nullopt, and its return value replaces the answer.
    Fault fault;
    {
      std::lock_guard lock(mMutex);
      fault = mFault;
    }
    return fault ? fault(url, offset, length, std::move(out)) : out;
  }
  std::atomic<int> asyncRequests{0};
  std::atomic<int> syncRequests{0};
  // Read by the blocking hook without a lock, so set it before downloads start.
  std::chrono::milliseconds delay{0};

 private:
  std::string mFolder;
  std::mutex mMutex;
  std::deque<std::function<void()>> mPending;
  Fault mFault;
};

struct Event {
  int32_t ret;
  std::string result;
  float rate;
  std::string target;
};

inline engine::WorldOptions Options() {
  engine::WorldOptions o;
  o.application.version = "1.2.3";
  return o;
}

// Members are destroyed in reverse order of declaration: the world goes before the server, and the
// server before the folder it reads from. Keep that order when adding members.
class UpdateFixture : public ::testing::Test {
 protected:
  // Destroyed last: the shortened pauses and time-outs go back to their defaults.
  httptest::HttpSettingsScope settings;
  // The pause is a process-wide setting. It is saved while the fixture is constructed, before
  // SetUp shortens it, and put back even if SetUp fails.
  struct PauseRestore {
    int32_t errorPause = XUpdateDownloader::DownErrorPauseMs.load();
    ~PauseRestore() { XUpdateDownloader::DownErrorPauseMs = errorPause; }
  } pauses;
  TempFolder dir;
  // Outlives the world, whose managers join the download threads that use it.
  FileServer server{dir / "remote"};
  engine::World world{Options()};
  engine::LogCapture log;
  // These paths end in a slash because file names are appended directly, as in updPak + name.
  // remote has none, since its users add the slash.
  std::string appPak = dir / "app/pak/";
  std::string upd = dir / "upd/";
  std::string updPak = dir / "upd/pak/";
  std::string remote = dir / "remote";
  // Must equal the prefix that FileServer::Serve expects, or each request is refused.
  std::string url = "http://files/";
  engine::GameObject* root = nullptr;
  XUpdateManager* manager = nullptr;
  std::mutex eventsMutex;
  std::vector<Event> events;

  void SetUp() override {
    // The update folders below sit in the test's folder, the writable root of these tests.
    XPathGuard::ResetRoots();
    // Set before any manager exists, so file work under the test's folder is already allowed when
    // the first one starts.
    XPathGuard::SetAllowedRoots({dir.Path().string()});
    XEngineVarient::SetAppDocumentPath(dir / "doc/");
    XEngineVarient::SetAppAssetPath(dir / "app/");
    XEngineVarient::SetAppPakPath(appPak);
    XEngineVarient::SetAppUpdateAssetPath(upd);
    XEngineVarient::SetAppUpdatePakPath(updPak);
    XEngineVarient::SetAppUpdateCachePath(dir / "upd/cache/");
    XEngineVarient::SetAppDocSettingsPath(dir / "doc/settings/");
    XEngineVarient::SetResMode(XResMode::Pak);
    // The plus turns the lambda into a plain function pointer.
    XLog::SetDevelopModeTest(+[] { return true; });
    XHttpBase::DownThreadFrameMs = 2;
    XUpdateDownloader::DownErrorPauseMs = 2;
    root = engine::GameObject::Create("Zelmora");
    root->AddComponent<XThreadManager>();
    manager = root->AddComponent<XUpdateManager>();
  }
  void TearDown() override { XPathGuard::ResetRoots(); }

 public:
  // A bundle of `size` bytes, different per seed.
  static Bundle B(const std::string& name, size_t size, unsigned seed) { return {name, BundleBytes(size, seed)}; }

 protected:
  void BuildApp(const PakSpec& spec) { BuildPak(appPak, spec, dir / "scratch_app"); }
  void BuildRemote(const PakSpec& spec) { BuildPak(remote, spec, dir / "scratch_remote"); }

  XOpRet::OpCallback Recorder() {
    return [this](int32_t ret, const std::string& result, float rate, const std::string& target) {
      std::lock_guard lock(eventsMutex);
      events.push_back({ret, result, rate, target});
    };
  }
  // Returns a copy, so a test can walk the list without holding the lock while new events arrive.
  std::vector<Event> Events() {
    std::lock_guard lock(eventsMutex);
    return events;
  }
  int Finals() {
    int n = 0;
    // Counts 0 and -1 as final; 2 and 3 are start and progress events. Each comparison adds 1 or
    // 0.
    for (const Event& e : Events()) n += e.ret == 0 || e.ret == -1;
    return n;
  }

  void Frames(int n) { world.StepFrames(n, 1.0 / 30); }
  // The condition is tested before the first frame, so one that already holds costs no frame. The
  // short sleep gives worker threads time between frames, and false means the limit ran out.
  bool FramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Steps frames until the download's final event and then a few more.
  bool UntilFinal() {
    const bool ok = FramesUntil([this] { return Finals() > 0; });
    // The extra frames let a wrong second final event show up, so that a check for exactly one can
    // catch it.
    Frames(3);
    return ok;
  }

  // Runs a check to its answer through the file server.
  struct CheckResult {
    // Stays at -999 if the callback never ran, which differs from the final codes 0 and -1.
    int32_t ret = -999;
    std::string text;
  };
  CheckResult RunVersionCheck(const std::optional<std::string>& os = std::nullopt) {
    CheckResult r;
    manager->BootUpdateCheckPakVersion(os, url, nullptr, [&r](int32_t ret, const std::string& t, float) {
      r.ret = ret;
      r.text = t;
    });
    // The callback writes to the local r, so the answer has to arrive inside this call, before r
    // is returned.
    server.Flush();
    return r;
  }
  // Comes after RunVersionCheck on the same manager, as its callers do. The answer again arrives
  // within the one Flush.
  CheckResult RunIndexCheck(const std::optional<std::string>& tag = std::nullopt) {
    CheckResult r;
    manager->BootUpdateCheckPakIndex(url, tag, nullptr, [&r](int32_t ret, const std::string& t, float) {
      r.ret = ret;
      r.text = t;
    });
    server.Flush();
    return r;
  }

  std::vector<std::string> Names(const std::shared_ptr<XUpdateIndexList>& list) {
    std::vector<std::string> out;
    auto& table = XUpdateManager::RemotePakFile->GetIndexHashTable();
    // Records are turned back into names by lookup: each known name is searched in the remote
    // index and compared by pointer with the record. A record that no known name leads to is
    // listed as "?", so the result keeps the length and order of the list.
    for (auto& r : list->Snapshot()) {
      std::string name = "?";
      for (const std::string& n : knownNames)
        if (table.FindHashName(n) == r) name = n;
      out.push_back(name);
    }
    return out;
  }
  std::vector<std::string> knownNames;
  // Adds to the names already known, so it can be called for several specs. Call it before Names,
  // or the records show as "?".
  void Know(const PakSpec& spec) {
    for (auto& [p, bundles] : spec.parts)
      for (auto& b : bundles) knownNames.push_back(b.name);
  }
};

}  // namespace updtest
