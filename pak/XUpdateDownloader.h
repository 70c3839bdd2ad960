#pragma once
// XUpdateDownloader: fetches the blocks of the boot list or of the silent list on background
// threads, checks each block against its index record, stores it as one file per bundle in the
// update pak folder, adds it to the local block index and reports through thread events.
//
// Every download has a generation; its events carry it, and an event of an earlier generation
// (a stopped or finished download) is dropped, so it never ends, clears or counts for a later one.
// Exactly one final event (0 or -1) is posted per download.
//
// Stopping only sets exit flags: each thread puts its own unfinished record back at the end of
// its list and clears its own state; threads are joined by the main thread outside every lock.
//
// A checked block is handed to the download's block store, which writes and makes durable the
// blocks of all threads in groups (XUpdateBlockStore); the thread goes on with its next record
// meanwhile. The block's count, history entry and progress are reported once its
// index record is on disk. A thread waits for its own handed-over blocks before it reports its
// exit, so the last exit sees every count.
// Lock order: the downloader lock (OwnerLock), then the event-queue lock; list, block-store and
// local-index table locks are innermost and never held with another. The block store reports a
// stored block holding none of its locks.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/script/ScriptState.h"
#include "core/thread/XOpRet.h"
#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadObj.h"
#include "foundation/XStream.h"
#include "pak/XPakIndex.h"

enum class XUpdateDownStatus : int32_t { Idle = 0, BootDown = 1, SilentDown = 2 };

class XUpdateDownloader;
class XUpdateIndexList;
class XUpdateNameList;
class XPakLocalIndexFile;
class XUpdateBlockStore;

// An event of one download.
class XUpdateDownEvent : public XThreadEvent {
 public:
  using XThreadEvent::XThreadEvent;
  uint64_t generation = 0;
};

class XUpdateDownThread {
 public:
  using IndexPtr = std::shared_ptr<XPakIndex>;

  XUpdateDownThread() = default;
  ~XUpdateDownThread();
  XUpdateDownThread(const XUpdateDownThread&) = delete;
  XUpdateDownThread& operator=(const XUpdateDownThread&) = delete;

  // Prepares the thread (its body waits for StartDownThread); its id, or 0 when no thread could
  // be made ("CreateDownThread | {0}").
  int32_t CreateDownThread(XUpdateDownloader* owner, uint64_t generation, XUpdateDownStatus status,
                           const std::string& url, bool bLoopTest);
  bool StartDownThread();

  int32_t GetThreadId() const { return threadId; }
  void SetThreadId(int32_t id) { threadId = id; }
  bool IsDownExit() const { return downExit.load() == 1; }
  bool IsDownPause() const { return downPause.load() == 1; }
  void SetDownExit(bool v);
  void SetDownPause(bool v) { downPause.exchange(v ? 1 : 0); }
  int64_t GetCurDownSize() const { return downloadedSize.load(); }
  void AddCurDownSize(int64_t n) { downloadedSize.fetch_add(n); }
  void SetCurDownSize(int64_t n) { downloadedSize.exchange(n); }
  // Asks the thread to leave at its next check (an in-flight request is aborted); the thread
  // itself puts back its record and clears its state.
  void ExitDownThread() { SetDownExit(true); }
  // Main thread, holding no lock.
  void Join();

  // Plain bytes' name and MD5 against the record; the stored name out. Thread-safe.
  static bool CheckValidBlockBytes(const std::optional<XBytes>& bytes, const XPakIndex& index,
                                   std::string& bundleName);
  // A stored name that may be used below the update pak folder.
  static bool IsSafeBundleName(const std::string& name);

 private:
  void ThreadBody();
  // Sleeps one loop pause; false (at once) when the thread is asked to exit.
  bool SleepFrame(int32_t ms);
  IndexPtr TakeRecord();
  void AddToUpdateListTail(const IndexPtr& index);
  void OnThreadAppendLoadingList(const IndexPtr& index, bool add);
  // True: go on (after the error pause); false: stop.
  bool OnThreadError(const std::string& result);
  void OnStream(const std::string& url, int32_t webRet, const std::optional<XBytes>& bytes);
  void OnProgress(bool progressClear, int64_t progressBytes);
  // Hands the block to the block store, which writes and records it; the error text when it
  // cannot be handed over.
  bool StoreBlock(const XBytes& bytes, const std::string& bundleName, std::string& error);
  // The block store's answer for a handed-over block (any thread, no lock held).
  void OnBlockStored(const IndexPtr& index, const std::string& tip, const std::string& bundleName, bool ok,
                     const std::string& error);

  XUpdateDownloader* mOwner = nullptr;
  uint64_t mGeneration = 0;
  std::shared_ptr<XUpdateIndexList> mList;
  std::shared_ptr<XUpdateIndexList> mLoading;
  std::shared_ptr<XUpdateNameList> mPriority;
  std::shared_ptr<XPakLocalIndexFile> mLocalIndex;
  std::shared_ptr<XUpdateBlockStore> mStore;
  std::string mPakFolder;
  // Set when a handed-over block failed: the thread takes the error pause at its next pass.
  std::atomic<int32_t> mErrorPause{0};

