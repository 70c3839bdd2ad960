/*
 * Downloads the blocks listed for a boot or silent update on several threads and reports progress
 * and one final result through posted events. Prepare sets the job and StartDownload makes the
 * gated threads. Each thread loops over take record, fetch range, check bytes and hand to the
 * block store, whose completion function reports back to the downloader. Records that fail or are
 * still in hand return to the shared list. Reports carry a generation number, and those from a
 * download already cleared are dropped. ClearUpdateLoader must run before the next StartDownload,
 * because it joins the threads and resets the counters.
 */
#include "pak/XUpdateDownloader.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "core/XEngineVarient.h"
#include "core/thread/XThreadManager.h"
#include "foundation/XCrypt.h"
#include "foundation/XFileUtil.h"
#include "foundation/XGlobalization.h"
#include "foundation/XLog.h"
#include "pak/XUpdateLog.h"
#include "foundation/XMd5.h"
#include "foundation/XPathGuard.h"
#include "foundation/XSafeName.h"
#include "net/XHttpBase.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "pak/XPakLocalIndex.h"
#include "pak/XUpdateBlockStore.h"
#include "pak/XUpdateFetch.h"
#include "pak/XUpdateList.h"
#include "pak/XUpdateManager.h"

namespace {

// Shared by all downloaders in the process, so a thread id is not used again by a later download
// until the counter wraps.
std::atomic<int32_t> gNextThreadId{0};
XUpdateDownloader::ThreadStarter gThreadStarter;  // main thread only

// Taken from the steady clock, so a change of the system time cannot stall or flood the progress
// interval.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Labels a block in progress and error texts: fileId 7 with blockOffset 4096 gives "7-4096".
std::string BlockTip(const XPakIndex& index) {
  return std::to_string(index.fileId) + "-" + std::to_string(index.blockOffset);
}

}  // namespace

// ---- XUpdateDownThread ----

XUpdateDownThread::~XUpdateDownThread() {
  // Exit is set before the start gate opens. A thread that was never started then wakes, fails its
  // first SleepFrame and leaves without taking a record.
  SetDownExit(true);
  {
    std::lock_guard lock(mWakeMutex);
    mStarted = true;
  }
  mWake.notify_all();
  if (downThread.joinable()) downThread.join();
}

void XUpdateDownThread::SetDownExit(bool v) {
  {
    // The flag changes under mWakeMutex although it is atomic. Otherwise a sleeper that had just
    // tested it but was not yet waiting would miss the notify and sleep its full time.
    std::lock_guard lock(mWakeMutex);
    downExit.exchange(v ? 1 : 0);
  }
  mWake.notify_all();
}

// Makes the thread, which waits at the gate in ThreadBody until StartDownThread. The lists and the
// store are copied into members first, so the owner must already have its store. Returns the
// thread id, or 0 when the thread could not be made.
int32_t XUpdateDownThread::CreateDownThread(XUpdateDownloader* owner, uint64_t generation,
                                            XUpdateDownStatus status, const std::string& url,
                                            bool bLoopTest) {
  mOwner = owner;
  mGeneration = generation;
  downStatus = status;
  downUrl = url;
  downLoopTest = bLoopTest;
  downloadedSize.exchange(0);
  // Any status other than BootDown works on the silent list.
  mList = status == XUpdateDownStatus::BootDown ? XUpdateManager::BootUpdateBundleList
                                                : XUpdateManager::SilentUpdateBundleList;
  mLoading = XUpdateManager::UpdateLoadingList;
  mPriority = XUpdateManager::SilentUpdatePriorityBundleList;
  mLocalIndex = XUpdateManager::LocalPakIndexFile;
  mStore = owner->mStore;
  // The folder comes from a field that scripts can set: blocks are written only below the
  // writable folders (a refused folder fails every block with "no update folder").
  mPakFolder.clear();
  if (const XPathText folder = XEngineVarient::AppUpdatePakPath(); folder && !folder->empty())
    if (auto checked = XPathGuard::Check("XUpdateDownloader", *folder)) mPakFolder = *checked + "/";
  try {
    if (gThreadStarter)
      downThread = gThreadStarter([this] { ThreadBody(); });
    else
      downThread = std::thread([this] { ThreadBody(); });
  } catch (const std::exception& e) {
    XLog::LogError("CreateDownThread | ", e.what());
    return 0;
  }
  // Set while the new thread may already be running. The body does not read it before the gate
  // opens, and the mutex there makes the value visible. Ids start at 1, which leaves 0 free to
  // mean failure.
  threadId = gNextThreadId.fetch_add(1) + 1;
  return threadId;
}

