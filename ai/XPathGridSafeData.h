#pragma once
// The shared data of one grid tag: the grid's search, the waiting requests and the result of
// every live request. The main thread queues, polls and removes requests; the tag's single
// runner (its worker thread, or the manager's frame routine) takes requests and writes results.
//
// Locks: the data lock guards the waiting list, the results and the request counter, and is held
// only while they are read or written, never during a search, so a poll never waits for one.
// The runner lock lets one batch run at a time (a second runner skips its turn). A batch holds
// the search it started with, so clearing the data while a search runs never frees the cells
// under it; the cleared search gives up at its next expansion.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "ai/XPathGridResult.h"
#include "ai/XPathGridSearch.h"
#include "core/thread/XSafeData.h"
#include "engine/Object.h"
#include "engine/Vector.h"

class XPathGridAgent;
class XPathGridMeta;

class XPathGridSafeData : public XSafeDataBase {
 public:
  // Largest grid (rows times columns) that an initialisation accepts.
  static inline int32_t gridCellCountMax = 1 << 22;

  struct WaitAgent {
    int32_t agentId;
    int32_t beginX, beginY, endX, endY;  // as they were when the request was queued
  };

  // ---- main thread
  // Copies the grid out of the meta with `beginPos` as its corner, the meta's key map rebuilt
  // first. Refused, with an error, for a size of 0 or less or one past gridCellCountMax, and for
  // two entries with one key.
  bool InitSafePathGrid(XPathGridMeta& pathGridMeta, engine::Vector3 beginPos);
  void Clear() override;
  void Destroy() override;

  // Queues the agent's begin and end cells; the new request id, or 0 (with an information line).
  int32_t OnPathGridAgentInsert(const XPathGridAgent& agent);
  int32_t OnPathGridAgentInsert(int32_t beginX, int32_t beginY, int32_t endX, int32_t endY);
  int32_t OnPathGridAgentNewId();
  // A copy of the request's result, or none.
  std::optional<XPathGridResult> FindPathGridResult(int32_t id) const;
  // The request's result taken out when it is done (found or failed); none otherwise.
  std::optional<XPathGridResult> TakeDonePathGridResult(int32_t id);
  bool RemovePathGridResult(int32_t id);
  bool OnPathGridAgentRemove(int32_t id) { return RemovePathGridResult(id); }
  int32_t GetWaitAgentsCount() const;
  bool HasPathGrid() const;
  int32_t GetGridCellCount() const;
  engine::Vector3 GetPathGridBeginPos() const;

  // The search under way, and every later one of this grid, gives up at its next expansion (the
  // grid is about to go).
  void CancelSearch();

  // ---- the runner
  // One batch: requests first in, first out, until none waits or `calcMaxCount` paths have been
  // found (when above 0; failures do not count). False, doing nothing, while another batch runs.
  bool UpdateGridPathFinding(int32_t calcMaxCount);

  // The search of the current grid (tests and benchmarks drive it directly); null before
  // initialisation. Only the runner may use it while requests are served.
  std::shared_ptr<XPathGridSearch> GetPathGridSearch() const;

 private:
  void ClearLocked();

  engine::Ref<XPathGridMeta> pathGridMeta;  // main thread only
  engine::Vector3 pathGridBeginPos;
  int32_t gridCellCount = 0;
  std::shared_ptr<XPathGridSearch> mSearch;
  int32_t waitMaxAgentId = 0;
  std::deque<WaitAgent> waitAgents;
  std::unordered_map<int32_t, XPathGridResult> waitAgentResult;
  std::mutex mRunnerLock;
};
