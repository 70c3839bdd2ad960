/*
 * Keeps head pictures on disk by key, fetches absent or outdated ones on a worker thread and hands
 * them to the components that asked. A request enters a waiting map and a queue, the download
 * worker writes the file and posts a numbered event, and OnThreadEvent on the main thread updates
 * the index and serves the components. Uploads take a similar path with their own queue and
 * worker. The thread lists, stopped workers and upload receivers are guarded by OwnerLock; the
 * index, component sets and waiting map have no lock here and must stay out of the workers' hands.
 */
#include "pak/XLocalAssetManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/XEngineVarient.h"
#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadManager.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "net/XWebManager.h"

namespace fs = std::filesystem;

namespace {

using CacheTable = std::map<std::string, std::shared_ptr<XLocalAssetManager>>;

// Guards the table of caches. Both statics live in functions, so they are built at first use and
// not in an order that depends on other files.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
// Null until the first GetInstance and again after DestroyInstance, so callers must test it under
// TableLock.
std::unique_ptr<CacheTable>& Table() {
  static std::unique_ptr<CacheTable> table;
  return table;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Queue

bool XLocalHeadQueue::Add(const std::shared_ptr<XLocalHeadLoader>& loader) {
  std::lock_guard lock(mLock);
  // mQueue links raw pointers only, so mHeld keeps each queued loader alive. A null loader or one
  // the queue refuses is not held.
  if (!loader || !mQueue.Add(loader.get())) return false;
  mHeld[loader.get()] = loader;
  return true;
}

std::shared_ptr<XLocalHeadLoader> XLocalHeadQueue::Take() {
  std::lock_guard lock(mLock);
  XLocalHeadLoader* head = mQueue.RemoveHead();
  if (!head) return nullptr;
  auto it = mHeld.find(head);
  if (it == mHeld.end()) return nullptr;
  // Ownership passes to the caller before the entry is erased; erasing first could free the
  // loader.
  std::shared_ptr<XLocalHeadLoader> loader = std::move(it->second);
  mHeld.erase(it);
  return loader;
}

int32_t XLocalHeadQueue::Count() {
  std::lock_guard lock(mLock);
  return mQueue.Count();
}

void XLocalHeadQueue::Clear() {
  std::lock_guard lock(mLock);
  mQueue.Clear();
  mHeld.clear();
}

// mHeld is not in queue order, so the keys are paired with their queue index, sorted by it and
// then stripped of it.
std::vector<std::string> XLocalHeadQueue::Keys() {
  std::lock_guard lock(mLock);
  std::vector<std::pair<int32_t, std::string>> queued;
  for (const auto& [node, loader] : mHeld) queued.emplace_back(node->QueueIndex(), loader->dataKey);
  std::sort(queued.begin(), queued.end());
  std::vector<std::string> keys;
  for (auto& [index, key] : queued) keys.push_back(std::move(key));
  return keys;
}

// ---------------------------------------------------------------------------------------------
// Workers

bool XLocalAssetDownThread::StepIdleTime(float seconds) {
  if (threadIdleExitTime <= 0.0f) return true;
  threadIdleTime += seconds;
  return threadIdleTime < threadIdleExitTime;
}

// Null once the cache is gone, because the worker holds only a weak pointer to it.
std::shared_ptr<XLocalAssetManager> XLocalAssetDownThread::Manager() const {
  return std::static_pointer_cast<XLocalAssetManager>(threadMgr.lock());
}

// The worker's loop: sleep, take one request, carry it out through Work, and repeat until told to
// exit, idle for too long or left without a cache. At the end it reports its exit, so the cache
// can take it off the list and join it later.
void XLocalAssetDownThread::ThreadStartFunc() {
  XThreadBase::ThreadStartFunc();
  const std::string name = IsUpload() ? "XLocalAssetUpThread-" : "XLocalAssetDownThread-";
  if (!Manager()) {
    XLog::LogError("unknown | lost thread data | ", threadId);
    return;
  }
  XLog::Log("[thread] " + name + std::to_string(threadId) + " start");
  for (;;) {
    SleepFor(StepSleep());
    if (IsThreadExit()) break;
    // A paused worker skips the idle count below too, so a pause does not make it end.
    if (IsThreadPause() || threadWorking.load() || curLoader) continue;
    // The cache is held for one pass only: a worker never keeps a dropped cache alive.
    std::shared_ptr<XLocalAssetManager> mgr = Manager();
    if (!mgr) break;
    threadWorking.store(true);
    try {
      curLoader = IsUpload() ? mgr->TakeWaitUp() : mgr->TakeWaitDown();
      if (curLoader) {
        ResetIdleTime();
        Work(*mgr);
      } else {
        if (!StepIdleTime(threadStepTime)) break;
        threadWorking.store(false);
      }
    } catch (const std::exception& error) {
      // An exception ends only this request. The flag is cleared first, or the test at the top of
      // the loop would skip every later pass.
      threadWorking.store(false);
      const std::string text = std::string(error.what()) + " | " + threadMgrTag;
      // The report methods take this lock again on the same thread, so it has to be recursive.
      // Holding it here keeps the error and the cancel together.
      std::lock_guard lock(mgr->OwnerLock());
      const bool goOn = IsUpload() ? mgr->FromUpThreadError(text) : mgr->FromDownThreadError(text);
      // Work's answer resets curLoader after reporting, so a request that was already answered
      // gets no second cancel.
      if (curLoader) {
        if (IsUpload())
          mgr->FromUpThreadUpCancel(threadId, curLoader->dataKey);
        else
          mgr->FromDownThreadDownCancel(threadId, curLoader->dataKey);
      }
      curLoader.reset();
      if (!goOn) ExitThread();
    }
  }
  curLoader.reset();
  XLog::Log("[thread] " + name + std::to_string(threadId) + " exit");
  // Fetched afresh, since the cache may have gone while the loop ran; then nobody is left to
  // report to.
  std::shared_ptr<XLocalAssetManager> mgr = Manager();
  if (!mgr) return;
  std::lock_guard lock(mgr->OwnerLock());
  if (IsUpload())
    mgr->FromUpThreadExit(threadId);
  else
    mgr->FromDownThreadExit(threadId);
}

// Downloads one picture and reports exactly one outcome for its key: event 12 once the file is in
// place, or 13 after an error was counted. The answer function refers to locals of this method, so
// it must run before the method returns.
void XLocalAssetDownThread::Work(XLocalAssetManager& mgr) {
  // A copy of its own, because the answer function resets curLoader while the loader is still
  // needed.
  const std::shared_ptr<XLocalHeadLoader> loader = curLoader;
  bool answered = false;
  bool pause = false;
  auto done = [&](const std::string& url, int32_t webRet, const std::string& text,
                  const std::optional<XBytes>& bytes) {
    answered = true;
    threadWorking.store(false);
    std::string failure;
    if (webRet >= 0 && bytes) {
      const int64_t size = static_cast<int64_t>(bytes->size());
      // The limit is read again here, so a value changed during the transfer decides whether the
      // picture is kept.
      if (size > XLocalAssetManager::headDownBytesMax.load()) {
        failure = "head image too large | " + std::to_string(size) + " | " + loader->dataKey;
      } else {
        std::string error;
        std::error_code ec;
        // The error code keeps a missing ".meta" file from throwing. It goes before the write, so
        // it does not remain beside the new picture.
        fs::remove(loader->dataPath + ".meta", ec);
        // A picture only ever appears whole: written beside its place, then renamed over it.
        const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (XFileUtil::WriteFileAtomic(loader->dataPath, data, error)) {
          std::lock_guard lock(mgr.OwnerLock());
          mgr.FromDownThreadDownOk(threadId, loader->dataKey, url, text);
          curLoader.reset();
          return;
        }
        failure = "head image write failed | " + error + " | " + loader->dataPath;
      }
    } else {
      failure = text.empty() ? "download failed | " + url : text;
    }
    std::lock_guard lock(mgr.OwnerLock());
    const bool goOn = mgr.FromDownThreadError(failure);
    // Given up also at the error limit, so a later request for the key is not ignored for ever.
    mgr.FromDownThreadDownCancel(threadId, loader->dataKey);
    curLoader.reset();
    if (goOn)
      pause = true;
    else
      ExitThread();
  };
  // Addresses come from other players: the cap bounds the transfer itself, not only what is kept.
  const int64_t cap = std::max<int64_t>(1, XLocalAssetManager::headDownBytesMax.load());
  XWebManager::ThreadDownFile(loader->dataUrl, "XLocalAssetDownThread-" + loader->dataKey, retryMaxCount,
                              done, nullptr, static_cast<uint64_t>(cap));
  // Without a web manager nothing answers; the request must not stay held for ever.
  if (!answered) done(loader->dataUrl, -1, "no web manager | " + loader->dataUrl, std::nullopt);
  if (pause) SleepFor(ErrorPause());
}

// Uploads one file and reports 22 or 23 for its key. Unlike a download, a single failure ends the
// worker, without counting towards an error limit.
void XLocalAssetUpThread::Work(XLocalAssetManager& mgr) {
  const std::shared_ptr<XLocalHeadLoader> loader = curLoader;
  bool answered = false;
  auto done = [&](const std::string& url, int32_t webRet, const std::string& text,
                  const std::optional<std::string>&) {
    answered = true;
    threadWorking.store(false);
    std::lock_guard lock(mgr.OwnerLock());
    if (webRet >= 0) {
      mgr.FromUpThreadUpOk(threadId, loader->dataKey, url, text);
    } else {
      // The script waiting for the upload's end hears of the failure too.
      mgr.FromUpThreadUpCancel(threadId, loader->dataKey);
      mgr.FromUpThreadError(text.empty() ? "upload failed | " + url : text);
      ExitThread();
    }
    curLoader.reset();
  };
  // Asked between attempts, so a worker that was told to exit does not use up its remaining
  // retries.
  auto retry = [this](int32_t, const std::string&) { return !IsThreadExit(); };
  XWebManager::AWS_REST_TryUploadFile(loader->dataUrl, loader->dataPath,
                                      "XLocalAssetUpThread-" + loader->dataKey, retryMaxCount, done, nullptr,
                                      retry);
  if (!answered) done(loader->dataUrl, -1, "no web manager | " + loader->dataUrl, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// The caches by tag

XLocalAssetManager::XLocalAssetManager()
    : headLocal_downThreads(
          std::make_unique<XKeyValueList<int32_t, std::shared_ptr<XLocalAssetDownThread>>>()),
      headLocal_waitDownQueue(std::make_unique<XLocalHeadQueue>(maxWaitDownQueue)),
      headLocal_upThreads(std::make_unique<XKeyValueList<int32_t, std::shared_ptr<XLocalAssetUpThread>>>()),
      headLocal_waitUpQueue(std::make_unique<XLocalHeadQueue>(3)) {}

// Workers are told to exit under the lock but joined outside it, since one of them may be waiting
// for that lock.
XLocalAssetManager::~XLocalAssetManager() {
  {
    std::lock_guard lock(OwnerLock());
    StopDownThreadsLocked();
    StopUpThreadsLocked();
  }
  JoinEnded(true);
  // A worker holds a strong reference during a pass, so the last one can fall on a worker thread;
  // the script function is therefore passed to the main thread to be freed. After Destroy it is
  // already null.
  if (upEndLuaFunc) XThreadEventQueue::FreeOnMainThread(std::move(upEndLuaFunc));
}

// Returns the cache for the tag and creates it at the first request; an empty tag gives null. The
// table lock covers both search and insertion, so two threads asking for one tag get the same
// cache.
std::shared_ptr<XLocalAssetManager> XLocalAssetManager::GetInstance(const std::string& tag) {
  if (tag.empty()) return nullptr;
  std::lock_guard lock(TableLock());
  auto& table = Table();
  if (!table) {
    table = std::make_unique<CacheTable>();
    // The thread manager's destruction stops every cache's workers.
    XThreadManager::SetStopHook(XThreadStopStep::LocalAsset, [] { XLocalAssetManager::DestroyInstance(); });
  }
  auto it = table->find(tag);
  if (it != table->end()) return it->second;
  auto cache = std::make_shared<XLocalAssetManager>();
  cache->mgrTag = tag;
  cache->threadMgrTag = tag;
  table->emplace(tag, cache);
  return cache;
}

bool XLocalAssetManager::DelInstance(const std::string& tag) {
  if (tag.empty()) return false;
  // Declared before the lock, so it is destroyed after the lock is released. If this was the last
  // reference, the destructor joins workers without blocking the table for other threads.
  std::shared_ptr<XLocalAssetManager> removed;
  std::lock_guard lock(TableLock());
  auto& table = Table();
  if (!table) return false;
  auto it = table->find(tag);
  if (it == table->end()) return false;
  removed = std::move(it->second);
  table->erase(it);
  return true;
}

// The table is moved out under the lock and the caches are destroyed outside it, since Destroy
// waits for workers. A later GetInstance starts a new table and sets the stop hook again.
void XLocalAssetManager::DestroyInstance() {
  std::unique_ptr<CacheTable> table;
  {
    std::lock_guard lock(TableLock());
    table = std::move(Table());
  }
  if (!table) return;
  for (auto& [tag, cache] : *table) cache->Destroy();
}

// ---------------------------------------------------------------------------------------------
// Index

bool XLocalAssetManager::LoadAllLocalAssets_HeadLocal(const std::string& dirPath) {
  std::string folder = dirPath;
  if (folder.empty()) {
    const std::optional<std::string> cacheRoot = XEngineVarient::AppCachePath();
    if (cacheRoot && !cacheRoot->empty()) folder = XFileUtil::PathConcat(*cacheRoot, mgrTag);
    if (folder.empty()) {
      XLog::LogError("Load LocalHeadIndex failed | ", folder);
      return false;
    }
  }
  // The folder is named by a script or comes from a field that scripts can set: it must lie
  // inside the writable folders, and the cache keeps the canonical path that passed.
  const std::optional<std::string> checked = XPathGuard::CheckedPath(folder);
  if (!checked) {
    XLog::LogError("Load LocalHeadIndex failed | ", folder);
    return false;
  }
  folder = *checked;
  try {
    XFileUtil::DirectoryCreate(folder);
  } catch (const std::exception& error) {
    XLog::LogError("Load LocalHeadIndex failed | ", error.what(), " | ", folder);
    return false;
  }
  const std::string indexPath = XFileUtil::PathConcat(folder, XLocalHeadIndex::XLOCAL_HEAD_INDEX_NAME);
  // The old index gives up its textures before it is replaced. The new one stays in place even if
  // loading it fails below.
  if (headLocal_LocalIndex) headLocal_LocalIndex->ClearAllTextures();
  headLocal_LocalIndex = std::make_unique<XLocalHeadIndex>(indexPath);
  if (!headLocal_LocalIndex->LoadLocalHeadIndex()) {
    XLog::LogError("Load LocalHeadIndex failed | ", indexPath);
    return false;
  }
  return true;
}

void XLocalAssetManager::ClearLocalAsset_HeadLocal() {
  if (headLocal_LocalIndex) headLocal_LocalIndex->ClearAllTextures();
}

std::shared_ptr<XLocalHeadLine> XLocalAssetManager::DeleteLocalAsset_HeadLocal(const std::string& key) {
  if (!headLocal_LocalIndex) return nullptr;
  return headLocal_LocalIndex->DeleteLocalHeadLine(key);
}

std::shared_ptr<XLocalHeadLine> XLocalAssetManager::AppendLocalAsset_HeadLocal(const std::string& key,
                                                                               int64_t uptime,
                                                                               const std::string& filename) {
  if (!headLocal_LocalIndex) return nullptr;
  return headLocal_LocalIndex->AppendLocalHeadLine(key, uptime, filename);
}

std::shared_ptr<XLocalHeadLine> XLocalAssetManager::FindLocalAsset_HeadLocal(const std::string& key) {
  if (!headLocal_LocalIndex) return nullptr;
  return headLocal_LocalIndex->FindLocalHeadLine(key);
}

std::optional<std::string> XLocalAssetManager::NameOfLocalAsset_HeadLocal(const std::string& key,
                                                                          int32_t index) {
  if (!headLocal_LocalIndex) return std::nullopt;
  // The key becomes part of a file name, so an unsafe one is refused before the name is built.
  if (!XLocalHeadIndex::IsSafeHeadName(key)) {
    XLog::LogWarning("unsafe head key | ", key);
    return std::nullopt;
  }
  return XLocalHeadLine::NameOfHead(key, index);
}

std::optional<std::string> XLocalAssetManager::PathOfLocalAsset_HeadLocal(const std::string& fileName) {
  if (!headLocal_LocalIndex) return std::nullopt;
  // Tested again although NameOfLocalAsset_HeadLocal tests the key, because callers can pass a
  // file name from elsewhere.
  if (!XLocalHeadIndex::IsSafeHeadName(fileName)) return std::nullopt;
  return XFileUtil::PathConcat(headLocal_LocalIndex->indexDirPath, fileName);
}

// ---------------------------------------------------------------------------------------------
// Components and requests

bool XLocalAssetManager::AddAgent(AgentSet& set, XLocalHeadAgent* agent) {
  engine::Ref<XLocalHeadAgent> ref(agent);
  for (const auto& held : set)
    if (held.SameAs(ref)) return false;
  set.push_back(ref);
  return true;
}

bool XLocalAssetManager::RemoveAgent(AgentSet& set, XLocalHeadAgent* agent) {
  engine::Ref<XLocalHeadAgent> ref(agent);
  const auto before = set.size();
  set.erase(std::remove_if(set.begin(), set.end(), [&](const auto& held) { return held.SameAs(ref); }),
            set.end());
  return set.size() != before;
}

// Registers the component, then serves it from the index if the key is known. An outdated picture
// is shown at once and a download queued behind it; a current one ends the request here.
void XLocalAssetManager::OnAgentRequestAsset_HeadLocal(XLocalHeadAgent* agent) {
  if (!agent || !agent->IsValidHeadRequest()) return;
  OnAgentInsert_HeadLocal(agent);
  if (auto line = FindLocalAsset_HeadLocal(agent->agentKey)) {
    agent->OnHeadLoadedFromMgr(agent->agentKey, line->GetHeadTex2D(), line->headPath);
    if (!line->IsNeedUpdate(agent->headUptime)) return;
    agent->MarkIsNeedUpdate();
  }
  InsertWaitDown_HeadLocal(agent->agentKey, agent);
}

bool XLocalAssetManager::OnAgentInsert_HeadLocal(XLocalHeadAgent* agent) {
  if (!agent || agent->agentKey.empty()) return false;
  return AddAgent(headLocal_workAgents[agent->agentKey], agent);
}

// Finds the set by the component's present agentKey, so it must be called before that key changes.
// The last component to leave takes the set with it.
void XLocalAssetManager::OnAgentRemove_HeadLocal(XLocalHeadAgent* agent) {
  if (!agent) return;
  auto it = headLocal_workAgents.find(agent->agentKey);
  if (it == headLocal_workAgents.end()) return;
  RemoveAgent(it->second, agent);
  if (it->second.empty()) headLocal_workAgents.erase(it);
}

// Queues one download for the key and makes sure a worker runs. A component without an address is
// parked until ResetNullUrlList supplies one. False covers refusals as well as a key that is
// already waiting.
bool XLocalAssetManager::InsertWaitDown_HeadLocal(const std::string& key, XLocalHeadAgent* agent) {
  if (!agent) return false;
  if (agent->headUrl.empty()) {
    InsertNullUrl(agent);
    return false;
  }
  // The entry stays until event 12 or 13 is handled, so a key is not queued twice while its
  // transfer runs. Later components still get the picture, because they are registered under the
  // key.
  if (headLocal_waitDownLoaders.count(key)) return false;
  std::optional<std::string> name = NameOfLocalAsset_HeadLocal(key, 0);
  if (!name) {
    XLog::LogError("NameOf LocalAsset_HeadLocal error | ", key);
    return false;
  }
  std::optional<std::string> path = PathOfLocalAsset_HeadLocal(*name);
  if (!path) {
    XLog::LogError("PathOf LocalAsset_HeadLocal error | ", key);
    return false;
  }
  if (WaitDownCount() >= maxWaitDownQueue) {
    XLog::LogWarning("waitDownQueue is Full | ", key, "|max = ", maxWaitDownQueue);
    return false;
  }
  auto loader = std::make_shared<XLocalHeadLoader>();
  loader->dataKey = key;
  // The address and time of the first component to ask are used for the whole request.
  loader->SetLoaderInfo(agent->headUrl, *path, agent->headUptime, *name);
  headLocal_waitDownLoaders[key] = loader;
  headLocal_waitDownQueue->Add(loader);
  // Does nothing while a worker is listed; that worker finds the new request in the queue by
  // itself.
  StartDownThreads();
  return true;
}

// Forgets the request but does not take it out of the queue. If it is still downloaded, event 12
// finds no entry and is ignored.
void XLocalAssetManager::RemoveWaitLoader_HeadLocal(const std::string& key) {
  headLocal_waitDownLoaders.erase(key);
}

std::shared_ptr<XLocalHeadLoader> XLocalAssetManager::FindWaitLoader_HeadLocal(const std::string& key) {
  auto it = headLocal_waitDownLoaders.find(key);
  return it == headLocal_waitDownLoaders.end() ? nullptr : it->second;
}

void XLocalAssetManager::InsertNullUrl(XLocalHeadAgent* agent) {
  if (!agent || agent->agentKey.empty()) return;
  // The dictionary and the key list change together: a key enters the list only with its first
  // component, so it stands there once.
  auto [it, added] = headLocals_NullUrlDic.try_emplace(agent->agentKey);
  if (added) headLocals_NullUrlKeyList.push_back(agent->agentKey);
  AddAgent(it->second, agent);
}

void XLocalAssetManager::RemoveNullUrl(XLocalHeadAgent* agent) {
  if (!agent || agent->agentKey.empty()) return;
  auto it = headLocals_NullUrlDic.find(agent->agentKey);
  if (it == headLocals_NullUrlDic.end()) return;
  RemoveAgent(it->second, agent);
  if (!it->second.empty()) return;
  // The list is cleaned first, because it->first is no longer valid once the dictionary entry is
  // erased.
  headLocals_NullUrlKeyList.erase(
      std::remove(headLocals_NullUrlKeyList.begin(), headLocals_NullUrlKeyList.end(), it->first),
      headLocals_NullUrlKeyList.end());
  headLocals_NullUrlDic.erase(it);
}

// Releases the components parked under the key: with an address they request their picture again,
// with an empty one they show the default image and are no longer parked.
void XLocalAssetManager::ResetNullUrlList(const std::string& key, const std::string& headUrl,
                                          int64_t headUptime) {
  auto it = headLocals_NullUrlDic.find(key);
  if (it == headLocals_NullUrlDic.end()) return;
  // Moved out before the loop, because the components called there may register again and change
  // the dictionary.
  AgentSet agents = std::move(it->second);
  headLocals_NullUrlDic.erase(it);
  headLocals_NullUrlKeyList.erase(
      std::remove(headLocals_NullUrlKeyList.begin(), headLocals_NullUrlKeyList.end(), key),
      headLocals_NullUrlKeyList.end());
  for (const auto& ref : agents) {
    XLocalHeadAgent* agent = ref.Get();
    // Skips components that are gone or have taken another key since they were parked.
    if (!agent || agent->agentKey != key) continue;
    if (headUrl.empty()) {
      agent->SetDefaultImg();
    } else {
      agent->headUrl = headUrl;
      agent->headUptime = headUptime;
      OnAgentRequestAsset_HeadLocal(agent);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Workers

bool XLocalAssetManager::SetThreadMgrInfo(float stepTime, float idleExitTime, int32_t threadCnt,
                                          int32_t retryMax, bool bTest) {
  (void)threadCnt;
  // The times reach the next download worker that is started; a running one keeps its own. The
  // thread count passed in is ignored and stays 1.
  std::lock_guard lock(OwnerLock());
  threadStepTime = stepTime;
  threadIdleExitTime = idleExitTime;
  threadRetryMax = retryMax;
  threadMgrTest = bTest;
  threadCount = 1;
  return true;
}

// Starts the single download worker and returns false if one is listed, if thread creation fails
// or after Destroy, which removes the list. Needs the cache to be owned by a shared_ptr, because
// it calls shared_from_this.
bool XLocalAssetManager::StartDownThreads() {
  // Must come before the lock: joining while holding it would make a worker that wants to report
  // wait for this thread.
  JoinEnded(false);
  std::lock_guard lock(OwnerLock());
  if (!headLocal_downThreads || headLocal_downThreads->Count() > 0) return false;
  // Set at every start, whatever SetThreadMgrInfo stored: no test mode, 3 retries, one worker.
  threadMgrTest = false;
  threadRetryMax = 3;
  threadCount = 1;
  auto self = std::static_pointer_cast<XThreadObj>(shared_from_this());
  auto worker = std::make_shared<XLocalAssetDownThread>();
  const int32_t id = worker->CreateThread(self, threadStepTime, 0, threadMgrTest);
  if (id == 0) {
    XLog::LogError("CreateThread | ", "no thread", " | ", mgrTag);
    return false;
  }
  worker->SetThreadId(id);
  worker->threadIdleExitTime = threadIdleExitTime;
  worker->retryMaxCount = threadRetryMax;
  // Listed and fully set up before it starts, so the worker runs with its final settings and its
  // exit report finds it under this id.
  headLocal_downThreads->Add(id, worker);
  worker->StartThread();
  return true;
}

bool XLocalAssetManager::StartUpThreads(int32_t retryMax) {
  JoinEnded(false);
  std::lock_guard lock(OwnerLock());
  if (!headLocal_upThreads || headLocal_upThreads->Count() > 0) return false;
  auto self = std::static_pointer_cast<XThreadObj>(shared_from_this());
  auto worker = std::make_shared<XLocalAssetUpThread>();
  const int32_t id = worker->CreateThread(self, 0.03f, 0, false);
  if (id == 0) {
    XLog::LogError("CreateThread | ", "no thread", " | ", mgrTag);
    return false;
  }
  worker->SetThreadId(id);
  // The upload worker leaves after about a second without work; until then
  // StartUploadByThread_HeadLocal refuses another upload.
  worker->threadIdleExitTime = 1.0f;
  worker->retryMaxCount = retryMax;
  headLocal_upThreads->Add(id, worker);
  worker->StartThread();
  return true;
}

// The caller must hold OwnerLock. Workers are only told to exit and moved to mStopped, not joined,
// because this also runs on a worker's own thread through the error reports.
void XLocalAssetManager::StopDownThreadsLocked() {
  if (!headLocal_downThreads) return;
  for (const auto& worker : headLocal_downThreads->GetValueList()) {
    worker->ExitThread();
    mStopped.push_back(worker);
  }
  headLocal_downThreads->Clear();
}

void XLocalAssetManager::StopUpThreadsLocked() {
  if (!headLocal_upThreads) return;
  for (const auto& worker : headLocal_upThreads->GetValueList()) {
    worker->ExitThread();
    mStopped.push_back(worker);
  }
  headLocal_upThreads->Clear();
}

void XLocalAssetManager::StopDownThreads() {
  std::lock_guard lock(OwnerLock());
  StopDownThreadsLocked();
}

void XLocalAssetManager::StopUpThreads() {
  std::lock_guard lock(OwnerLock());
  StopUpThreadsLocked();
}

// Joins stopped workers: with false only those already done, so the caller hardly waits; with true
// all of them, each for at most JoinBound.
void XLocalAssetManager::JoinEnded(bool all) {
  std::vector<std::shared_ptr<XThreadBase>> joining;
  {
    std::lock_guard lock(OwnerLock());
    for (auto it = mStopped.begin(); it != mStopped.end();) {
      if (all || (*it)->IsThreadDone()) {
        joining.push_back(std::move(*it));
        it = mStopped.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outside every lock: a worker may be waiting for the cache's lock to report.
  for (auto& worker : joining) worker->JoinThread(XThreadBase::JoinBound());
}

void XLocalAssetManager::PauseDownThreads(bool bPause) {
  std::lock_guard lock(OwnerLock());
  if (!headLocal_downThreads) return;
  for (const auto& worker : headLocal_downThreads->GetValueList()) worker->SetThreadPause(bPause);
}

void XLocalAssetManager::PauseUpThreads(bool bPause) {
  std::lock_guard lock(OwnerLock());
  if (!headLocal_upThreads) return;
  for (const auto& worker : headLocal_upThreads->GetValueList()) worker->SetThreadPause(bPause);
}

int32_t XLocalAssetManager::DownThreadCount() {
  std::lock_guard lock(OwnerLock());
  return headLocal_downThreads ? headLocal_downThreads->Count() : 0;
}

int32_t XLocalAssetManager::UpThreadCount() {
  std::lock_guard lock(OwnerLock());
  return headLocal_upThreads ? headLocal_upThreads->Count() : 0;
}

// Replaces both receivers under the lock, since Post reads them on the upload worker. A Lua
// function that is replaced is released first.
void XLocalAssetManager::SetUploadEndFunction(script::LuaFunctionPtr luaFunc, XOpRet::OpCallback csFunc) {
  std::lock_guard lock(OwnerLock());
  upEndCsFunc = std::move(csFunc);
  if (upEndLuaFunc) upEndLuaFunc->Release();
  upEndLuaFunc = std::move(luaFunc);
}

// Accepts one upload at a time: false while an upload worker is listed, including its idle time
// after the last file.
bool XLocalAssetManager::StartUploadByThread_HeadLocal(const std::string& key, const std::string& dataUrl,
                                                       const std::string& dataPath, int32_t retryMax) {
  if (UpThreadCount() > 0 || !headLocal_waitUpQueue) return false;
  auto loader = std::make_shared<XLocalHeadLoader>();
  loader->dataKey = key;
  loader->SetLoaderInfo(dataUrl, dataPath, 0, std::string());
  headLocal_waitUpQueue->Add(loader);
  StartUpThreads(retryMax);
  return true;
}

std::optional<std::vector<uint8_t>> XLocalAssetManager::getImageByte(const std::string& dataPath) {
  std::ifstream in(dataPath, std::ios::binary | std::ios::ate);
  if (!in.is_open()) return std::nullopt;
  // The file was opened at its end, so the position is the size; a negative one means the query
  // failed.
  const std::streamoff size = in.tellg();
  if (size < 0 || size > XFileUtil::XFILE_READ_BYTES_LIMIT.load()) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // A short read gives no result rather than a partly filled buffer. An empty file gives an empty
  // vector, not nullopt.
  if (!in) return std::nullopt;
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// Reports (worker side, under the cache's lock)

void XLocalAssetManager::Post(int32_t ret, const std::string& result, const std::string& target,
                              bool toUploadReceivers) {
  XThreadManager::AddThreadEvent(ret, result, 0.0f, target, toUploadReceivers ? upEndCsFunc : nullptr,
                                 toUploadReceivers ? upEndLuaFunc : nullptr, false, shared_from_this());
}

// Counts download errors and returns whether the worker may go on. With threadErrorMax 3, errors 1
// and 2 return true, the third stops the workers and posts -1, and a fourth returns false without
// another event. A maximum of 0 or less sets no limit, and a success does not lower the count.
bool XLocalAssetManager::FromDownThreadError(const std::string& text) {
  std::lock_guard lock(OwnerLock());
  XLog::LogWarning(text);
  if (threadErrorMax <= 0) return true;
  const int32_t count = ++threadErrorCount;
  if (count < threadErrorMax) return true;
  if (count == threadErrorMax) {
    StopDownThreadsLocked();
    Post(-1, "thread error max = " + std::to_string(threadErrorMax), std::string(), false);
  }
  return false;
}

// The first error already stops the upload worker, so the result is always false.
bool XLocalAssetManager::FromUpThreadError(const std::string& text) {
  std::lock_guard lock(OwnerLock());
  XLog::LogWarning(text);
  StopUpThreadsLocked();
  Post(-1, text, std::string(), false);
  return false;
}

void XLocalAssetManager::FromDownThreadExit(int32_t id) {
  std::lock_guard lock(OwnerLock());
  if (headLocal_downThreads) {
    // A worker cannot join itself, so it moves to mStopped for the main thread. One that was
    // stopped earlier is no longer listed and is not added twice.
    if (auto worker = headLocal_downThreads->TakeValueByKey(id)) {
      worker->ExitThread();
      mStopped.push_back(worker);
    }
    // With another worker listed the exit event is left out, as downloads are still being served.
    if (headLocal_downThreads->Count() > 0) return;
  }
  Post(11, std::string(), std::string(), false);
}

void XLocalAssetManager::FromUpThreadExit(int32_t id) {
  std::lock_guard lock(OwnerLock());
  if (headLocal_upThreads) {
    if (auto worker = headLocal_upThreads->TakeValueByKey(id)) {
      worker->ExitThread();
      mStopped.push_back(worker);
    }
    if (headLocal_upThreads->Count() > 0) return;
  }
  Post(21, std::string(), std::string(), false);
}

void XLocalAssetManager::FromDownThreadDownOk(int32_t id, const std::string& key, const std::string& url,
                                              const std::string& text) {
  (void)id;
  (void)text;
  std::lock_guard lock(OwnerLock());
  // Carries only the address and the key; the main thread finds file name and time in the waiting
  // map.
  Post(12, url, key, false);
}

void XLocalAssetManager::FromDownThreadDownCancel(int32_t id, const std::string& key) {
  (void)id;
  std::lock_guard lock(OwnerLock());
  Post(13, std::string(), key, false);
}

void XLocalAssetManager::FromUpThreadUpOk(int32_t id, const std::string& key, const std::string& url,
                                          const std::string& text) {
  (void)id;
  (void)text;
  std::lock_guard lock(OwnerLock());
  Post(22, url, key, true);
}

void XLocalAssetManager::FromUpThreadUpCancel(int32_t id, const std::string& key) {
  (void)id;
  // Goes to the upload receivers as well, so a failed upload also reaches whoever waits for its
  // end.
  std::lock_guard lock(OwnerLock());
  Post(23, std::string(), key, true);
}

// ---------------------------------------------------------------------------------------------
// Main thread

void XLocalAssetManager::OnThreadEvent(XThreadEvent& threadEvent) {
  XThreadObj::OnThreadEvent(threadEvent);
  switch (threadEvent.ret) {
    case 11:
    case 21:
      // The last worker left its list before posting this. A worker listed now was started
      // since, for a newer request: stopping it would drop that request without a report.
      JoinEnded(false);
      break;
    case 12: {
      auto it = headLocal_waitDownLoaders.find(threadEvent.target);
      if (it == headLocal_waitDownLoaders.end()) break;
      const std::shared_ptr<XLocalHeadLoader> loader = it->second;
      // Erased before anything can stop this case, so the key can be requested again even if the
      // index refuses the picture.
      headLocal_waitDownLoaders.erase(it);
      if (!headLocal_LocalIndex) break;
      auto line = headLocal_LocalIndex->AppendLocalHeadLine(loader->dataKey, loader->headUptime,
                                                            loader->headFilename);
      if (!line) break;
      auto agents = headLocal_workAgents.find(loader->dataKey);
      if (agents == headLocal_workAgents.end()) break;
      const AgentSet copy = agents->second;  // a component may unregister while it is handed the picture
      for (const auto& ref : copy)
        if (XLocalHeadAgent* agent = ref.Get())
          agent->OnHeadLoadedFromMgr(loader->dataKey, line->GetHeadTex2D(), line->headPath);
      break;
    }
    case 13:
      // Without this the key would count as waiting, and InsertWaitDown_HeadLocal would refuse it
      // from then on.
      headLocal_waitDownLoaders.erase(threadEvent.target);
      break;
    case -1:
      XLog::LogError("[ThreadError] ", threadEvent.result);
      break;
    default:
      break;
  }
}

// Stops the cache for good: with both thread lists gone, StartDownThreads and StartUpThreads
// return false from here on, even for those who still hold the cache.
void XLocalAssetManager::Destroy() {
  {
    std::lock_guard lock(OwnerLock());
    threadMgrTest = false;
    threadMgrPause = false;
    threadErrorCount = 0;
    StopDownThreadsLocked();
    // Reset only after the workers were moved to mStopped, or they could no longer be joined.
    headLocal_downThreads.reset();
    StopUpThreadsLocked();
    if (upEndLuaFunc) {
      upEndLuaFunc->Release();
      upEndLuaFunc.reset();
    }
    upEndCsFunc = nullptr;
    headLocal_upThreads.reset();
  }
  // Outside the lock, so workers can deliver their last reports, and before the queues are
  // cleared, since workers take requests from them.
  JoinEnded(true);
  headLocal_waitDownLoaders.clear();
  if (headLocal_waitDownQueue) headLocal_waitDownQueue->Clear();
  if (headLocal_waitUpQueue) headLocal_waitUpQueue->Clear();
  headLocal_workAgents.clear();
  if (headLocal_LocalIndex) headLocal_LocalIndex->ClearAllTextures();
  headLocal_LocalIndex.reset();
  headLocals_NullUrlDic.clear();
  headLocals_NullUrlKeyList.clear();
  XThreadObj::Destroy();
}