// Opens the gate for a thread made by CreateDownThread; false when there is no thread to start or
// it has been joined.
bool XUpdateDownThread::StartDownThread() {
  if (!downThread.joinable()) return false;
  {
    std::lock_guard lock(mWakeMutex);
    mStarted = true;
  }
  mWake.notify_all();
  return true;
}

// Also works on a thread that was never started: the gate is opened after exit is set, so the join
// cannot wait on it forever. A second call finds nothing to join.
void XUpdateDownThread::Join() {
  SetDownExit(true);
  StartDownThread();
  if (downThread.joinable()) downThread.join();
}

// Waits up to ms and returns true when the thread may go on, false when it must leave. SetDownExit
// cuts the wait short, so a long error pause does not delay a stop.
bool XUpdateDownThread::SleepFrame(int32_t ms) {
  if (ms <= 0) return downExit.load() != 1;  // no pause: only the exit check
  std::unique_lock lock(mWakeMutex);
  mWake.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return downExit.load() == 1; });
  return downExit.load() != 1;
}

// The length limit is that of a name in the local block index, where the block is recorded after
// it is written.
bool XUpdateDownThread::IsSafeBundleName(const std::string& name) {
  return XSafeName::IsSafe(name, XNameRule::BlockFile) &&
         static_cast<int32_t>(name.size()) <= XPakLocalIndex::XPAK_LOCAL_NAME_LENGTH_MAX;
}

// Accepts a download only when its length, embedded name, name hash and content all match the
// index record, testing the cheap properties first. On failure bundleName may already hold the
// received name, which is then fit for logging only and not for building a path.
bool XUpdateDownThread::CheckValidBlockBytes(const std::optional<XBytes>& bytes, const XPakIndex& index,
                                             std::string& bundleName) {
  bundleName.clear();
  if (!bytes || bytes->empty()) {
    XLog::LogError("down bytes size = 0");
    return false;
  }
  if (bytes->size() != static_cast<size_t>(index.blockLength)) {
    XLog::LogError("wrong bytes size | ", index.blockLength, " != ", bytes->size());
    return false;
  }
  XPakFileBlock::Parsed parsed;
  if (XPakFileBlock::ParseBlock(*bytes, parsed) != XPakFileBlock::ParseResult::Block || parsed.name.empty()) {
    XLog::LogError("wrong block | bundleName lost");
    return false;
  }
  bundleName = parsed.name;
  if (!IsSafeBundleName(bundleName)) {
    XLog::LogError("wrong block | bundleName refused | ", bundleName);
    return false;
  }
  uint32_t o = 0, a = 0, b = 0;
  // Ties the name inside the block to the requested record, so a well-formed block that belongs to
  // another record is refused before its content is decoded.
  XCrypt::XHashName3(bundleName, o, a, b);
  if (!index.IsSameHashName(o, a, b)) {
    XLog::LogError("wrong block | bundleName not of its index | ", bundleName);
    return false;
  }
  std::optional<std::string> name;
  std::optional<XBytes> plain = XPakFileBlock::ReadPakBlockBytes(*bytes, name);
  // The digest is taken over the decoded content, not over the bytes as received.
  if (!plain || XMd5::Digest(*plain) != index.blockMd5Bytes) {
    XLog::LogError("wrong block | md5 | ", bundleName);
    return false;
  }
  return true;
}

// Picks the next record, or null when nothing can be taken. A silent download tries one priority
// name per call and falls back to the head of the list when that name gives no record.
XUpdateDownThread::IndexPtr XUpdateDownThread::TakeRecord() {
  if (!mList) return nullptr;
  // Records given up in this download stay listed for the next start but are not taken again.
  const XUpdateIndexList::Skip skip = mOwner->GivenUpRecords(mGeneration);
  // Points into the local copy above, which has to live until the last Take call of this method.
  const XUpdateIndexList::Skip* pass = skip.empty() ? nullptr : &skip;
  if (downStatus == XUpdateDownStatus::SilentDown && mPriority) {
    const std::string name = mPriority->TakeFirst();
    if (!name.empty())
      if (IndexPtr p = mList->TakeByName(name, pass)) return p;
  }
  return mList->TakeFirst(pass);
}

