/*
 * Holds one tag's grid, request queue and results, shared by the main thread and the runner. An
 * insert stores an empty result under a new id and queues the cells; UpdateGridPathFinding takes
 * requests from the front, searches without the data lock and writes the outcome back by id.
 * Erasing a result is what cancels its request, since the runner looks for the entry before and
 * after the search. The data lock guards the fields, while the runner lock admits one batch at a
 * time.
 */
#include "ai/XPathGridSafeData.h"

#include <utility>

#include "ai/XPathGridAgent.h"
#include "ai/XPathGridMeta.h"
#include "foundation/XLog.h"

namespace {
constexpr int32_t kMaxId = 2147483645;
}

bool XPathGridSafeData::InitSafePathGrid(XPathGridMeta& meta, engine::Vector3 beginPos) {
  // The product is taken in 64 bits: 100000 rows by 100000 columns would overflow 32 bits and
  // could slip past the limit.
  const int64_t cells = static_cast<int64_t>(meta.gridRow) * static_cast<int64_t>(meta.gridCol);
  if (meta.gridRow <= 0 || meta.gridCol <= 0 || cells > gridCellCountMax) {
    XLog::LogError("Init PathGrid size wrong | ", meta.gridRow, " | ", meta.gridCol, " | ", safeDataTag);
    return false;
  }
  // The key map is rebuilt from the list as it is now; a repeated key refuses the grid.
  if (!meta.InitGridCellIndexDict()) {
    XLog::LogError("Init PathGrid cellMetas wrong | ", safeDataTag);
    return false;
  }
  // The search is built before the lock is taken, so other threads are not held up meanwhile.
  std::shared_ptr<XPathGridSearch> search = XPathGridSearch::FromMeta(meta, beginPos);
  std::shared_ptr<XPathGridSearch> old;
  {
    std::lock_guard lock(DataLock());
    pathGridMeta = engine::Ref<XPathGridMeta>(&meta);
    pathGridBeginPos = beginPos;
    gridCellCount = static_cast<int32_t>(cells);
    // A running batch may still hold the old search, so it is swapped out here and told to stop
    // once the lock is released.
    old = std::exchange(mSearch, std::move(search));
  }
  if (old) old->Cancel();
  return true;
}

// The caller must hold the data lock.
void XPathGridSafeData::ClearLocked() {
  waitMaxAgentId = 0;
  waitAgentResult.clear();
  waitAgents.clear();
  pathGridMeta = nullptr;
  gridCellCount = 0;
  // Dropping the pointer alone would not stop a batch that holds its own copy, so the search is
  // cancelled first.
  if (mSearch) mSearch->Cancel();
  mSearch.reset();
}

void XPathGridSafeData::Clear() {
  // Locals are destroyed in reverse order, so this pointer, declared before the guard, lets go
  // after the unlock.
  std::shared_ptr<XPathGridSearch> dropped;  // freed outside the lock (or by a running batch)
  std::lock_guard lock(DataLock());
  dropped = mSearch;
  ClearLocked();
  XSafeDataBase::Clear();
}

void XPathGridSafeData::Destroy() {
  Clear();
  XSafeDataBase::Destroy();
}

int32_t XPathGridSafeData::OnPathGridAgentNewId() {
  int32_t reached = 0;
  int32_t id;
  {
    std::lock_guard lock(DataLock());
    // Tested before the increment, so the highest id given is 2147483646 and the counter cannot
    // overflow; the next id is 1 again.
    if (waitMaxAgentId > kMaxId) {
      reached = waitMaxAgentId;
      waitMaxAgentId = 0;
    }
    id = ++waitMaxAgentId;
  }
  if (reached)
    XLog::LogError("XPathGrid MaxAgentId reach max | ", reached);  // no other lock under the data lock
  return id;
}

int32_t XPathGridSafeData::OnPathGridAgentInsert(const XPathGridAgent& agent) {
  return OnPathGridAgentInsert(agent.cellBeginX, agent.cellBeginY, agent.cellEndX, agent.cellEndY);
}

int32_t XPathGridSafeData::OnPathGridAgentInsert(int32_t beginX, int32_t beginY, int32_t endX, int32_t endY) {
  const int32_t id = OnPathGridAgentNewId();
  bool exists = false;
  if (id > 0) {
    std::lock_guard lock(DataLock());
    // The result and the queue entry are added under one lock. Were the request visible without
    // its result, the runner would take it for cancelled. An id still in use after the counter has
    // wrapped is refused.
    exists = !waitAgentResult.try_emplace(id).second;
    if (!exists) waitAgents.push_back({id, beginX, beginY, endX, endY});
  }
  if (id <= 0) {
    XLog::Log("OnAgentInsert XPathGridAgent id wrong", id, safeDataTag);
    return 0;
  }
  if (exists) {
    XLog::Log("OnAgentInsert XPathGridAgent exist", id, safeDataTag);
    return 0;
  }
  return id;
}