 public:
  XUpdateDownStatus downStatus = XUpdateDownStatus::Idle;
  bool downLoopTest = false;
  std::string downUrl;
  std::atomic<int32_t> downExit{0};
  std::atomic<int32_t> downPause{0};
  IndexPtr downIndex;
  bool downloading = false;
  std::atomic<int64_t> downloadedSize{0};
  int32_t threadId = 0;

 private:
  std::mutex mWakeMutex;
  std::condition_variable mWake;
  bool mStarted = false;
  std::thread downThread;
};

class XUpdateDownloader : public XThreadObj {
 public:
  // The pause after a failed try, in ms.
  static inline std::atomic<int32_t> DownErrorPauseMs{500};
  // Least time between two progress events of a block under way, in ms.
  static inline std::atomic<int32_t> DownProgressIntervalMs{100};
  // How often one record may arrive invalid (size, name, MD5) before the download gives it up.
  static inline std::atomic<int32_t> DownInvalidBlockMax{3};
  // The thread count of a start that gives none (below 1).
  static constexpr int32_t DOWN_BATCH_DEFAULT = 5;
  // Makes a download thread running `body`; it may throw, as std::thread does when the system has
  // no thread to give. Tests install failing ones; an empty function restores std::thread.
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;
  static void SetThreadStarter(ThreadStarter starter);

  XUpdateDownloader() = default;
  ~XUpdateDownloader() override;

  // Main thread. False when idle or threads exist; otherwise makes the threads, posts event 2
  // and starts them. A start that could make no thread posts -1 and the downloader goes idle.
  bool StartDownload();
  void PauseAllThreads(bool pause);
  // Sets every thread's exit flag; the threads stay listed until they leave.
  void StopAllThreads();
  // Main thread, holding no lock: stops and joins every thread, then resets the state to idle.
  void ClearUpdateLoader();
  void Destroy() override;
  void OnThreadEvent(XThreadEvent& threadEvent) override;

  // Set up a start (main thread, while idle).
  void Prepare(XUpdateDownStatus status, const std::string& url, script::LuaFunctionPtr luaFunction,
               XOpRet::OpCallback csFunction, int32_t totalCount, int64_t totalBytes, int32_t errMax,
               int32_t batchMax, bool bLoopTest);

  XUpdateDownStatus GetStatus() const;
  static const char* StatusName(XUpdateDownStatus s);
  static float CalcDownProgress(int64_t value, int64_t total);
  uint64_t Generation() const;

  // Reports of the threads (any thread); each takes the downloader lock.
  void OnThreadDownOk(uint64_t generation, int32_t threadId, int32_t blockSize, const std::string& downTips,
                      const std::string& sBundleName);
  void OnThreadDownProgress(uint64_t generation, int32_t threadId, const std::string& result,
                            const std::string& sBundleName, bool progressClear, int64_t progressBytes);
  bool OnThreadError(uint64_t generation, const std::string& result);
  void OnThreadExit(uint64_t generation, int32_t threadId);
  // Counts one invalid arrival of a record; true while it may be tried again in this download.
  bool OnThreadInvalidBlock(uint64_t generation, const XPakIndex* index);
  // The records given up in this download (they stay listed, for the next start).
  std::set<const XPakIndex*> GivenUpRecords(uint64_t generation) const;

  // Read under the lock (tests, scripts).
  int32_t DownFinishCount() const { return downFinishCount.load(); }
  int32_t DownErrorCount() const { return downErrorCount.load(); }
  int32_t DownBatchMax() const;
  int32_t ThreadCount() const;
  bool IsDownPause() const;

 private:
  void PostEvent(int32_t ret, const std::string& result, float rate, const std::string& target,
                 bool bDispose);
  void PostFinal(int32_t ret, const std::string& result);
  std::vector<std::shared_ptr<XUpdateDownThread>> TakeAllThreads();

  friend class XUpdateDownThread;

  XUpdateDownStatus downStatus = XUpdateDownStatus::Idle;
  bool isDownLoopTest = false;
  script::LuaFunctionPtr luaFunc;
  XOpRet::OpCallback csFunc;
  std::string downUrl;
  int32_t downTotalCount = 0;
  std::atomic<int32_t> downFinishCount{0};
  int64_t downTotalBytes = 0;
  int64_t downProgressBytes = 0;
  int32_t downErrorMax = 0;
  std::atomic<int32_t> downErrorCount{0};
  int32_t downBatchMax = DOWN_BATCH_DEFAULT;
  bool isDownPause = false;
  // Running threads by id; every thread made for the download until it is joined.
  std::map<int32_t, std::shared_ptr<XUpdateDownThread>> downThreads;
  std::vector<std::shared_ptr<XUpdateDownThread>> mAllThreads;
  std::shared_ptr<XUpdateBlockStore> mStore;  // of the running download

  uint64_t mGeneration = 0;
  bool mFinalPosted = false;
  bool mFuncHandedOver = false;
  float mLastRate = 0.0f;
  int64_t mLastProgressMs = 0;
  std::map<const XPakIndex*, int32_t> mInvalidCounts;
  std::set<const XPakIndex*> mGivenUp;
};