void XUpdateDownThread::AddToUpdateListTail(const IndexPtr& index) {
  if (index && mList) mList->PushBack(index);
}

void XUpdateDownThread::OnThreadAppendLoadingList(const IndexPtr& index, bool add) {
  if (!mLoading || !index) return;
  if (add)
    mLoading->PushBack(index);
  else
    mLoading->Remove(index);
}

// Reports a failure from the download thread itself. True means the error budget still holds and
// the pause has been served; false means this thread has been told to leave.
bool XUpdateDownThread::OnThreadError(const std::string& result) {
  if (mOwner->OnThreadError(mGeneration, result)) {
    SleepFrame(XUpdateDownloader::DownErrorPauseMs.load());
    return true;
  }
  ExitDownThread();
  return false;
}

void XUpdateDownThread::OnProgress(bool progressClear, int64_t progressBytes) {
  if (IsDownExit()) return;
  const std::string tip = downIndex ? BlockTip(*downIndex) : std::string();
  mOwner->OnThreadDownProgress(mGeneration, threadId, tip, std::string(), progressClear, progressBytes);
}

// Builds the block and hands it to the store. False is returned only before downIndex is moved
// away, so the caller still holds the record then. True means accepted, not written: the outcome
// arrives in OnBlockStored.
bool XUpdateDownThread::StoreBlock(const XBytes& bytes, const std::string& bundleName, std::string& error) {
  if (mPakFolder.empty() || !mStore) {
    error = "no update folder";
    return false;
  }
  // The new bytes replace the old file in one rename; the index learns of them only after.
  XUpdateBlockStore::Block block = XUpdateBlockStore::MakeBlock(mPakFolder, bundleName, bytes);
  // Ownership passes to the completion function, leaving downIndex empty so that the next pass of
  // ThreadBody takes a new record while this one is being written.
  IndexPtr index = std::move(downIndex);
  const std::string tip = BlockTip(*index);
  block.index = index;
  block.owner = this;
  // Capturing this is valid because ThreadBody waits for all its blocks in the store before it
  // returns, and the thread object is joined before it goes.
  block.done = [this, index, tip, bundleName](bool ok, const std::string& e) {
    OnBlockStored(index, tip, bundleName, ok, e);
  };
  downloadedSize.exchange(0);  // the block's bytes count again once it is stored
  mStore->Submit(std::move(block));
  return true;
}

// Runs on whichever thread commits the group, so it must not sleep or touch downIndex, which
// belongs to the download thread.
void XUpdateDownThread::OnBlockStored(const IndexPtr& index, const std::string& tip,
                                      const std::string& bundleName, bool ok, const std::string& error) {
  if (ok) {
    // The bytes enter the finished total before progress is computed, so the event posted next
    // already includes this block.
    mOwner->OnThreadDownOk(mGeneration, threadId, index->blockLength, tip, bundleName);
    mOwner->OnThreadDownProgress(mGeneration, threadId, tip, bundleName, false, 0);
    if (downLoopTest) AddToUpdateListTail(index);
    return;
  }
  // No longer in any thread's hand: it goes back and is fetched and written again later.
  AddToUpdateListTail(index);
  mOwner->OnThreadDownProgress(mGeneration, threadId, tip, std::string(), false, 0);
  if (mOwner->OnThreadError(mGeneration, "block write failed | " + bundleName + " | " + error))
    mErrorPause.store(1);
  else
    ExitDownThread();
}

