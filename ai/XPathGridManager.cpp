/*
 * Connects agents to the tag's shared search data and decides what runs the searches. Awake loads
 * the grid into that data, agents insert their requests, and LateUpdate starts a worker or the
 * frame routine once requests are waiting. Neither runner calls an agent: a finished result stays
 * in the shared data until the agent's own Update asks for it. OnDisable stops the runners but
 * keeps the data, which goes in OnDestroy.
 */
#include "ai/XPathGridManager.h"

#include "ai/XPathGridAgent.h"
#include "ai/XPathGridMeta.h"
#include "ai/XPathGridSafeData.h"
#include "ai/XPathGridThread.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XMath.h"

std::shared_ptr<XPathGridSafeData> XPathGridManager::GetPathGridSafeData() {
  if (!mSafeData) mSafeData = XSafeDataDict<XPathGridSafeData>::GetInstance(Tag());
  return mSafeData;
}

std::shared_ptr<XPathGridThreadMgr> XPathGridManager::GetPathGridThreadMgr() {
  if (!mThreadMgr) mThreadMgr = XPathGridThreadMgr::GetInstance(Tag());
  return mThreadMgr;
}

bool XPathGridManager::IsPathGridValid() const {
  if (Tag().empty()) {
    XLog::LogError("Lost pathGridMgrTag");
    return false;
  }
  if (!pathGridMeta) {
    XLog::LogError("Init PathGrid meta lost");
    return false;
  }
  return true;
}

bool XPathGridManager::InitPathGrid() {
  if (!IsPathGridValid()) return false;
  // A repeated call must not reach Clear below, which would drop the waiting requests.
  if (isInitStarted) return true;
  std::shared_ptr<XPathGridSafeData> data = GetPathGridSafeData();
  if (!data) return false;
  // The data is shared by tag, so requests and a grid from earlier use are dropped before the new
  // grid goes in.
  data->Clear();
  const engine::Vector3 corner = transform() ? transform()->position() : engine::Vector3{};
  if (!data->InitSafePathGrid(*pathGridMeta.Get(), corner)) return false;
  isInitStarted = true;
  return true;
}

// Success shows in pathGridAgentId, which is written only when the data gives an id above 0; the
// return value does not tell.
bool XPathGridManager::OnPathGridAgentInsert(XPathGridAgent* csAgent) {
  if (!csAgent) return true;
  std::shared_ptr<XPathGridSafeData> data = GetPathGridSafeData();
  const int32_t id = data ? data->OnPathGridAgentInsert(*csAgent) : 0;
  if (id > 0) {
    csAgent->pathGridAgentId = id;
  } else {
    XLog::LogError("PathGrid Agent Insert agentId wrong | ", id, " | ", Tag());
  }
  return true;
}

bool XPathGridManager::OnPathGridAgentRemove(XPathGridAgent* csAgent) {
  if (!csAgent || csAgent->pathGridAgentId <= 0) return false;
  const int32_t id = csAgent->pathGridAgentId;
  // The id is cleared at once, so a second removal returns false and touches nothing.
  csAgent->pathGridAgentId = -1;
  // A request still waiting is then skipped by the runner.
  if (std::shared_ptr<XPathGridSafeData> data = GetPathGridSafeData()) data->RemovePathGridResult(id);
  return true;
}

void XPathGridManager::OnPathGridAgentUpdate(XPathGridAgent* csAgent) {
  if (!csAgent || csAgent->pathGridAgentId <= 0) return;
  std::shared_ptr<XPathGridSafeData> data = GetPathGridSafeData();
  if (!data) return;
  // Taking the result also erases it, so it is delivered once. An unfinished request yields
  // nothing and is asked for again on the agent's next Update.
  if (std::optional<XPathGridResult> done = data->TakeDonePathGridResult(csAgent->pathGridAgentId))
    csAgent->OnPathGridAgentDone(*done);
}

bool XPathGridManager::OnUpdateWorking() {
  if (!IsPathGridValid()) return false;
  std::shared_ptr<XPathGridSafeData> data = GetPathGridSafeData();
  // With nothing waiting no runner is started, but one already running is left alone.
  if (!data || data->GetWaitAgentsCount() <= 0) return false;
  if (threadCount <= 0) {
    // The worker goes before the routine takes over.
    if (mThreadMgr && mThreadMgr->GetWorkThreadsCount() > 0) DestroyThreadMgr();
    // The step and limit are copied into the routine, so later changes to the fields count only
    // after it is started anew.
    if (!mFrameRoutine) mFrameRoutine = StartCoroutine(CoPathFinding(data, runtimeStep, stepCalcMax));
  } else {
    if (mFrameRoutine) StopFrameRoutine();
    std::shared_ptr<XPathGridThreadMgr> owner = GetPathGridThreadMgr();
    // Settings are passed on only while no worker exists; a running worker is not given changed
    // values here.
    if (owner && owner->GetWorkThreadsCount() == 0) {
      owner->SetThreadMgrInfo(runtimeStep, stepCalcMax, threadCount, false);
      owner->StartAllThreads();
    }
  }
  return true;
}

