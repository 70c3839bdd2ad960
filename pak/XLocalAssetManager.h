#pragma once
// XLocalAssetManager: the head-image cache of one tag. Answers head-image components at once
// from its folder, downloads missing or older pictures on one background worker, records them in
// its index, hands the textures to every live component of the key, and uploads one picture file
// at a time on a second worker.
//
// Threads and locks: the cache's lock (OwnerLock) guards the two worker lists and is taken by
// the workers for every report; each queue has its own innermost lock. The dictionaries, the
// index and its file are touched on the main thread only; a worker writes only the picture of
// the request it holds. Events are posted under the cache's lock (cache lock, then queue lock).

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptState.h"
#include "core/thread/XOpRet.h"
#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadObj.h"
#include "engine/Object.h"
#include "foundation/XKeyValueList.h"
#include "foundation/XPriorityQueueFast.h"
#include "pak/XLocalHeadAgent.h"
#include "pak/XLocalHeadIndex.h"

class XLocalAssetConst {
 public:
  static inline std::string XLOCAL_ASSET_TAG_HEAD = "XLocalHeads";
};

// One download or upload request; a node of the request queues.
class XLocalHeadLoader : public XPriorityQueueFastNode {
 public:
  void SetLoaderInfo(std::string url, std::string path, int64_t uptime, std::string filename) {
    dataUrl = std::move(url);
    dataPath = std::move(path);
    headUptime = uptime;
    headFilename = std::move(filename);
  }

  std::string dataKey;
  std::string dataUrl;
  std::string dataPath;
  int64_t headUptime = 0;
  std::string headFilename;
};

class XLocalAssetManager;

// A queue of requests with its own lock; it also keeps every queued record alive.
class XLocalHeadQueue {
 public:
  explicit XLocalHeadQueue(int32_t capacity) : mQueue(capacity) {}
  bool Add(const std::shared_ptr<XLocalHeadLoader>& loader);
  std::shared_ptr<XLocalHeadLoader> Take();
  int32_t Count();
  void Clear();
  // The keys of the queued requests, in heap order (the next one first).
  std::vector<std::string> Keys();

 private:
  std::mutex mLock;
  XPriorityQueueFast<XLocalHeadLoader> mQueue;
  std::map<XLocalHeadLoader*, std::shared_ptr<XLocalHeadLoader>> mHeld;
};

// The download worker; XLocalAssetUpThread is its twin for uploads.
class XLocalAssetDownThread : public XThreadBase {
 public:
  // With an exit time above 0: adds the seconds and answers false once the idle time reaches it.
  bool StepIdleTime(float seconds);
  void ResetIdleTime() { threadIdleTime = 0.0f; }

  void ThreadStartFunc() override;

  float threadIdleTime = 0.0f;
  float threadIdleExitTime = 8.0f;
  int32_t retryMaxCount = 3;

 protected:
  virtual bool IsUpload() const { return false; }
  std::shared_ptr<XLocalAssetManager> Manager() const;
  // One request, blocking; reports its own end.
  virtual void Work(XLocalAssetManager& mgr);
  // The held request (worker thread only).
  std::shared_ptr<XLocalHeadLoader> curLoader;
};

class XLocalAssetUpThread : public XLocalAssetDownThread {
 protected:
  bool IsUpload() const override { return true; }
  void Work(XLocalAssetManager& mgr) override;
};

class XLocalAssetManager : public XThreadObj {
 public:
  static constexpr int32_t maxWaitDownQueue = 64;
  // The largest picture accepted from a download, in bytes.
  static inline std::atomic<int64_t> headDownBytesMax{4 * 1024 * 1024};

  XLocalAssetManager();
  ~XLocalAssetManager() override;

  // ---- the caches by tag ----
  static std::shared_ptr<XLocalAssetManager> GetInstance(const std::string& tag);
  static bool DelInstance(const std::string& tag);
  static void DestroyInstance();

  // ---- index ----
  bool LoadAllLocalAssets_HeadLocal(const std::string& dirPath);
  void ClearLocalAsset_HeadLocal();
  std::shared_ptr<XLocalHeadLine> DeleteLocalAsset_HeadLocal(const std::string& key);
  std::shared_ptr<XLocalHeadLine> AppendLocalAsset_HeadLocal(const std::string& key, int64_t uptime,
                                                             const std::string& filename);
  std::shared_ptr<XLocalHeadLine> FindLocalAsset_HeadLocal(const std::string& key);
  std::optional<std::string> NameOfLocalAsset_HeadLocal(const std::string& key, int32_t index);
  std::optional<std::string> PathOfLocalAsset_HeadLocal(const std::string& fileName);