// Handles the end of one request; a negative webRet is a failed transfer. A transfer error keeps
// the record in hand for another try, a wrong block sends it to the tail of the list, and a good
// block goes to the store.
void XUpdateDownThread::OnStream(const std::string& url, int32_t webRet, const std::optional<XBytes>& bytes) {
  downloading = false;
  OnThreadAppendLoadingList(downIndex, false);
  if (webRet < 0) {
    if (IsDownExit()) return;  // stopped (or aborted): the record goes back as the thread leaves
    OnThreadError(url);
    mOwner->OnThreadDownProgress(mGeneration, threadId, BlockTip(*downIndex), std::string(), true, 0);
    return;  // the record stays in hand and is tried again
  }
  std::string bundleName;
  if (!CheckValidBlockBytes(bytes, *downIndex, bundleName)) {
    if (IsDownExit()) return;
    XLog::LogWarning("down index move to tail | ", bundleName);
    const std::string tip = BlockTip(*downIndex);
    // A block that keeps arriving wrong is given up for this download rather than fetched
    // forever; it stays at the end of its list, so the download ends unfinished and the next
    // start fetches it again.
    if (!mOwner->OnThreadInvalidBlock(mGeneration, downIndex.get())) XLog::LogError("down index given up | ", tip);
    AddToUpdateListTail(downIndex);
    downIndex.reset();
    mOwner->OnThreadDownProgress(mGeneration, threadId, tip, std::string(), true, 0);
    OnThreadError("wrong block | " + tip + " | " + downUrl);
    return;
  }
  std::string error;
  if (!StoreBlock(*bytes, bundleName, error)) {
    OnThreadError("block write failed | " + bundleName + " | " + error);
    mOwner->OnThreadDownProgress(mGeneration, threadId, BlockTip(*downIndex), std::string(), true, 0);
    return;  // kept in hand: the next pass fetches and writes it again
  }
}

// The thread's main loop. It leaves when exit is set or when neither the list nor the store can
// supply another record, then returns what it holds and reports its exit.
void XUpdateDownThread::ThreadBody() {
  XGlobalization::FixThreadFloatParseDot();
  {
    std::unique_lock lock(mWakeMutex);
    mWake.wait(lock, [this] { return mStarted; });
  }
  while (true) {
    // Doubles as the exit check on each pass, even when the frame time is 0.
    if (!SleepFrame(XHttpBase::DownThreadFrameMs.load())) break;
    if (mErrorPause.exchange(0) == 1 && !SleepFrame(XUpdateDownloader::DownErrorPauseMs.load())) break;
    // Pause is looked at between requests, so a transfer already under way runs to its end.
    if (IsDownPause() || downloading) continue;
    if (!downIndex) downIndex = TakeRecord();
    // The list looks exhausted; a block of this thread still being stored may fail and come back.
    if (!downIndex && mStore && mStore->WaitOwner(this)) continue;
    if (!downIndex) break;  // the list is exhausted
    // Records with fileId 0 or below lie in the file at downUrl itself; a higher id selects an
    // extra file whose address is derived from it.
    const std::string url =
        downIndex->fileId <= 0 ? downUrl : XPakFile::FormatPakExtraPath(downIndex->fileId, downUrl);
    try {
      OnThreadAppendLoadingList(downIndex, true);
      downloading = true;
      downloadedSize.exchange(0);
      const bool made = XUpdateFetch::RequestRangeSync(
          url, downIndex->blockOffset, downIndex->blockLength, BlockTip(*downIndex),
          [this](const std::string& u, int32_t webRet, const std::string&,
                 const std::optional<XBytes>& bytes) { OnStream(u, webRet, bytes); },
          [this](bool clear, int64_t n) { OnProgress(clear, n); }, downExit);
      if (!made) throw std::runtime_error("request not made");
    } catch (const std::exception& e) {
      // Still set only if OnStream has not run for this request, so the record is taken off the
      // loading list here instead. It stays in downIndex and is tried again unless the thread must
      // leave.
      if (downloading) {
        downloading = false;
        OnThreadAppendLoadingList(downIndex, false);
      }
      if (!IsDownExit()) OnThreadError(std::string(e.what()) + " | " + downUrl);
    }
  }
  // Whatever is still in hand goes back, so a stopped download resumes without losing it.
  if (downIndex) AddToUpdateListTail(downIndex);
  downIndex.reset();
  downloading = false;
  downloadedSize.exchange(0);
  // Blocks handed over are counted (or put back) before the exit report.
  if (mStore) mStore->WaitOwner(this);
  mOwner->OnThreadExit(mGeneration, threadId);
}

// ---- XUpdateDownloader ----

void XUpdateDownloader::SetThreadStarter(ThreadStarter starter) { gThreadStarter = std::move(starter); }

XUpdateDownloader::~XUpdateDownloader() {
  for (auto& t : TakeAllThreads()) t->Join();
}

const char* XUpdateDownloader::StatusName(XUpdateDownStatus s) {
  switch (s) {
    case XUpdateDownStatus::BootDown:
      return "BootDown";
    case XUpdateDownStatus::SilentDown:
      return "SilentDown";
    default:
      return "Idle";
  }
}