engine::Task XPathGridManager::CoPathFinding(std::shared_ptr<XPathGridSafeData> data, float stepTime,
                                             int32_t calcMax) {
  for (;;) {
    // The wait comes first, so starting the routine does not run a batch inside LateUpdate. The
    // batch itself then runs on the main thread.
    co_await engine::WaitSeconds{stepTime};
    data->UpdateGridPathFinding(calcMax);
  }
}

// On failure cellX and cellY keep the caller's values; a tryCnt of 0 or less draws nothing.
bool XPathGridManager::GetRandCellCoord(int32_t& cellX, int32_t& cellY, int32_t tryCnt) {
  const XPathGridMeta* meta = pathGridMeta.Get();
  if (!meta) return false;
  while (tryCnt-- > 0) {
    const int32_t x = XRandom::Random(1, meta->gridCol);
    const int32_t y = XRandom::Random(1, meta->gridRow);
    const XPathGridCellMeta* cell = meta->FindCellMeta(x, y);
    if (cell && cell->cellCost >= 0) {
      cellX = x;
      cellY = y;
      return true;
    }
  }
  return false;
}

std::shared_ptr<engine::Component> XPathGridManager::Clone() const {
  // isInitStarted stays false in the copy, so its own Awake loads the grid.
  auto copy = std::make_shared<XPathGridManager>();
  copy->pathGridMgrTag = pathGridMgrTag;
  copy->pathGridMeta = pathGridMeta;
  copy->threadCount = threadCount;
  copy->runtimeStep = runtimeStep;
  copy->stepCalcMax = stepCalcMax;
  return copy;
}

void XPathGridManager::RemapReferences(const engine::ObjectRemap& map) {
  pathGridMeta = map.Remap(pathGridMeta);
}

void XPathGridManager::OnGamePause(bool isPause) {
  // Only the worker is told; the frame routine is not touched here.
  if (mThreadMgr) mThreadMgr->PauseAllThreads(isPause);
}

void XPathGridManager::StopFrameRoutine() {
  if (mFrameRoutine) StopCoroutine(mFrameRoutine);
  // The handle is emptied because OnUpdateWorking takes a set handle to mean that the routine
  // runs.
  mFrameRoutine = engine::Coroutine();
}

void XPathGridManager::DestroyThreadMgr() {
  if (!mThreadMgr) return;
  // The move empties the member, so the next use looks the owner up again, while the local pointer
  // keeps it alive until its tag has been read below.
  std::shared_ptr<XPathGridThreadMgr> owner = std::move(mThreadMgr);
  owner->Destroy();  // its workers are told to stop and joined
  XPathGridThreadMgr::DelInstance(owner->threadMgrTag);
}

void XPathGridManager::Awake() {
  if (!InitPathGrid()) set_enabled(false);
}

void XPathGridManager::OnEnable() {
  if (!IsPathGridValid()) set_enabled(false);
}

void XPathGridManager::Start() {
  if (ZelmoraLauncher* launcher = ZelmoraLauncher::Instance()) {
    launcher->AddGamePause(ZelmoraLauncher::ZelmoraPause::BindWeak(this, &XPathGridManager::OnGamePause),
                           true);
    // Start may never have run when OnDestroy comes, so the flag records whether there is a pause
    // handler to take back.
    mPauseAdded = true;
  }
}

void XPathGridManager::LateUpdate() { OnUpdateWorking(); }

// Waiting requests stay queued in the shared data; after enabling, the next LateUpdate that finds
// them starts a runner again.
void XPathGridManager::OnDisable() {
  StopFrameRoutine();
  DestroyThreadMgr();
}

void XPathGridManager::OnDestroy() {
  if (mPauseAdded) {
    if (ZelmoraLauncher* launcher = ZelmoraLauncher::Instance())
      launcher->AddGamePause(ZelmoraLauncher::ZelmoraPause::BindWeak(this, &XPathGridManager::OnGamePause),
                             false);
    mPauseAdded = false;
  }
  StopFrameRoutine();
  // A search under way gives up at once, so the worker's join does not wait for it.
  if (mSafeData) mSafeData->CancelSearch();
  DestroyThreadMgr();
  // The owner is gone and its worker joined before the data goes.
  if (std::shared_ptr<XPathGridSafeData> data = std::move(mSafeData)) {
    data->Destroy();
    XSafeDataDict<XPathGridSafeData>::DelInstance(data->safeDataTag);
  }
}