  // ---- components and requests (main thread) ----
  void OnAgentRequestAsset_HeadLocal(XLocalHeadAgent* agent);
  bool OnAgentInsert_HeadLocal(XLocalHeadAgent* agent);
  void OnAgentRemove_HeadLocal(XLocalHeadAgent* agent);
  bool InsertWaitDown_HeadLocal(const std::string& key, XLocalHeadAgent* agent);
  void RemoveWaitLoader_HeadLocal(const std::string& key);
  std::shared_ptr<XLocalHeadLoader> FindWaitLoader_HeadLocal(const std::string& key);
  void InsertNullUrl(XLocalHeadAgent* agent);
  void RemoveNullUrl(XLocalHeadAgent* agent);
  const std::vector<std::string>& GetNullUrlKeyList() const { return headLocals_NullUrlKeyList; }
  void ResetNullUrlList(const std::string& key, const std::string& headUrl, int64_t headUptime);

  // ---- workers (main thread) ----
  bool SetThreadMgrInfo(float stepTime, float idleExitTime, int32_t threadCnt, int32_t retryMax, bool bTest);
  bool StartDownThreads();
  bool StartUpThreads(int32_t retryMax);
  void StopDownThreads();
  void StopUpThreads();
  void ClearDownThreads() { StopDownThreads(); }
  void ClearUpThreads() { StopUpThreads(); }
  void PauseDownThreads(bool bPause);
  void PauseUpThreads(bool bPause);
  int32_t DownThreadCount();
  int32_t UpThreadCount();

  void SetUploadEndFunction(script::LuaFunctionPtr luaFunc, XOpRet::OpCallback csFunc);
  bool StartUploadByThread_HeadLocal(const std::string& key, const std::string& dataUrl,
                                     const std::string& dataPath, int32_t retryMax);
  std::optional<std::vector<uint8_t>> getImageByte(const std::string& dataPath);

  // ---- reports from the workers (each under the cache's lock) ----
  bool FromDownThreadError(const std::string& text);
  bool FromUpThreadError(const std::string& text);
  void FromDownThreadExit(int32_t id);
  void FromUpThreadExit(int32_t id);
  void FromDownThreadDownOk(int32_t id, const std::string& key, const std::string& url,
                            const std::string& text);
  void FromDownThreadDownCancel(int32_t id, const std::string& key);
  void FromUpThreadUpOk(int32_t id, const std::string& key, const std::string& url, const std::string& text);
  void FromUpThreadUpCancel(int32_t id, const std::string& key);

  void OnThreadEvent(XThreadEvent& threadEvent) override;
  void Destroy() override;

  // The next request of a queue (worker side).
  std::shared_ptr<XLocalHeadLoader> TakeWaitDown() {
    return headLocal_waitDownQueue ? headLocal_waitDownQueue->Take() : nullptr;
  }
  std::shared_ptr<XLocalHeadLoader> TakeWaitUp() {
    return headLocal_waitUpQueue ? headLocal_waitUpQueue->Take() : nullptr;
  }
  int32_t WaitDownCount() { return headLocal_waitDownQueue ? headLocal_waitDownQueue->Count() : 0; }

  std::string mgrTag;
  float threadStepTime = 0.03f;
  float threadIdleExitTime = 8.0f;
  int32_t threadRetryMax = 3;
  int32_t threadCount = 1;
  bool threadMgrTest = false;
  int32_t threadErrorMax = 10;
  std::atomic<int32_t> threadErrorCount{0};
  bool threadMgrPause = false;
  script::LuaFunctionPtr upEndLuaFunc;
  XOpRet::OpCallback upEndCsFunc;
  std::unique_ptr<XLocalHeadIndex> headLocal_LocalIndex;

  using AgentSet = std::vector<engine::Ref<XLocalHeadAgent>>;
  std::map<std::string, AgentSet> headLocal_workAgents;
  std::unique_ptr<XKeyValueList<int32_t, std::shared_ptr<XLocalAssetDownThread>>> headLocal_downThreads;
  std::map<std::string, std::shared_ptr<XLocalHeadLoader>> headLocal_waitDownLoaders;
  std::unique_ptr<XLocalHeadQueue> headLocal_waitDownQueue;
  std::unique_ptr<XKeyValueList<int32_t, std::shared_ptr<XLocalAssetUpThread>>> headLocal_upThreads;
  std::unique_ptr<XLocalHeadQueue> headLocal_waitUpQueue;
  std::map<std::string, AgentSet> headLocals_NullUrlDic;
  std::vector<std::string> headLocals_NullUrlKeyList;

 private:
  void Post(int32_t ret, const std::string& result, const std::string& target, bool toUploadReceivers);
  void StopDownThreadsLocked();
  void StopUpThreadsLocked();
  void JoinEnded(bool all);
  static bool AddAgent(AgentSet& set, XLocalHeadAgent* agent);
  static bool RemoveAgent(AgentSet& set, XLocalHeadAgent* agent);

  std::vector<std::shared_ptr<XThreadBase>> mStopped;  // told to leave, joined on the main thread
};