XUpdateDownStatus XUpdateDownloader::GetStatus() const {
  std::lock_guard lock(OwnerLock());
  return downStatus;
}
uint64_t XUpdateDownloader::Generation() const {
  std::lock_guard lock(OwnerLock());
  return mGeneration;
}
int32_t XUpdateDownloader::DownBatchMax() const {
  std::lock_guard lock(OwnerLock());
  return downBatchMax;
}
int32_t XUpdateDownloader::ThreadCount() const {
  std::lock_guard lock(OwnerLock());
  return static_cast<int32_t>(downThreads.size());
}
bool XUpdateDownloader::IsDownPause() const {
  std::lock_guard lock(OwnerLock());
  return isDownPause;
}

// The added 1 avoids a division by zero and keeps a complete download just under 1: 99 of 99 bytes
// gives 99 / 100 = 0.99. The floor makes 0 bytes show as 0.0002.
float XUpdateDownloader::CalcDownProgress(int64_t value, int64_t total) {
  const float rate = static_cast<float>(static_cast<double>(value) / static_cast<double>(total + 1));
  return rate > 0.0002f ? rate : 0.0002f;
}

// Only stores the job; no thread is made until StartDownload, which refuses to run while the
// status is Idle.
void XUpdateDownloader::Prepare(XUpdateDownStatus status, const std::string& url,
                                script::LuaFunctionPtr luaFunction, XOpRet::OpCallback csFunction,
                                int32_t totalCount, int64_t totalBytes, int32_t errMax, int32_t batchMax,
                                bool bLoopTest) {
  std::lock_guard lock(OwnerLock());
  downUrl = url;
  luaFunc = std::move(luaFunction);
  csFunc = std::move(csFunction);
  downTotalCount = totalCount;
  downTotalBytes = totalBytes;
  downErrorMax = errMax;
  // The script binding passes 0 for an omitted count.
  downBatchMax = batchMax < 1 ? DOWN_BATCH_DEFAULT : batchMax;
  downStatus = status;
  isDownLoopTest = bLoopTest;
}

// Called with the owner lock held. The downloader must be owned by a shared_ptr, because
// shared_from_this throws otherwise. The generation stamp lets OnThreadEvent drop the event if the
// download is cleared first.
void XUpdateDownloader::PostEvent(int32_t ret, const std::string& result, float rate,
                                  const std::string& target, bool bDispose) {
  auto e = std::make_shared<XUpdateDownEvent>(ret, result, rate, target, csFunc, luaFunc, bDispose,
                                              shared_from_this());
  e->generation = mGeneration;
  XThreadManager::AddThreadEvent(e);
}

// Posts the result, 0 for success or -1 for failure, once per download. The error limit and the
// last thread's exit can both reach this point, and the first one wins.
void XUpdateDownloader::PostFinal(int32_t ret, const std::string& result) {
  if (mFinalPosted) return;
  mFinalPosted = true;
  // The final event's call releases the script function: a release here would come before the
  // asynchronous call runs.
  mFuncHandedOver = luaFunc != nullptr;
  PostEvent(ret, result, 0.0f, std::string(), true);
}

// Returns false when nothing was prepared, when threads of an earlier download have not been
// cleared, or when no thread could be made. In the last case the start event and a final -1 are
// still posted.
bool XUpdateDownloader::StartDownload() {
  std::vector<std::shared_ptr<XUpdateDownThread>> made;
  std::shared_ptr<XUpdateBlockStore> store;
  {
    std::lock_guard lock(OwnerLock());
    if (downStatus == XUpdateDownStatus::Idle || !downThreads.empty() || !mAllThreads.empty()) return false;
    ++mGeneration;
    mFinalPosted = false;
    mLastRate = 0.0f;
    mLastProgressMs = 0;
    mInvalidCounts.clear();
    mGivenUp.clear();
    isDownPause = false;
    // Must exist before the loop below, since each thread copies the pointer as it is created.
    mStore = std::make_shared<XUpdateBlockStore>(XUpdateManager::LocalPakIndexFile);
    for (int32_t i = 0; i < downBatchMax; ++i) {
      auto t = std::make_shared<XUpdateDownThread>();
      const int32_t id = t->CreateDownThread(this, mGeneration, downStatus, downUrl, isDownLoopTest);
      // A thread that could not be made is skipped, and the download runs with those that were.
      if (id == 0) continue;
      downThreads[id] = t;
      mAllThreads.push_back(t);
      made.push_back(t);
    }
    // Posted while the threads are still gated, so it precedes their progress events. Its text is
    // the total byte count.
    PostEvent(2, std::to_string(downTotalBytes), 0.0f, std::string(), false);
    if (made.empty()) PostFinal(-1, "update down not finish | 0 / " + std::to_string(downTotalCount));
    store = mStore;
  }
  if (!made.empty()) store->StartCommitThread();
  // Started only after all are registered. A thread that finished early would otherwise find
  // downThreads empty and post the final result too soon.
  for (auto& t : made) t->StartDownThread();
  return !made.empty();
}