std::optional<XPathGridResult> XPathGridSafeData::FindPathGridResult(int32_t id) const {
  std::lock_guard lock(DataLock());
  auto it = waitAgentResult.find(id);
  if (it == waitAgentResult.end()) return std::nullopt;
  // This is a copy; the stored result stays for a later take.
  return it->second;
}

std::optional<XPathGridResult> XPathGridSafeData::TakeDonePathGridResult(int32_t id) {
  std::lock_guard lock(DataLock());
  auto it = waitAgentResult.find(id);
  // A queued or running request is left in place, so the caller can simply ask again.
  if (it == waitAgentResult.end() || !it->second.IsPathGridResultDone()) return std::nullopt;
  XPathGridResult done = std::move(it->second);
  waitAgentResult.erase(it);
  return done;
}

// The queue entry stays behind and is dropped when its turn comes; a search already running for it
// goes on, and its result is not stored.
bool XPathGridSafeData::RemovePathGridResult(int32_t id) {
  std::lock_guard lock(DataLock());
  return waitAgentResult.erase(id) > 0;
}

int32_t XPathGridSafeData::GetWaitAgentsCount() const {
  std::lock_guard lock(DataLock());
  // Cancelled requests still count until a batch takes them off the queue.
  return static_cast<int32_t>(waitAgents.size());
}

bool XPathGridSafeData::HasPathGrid() const {
  std::lock_guard lock(DataLock());
  return mSearch != nullptr;
}

int32_t XPathGridSafeData::GetGridCellCount() const {
  std::lock_guard lock(DataLock());
  return gridCellCount;
}

engine::Vector3 XPathGridSafeData::GetPathGridBeginPos() const {
  std::lock_guard lock(DataLock());
  return pathGridBeginPos;
}

void XPathGridSafeData::CancelSearch() {
  std::lock_guard lock(DataLock());
  if (mSearch) mSearch->Cancel();
}

std::shared_ptr<XPathGridSearch> XPathGridSafeData::GetPathGridSearch() const {
  std::lock_guard lock(DataLock());
  return mSearch;
}

bool XPathGridSafeData::UpdateGridPathFinding(int32_t calcMaxCount) {
  // A second caller returns false at once instead of waiting. The grid's working cells are reused
  // by every search, so two batches must not overlap.
  std::unique_lock runner(mRunnerLock, std::try_to_lock);
  if (!runner.owns_lock()) return false;
  int32_t found = 0;
  for (;;) {
    WaitAgent request{};
    std::shared_ptr<XPathGridSearch> search;
    {
      std::lock_guard lock(DataLock());
      if (waitAgents.empty()) break;
      request = waitAgents.front();
      waitAgents.pop_front();
      auto it = waitAgentResult.find(request.agentId);
      if (it == waitAgentResult.end()) continue;  // cancelled before its turn
      it->second.SetPathGridRet(XPathGridConst::PathResultWorking);
      // The local pointer keeps this search alive even if Clear or a new grid replaces mSearch
      // meanwhile.
      search = mSearch;
    }

    // No lock is held while the search runs; the result is looked up again to be written.
    XPathGridResult path;
    // A missing grid or a cell outside it skips FindPath and ends as PathResultError, so the agent
    // still gets an answer.
    const bool ok = search && search->IsCellIndexValid(request.beginX, request.beginY) &&
                    search->IsCellIndexValid(request.endX, request.endY) &&
                    search->FindPath(request.beginX, request.beginY, request.endX, request.endY, path);
    bool lost = false;
    {
      std::lock_guard lock(DataLock());
      auto it = waitAgentResult.find(request.agentId);
      if (it == waitAgentResult.end()) {
        // The request was removed during the search, so a found path has no place to go; it is
        // logged after the unlock.
        lost = ok;
      } else if (ok) {
        it->second.pathPoints = std::move(path.pathPoints);
        it->second.pathDistance = path.pathDistance;
        it->second.SetPathGridRet(XPathGridConst::PathResultOk);
      } else {
        it->second.SetPathGridRet(XPathGridConst::PathResultError);
      }
    }
    if (lost) XLog::LogError("can not find Agent result | ", request.agentId);
    // Only found paths count. With a limit of 2, the outcomes found, failed, found end the batch
    // after the third request, and the rest stay queued for the next one.
    if (ok && calcMaxCount > 0 && ++found >= calcMaxCount) break;
  }
  return true;
}