void XUpdateDownloader::PauseAllThreads(bool pause) {
  std::lock_guard lock(OwnerLock());
  if (pause == isDownPause) return;
  isDownPause = pause;
  for (auto& [id, t] : downThreads) t->SetDownPause(pause);
}

// Only asks the threads to leave. It is reached from OnThreadError on a download or commit thread,
// where joining would make a thread wait for itself.
void XUpdateDownloader::StopAllThreads() {
  std::lock_guard lock(OwnerLock());
  for (auto& [id, t] : downThreads) t->ExitDownThread();
}

// Hands the caller the threads to join. mAllThreads keeps a reference after OnThreadExit has
// erased the map entry; without it a leaving thread could destroy its own object and try to join
// itself.
std::vector<std::shared_ptr<XUpdateDownThread>> XUpdateDownloader::TakeAllThreads() {
  std::lock_guard lock(OwnerLock());
  for (auto& t : mAllThreads) t->ExitDownThread();
  downThreads.clear();
  return std::exchange(mAllThreads, {});
}

// Ends the download and returns the downloader to Idle. It blocks until the threads have left, so
// it must be called neither from one of them nor with the owner lock held.
void XUpdateDownloader::ClearUpdateLoader() {
  // Joined outside the lock: a leaving thread takes it for its exit report.
  for (auto& t : TakeAllThreads()) t->Join();
  std::shared_ptr<XUpdateBlockStore> store;
  {
    std::lock_guard lock(OwnerLock());
    // Taken out under the lock but stopped outside it, because the store's completion functions
    // take the owner lock.
    store = std::move(mStore);
  }
  // Its download threads are joined, so nothing is left in it.
  if (store) store->StopCommitThread();
  std::lock_guard lock(OwnerLock());
  ++mGeneration;  // anything still queued of the old download is stale now
  mFinalPosted = false;
  if (luaFunc && !mFuncHandedOver) luaFunc->Release();
  luaFunc.reset();
  mFuncHandedOver = false;
  isDownLoopTest = false;
  csFunc = nullptr;
  downUrl.clear();
  downStatus = XUpdateDownStatus::Idle;
  downTotalCount = 0;
  downFinishCount.store(0);
  downTotalBytes = 0;
  downProgressBytes = 0;
  downErrorMax = 0;
  downErrorCount.store(0);
  downBatchMax = 0;
  isDownPause = false;
  mInvalidCounts.clear();
  mGivenUp.clear();
}

void XUpdateDownloader::Destroy() { ClearUpdateLoader(); }

// Counts a stored block. The status is copied under the lock so that the history can be saved
// after the lock is released.
void XUpdateDownloader::OnThreadDownOk(uint64_t generation, int32_t, int32_t blockSize, const std::string&,
                                       const std::string& sBundleName) {
  XUpdateDownStatus status;
  {
    std::lock_guard lock(OwnerLock());
    if (generation != mGeneration) return;
    downFinishCount.fetch_add(1);
    downProgressBytes += blockSize;
    status = downStatus;
  }
  XUpdateManager::SaveHistory(
      status == XUpdateDownStatus::SilentDown ? XUpdateHistory::SilentUpdate : XUpdateHistory::BootUpdate,
      sBundleName, false);
}

// Updates one thread's byte count, adds up all threads and posts a progress event. progressBytes
// is an increment, and progressClear resets the thread's count to 0 instead.
void XUpdateDownloader::OnThreadDownProgress(uint64_t generation, int32_t threadId, const std::string& result,
                                             const std::string& sBundleName, bool progressClear,
                                             int64_t progressBytes) {
  std::lock_guard lock(OwnerLock());
  if (generation != mGeneration || mFinalPosted) return;
  int64_t sum = 0;
  for (auto& [id, t] : downThreads) {
    if (id == threadId) {
      if (progressClear)
        t->SetCurDownSize(0);
      else
        t->AddCurDownSize(progressBytes);
    }
    sum += t->GetCurDownSize();
  }
  // curl reports very often: a block under way posts at most once per interval, a written block
  // always. The rate never falls (a failed block's bytes leave the sum).
  const int64_t now = NowMs();
  // The per-thread sizes are already updated here, so a skipped event loses no bytes: the next one
  // includes them.
  if (sBundleName.empty() && !progressClear && now - mLastProgressMs < DownProgressIntervalMs.load()) return;
  mLastProgressMs = now;
  float rate = CalcDownProgress(sum + downProgressBytes, downTotalBytes);
  if (rate < mLastRate) rate = mLastRate;
  // A loop test stores blocks repeatedly and can pass the total: 1999 bytes of 999 gives 1.999,
  // reported as 1.
  if (rate > 1.0f) rate = 1.0f;
  mLastRate = rate;
  PostEvent(3, result + "-" + sBundleName, rate, sBundleName, false);
}

// Returns whether the thread may go on. With downErrorMax 3 the first two errors return true, the
// third stops all threads and posts the final -1, and later ones just return false. A limit of 0
// or less means no limit.
bool XUpdateDownloader::OnThreadError(uint64_t generation, const std::string& result) {
  std::lock_guard lock(OwnerLock());
  if (generation != mGeneration) return false;
  XLog::LogWarning(result);
  if (downErrorMax <= 0) return true;
  const int32_t count = downErrorCount.fetch_add(1) + 1;
  if (count < downErrorMax) return true;
  if (count == downErrorMax) {
    // Takes the owner lock again while it is held here, so that lock has to be recursive.
    StopAllThreads();
    PostFinal(-1, "update down error max = " + std::to_string(downErrorMax));
  }
  return false;
}

// Returns false once the record is given up. With DownInvalidBlockMax 3, two wrong arrivals return
// true and the third puts it in mGivenUp, which TakeRecord then skips.
bool XUpdateDownloader::OnThreadInvalidBlock(uint64_t generation, const XPakIndex* index) {
  std::lock_guard lock(OwnerLock());
  if (generation != mGeneration) return true;
  if (++mInvalidCounts[index] < DownInvalidBlockMax.load()) return true;
  mGivenUp.insert(index);
  return false;
}

// Returns a copy, so the caller can search its list without holding the owner lock.
std::set<const XPakIndex*> XUpdateDownloader::GivenUpRecords(uint64_t generation) const {
  std::lock_guard lock(OwnerLock());
  if (generation != mGeneration) return {};
  return mGivenUp;
}

// The last thread to leave decides the result. With 9 of 10 blocks stored it posts -1 and "9 /
// 10"; a total of 0 or a loop test ends with 0.
void XUpdateDownloader::OnThreadExit(uint64_t generation, int32_t threadId) {
  std::lock_guard lock(OwnerLock());
  if (generation != mGeneration) return;
  downThreads.erase(threadId);
  if (!downThreads.empty()) return;
  if (downTotalCount > 0 && downFinishCount.load() < downTotalCount && !isDownLoopTest)
    PostFinal(-1, "update down not finish | " + std::to_string(downFinishCount.load()) + " / " +
                      std::to_string(downTotalCount));
  else
    PostFinal(0, std::string());
}

// Delivers a posted event to its callbacks. A final event also ends the download through
// ClearUpdateLoader, which joins the threads, so this must not run on a download thread.
void XUpdateDownloader::OnThreadEvent(XThreadEvent& threadEvent) {
  // Only this downloader posts events for itself.
  auto& e = static_cast<XUpdateDownEvent&>(threadEvent);
  XUpdateDownStatus status;
  {
    std::lock_guard lock(OwnerLock());
    if (e.generation != mGeneration) return;  // of a download that has ended
    status = downStatus;
  }
  // Called with no lock held, so a callback may call back into the downloader without holding up
  // the download threads.
  e.DoThreadEventCallback();
  if (e.ret == 0) {
    XUpdateManager::OnDownloadFinished(status);
  } else if (e.ret == -1) {
    XLog::LogError("[ThreadError] ", e.result);
  }
  // Comes last because it resets the status and callbacks. Start and progress events, 2 and 3,
  // leave the download running.
  if (e.ret == 0 || e.ret == -1) ClearUpdateLoader();
}
