#include "ai/XWayPointWorker.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "ai/XMoveLeg.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XMath.h"

using engine::Vector3;

void XWayPointWorker::SetWayPointWork(int32_t beginKey, int32_t endKey, float speed,
                                      XWayPointMoveMode inMoveMode) {
  const XWayPointMeta* graph = wayPointMeta.Get();
  if (!graph || graph->Count() == 0) return;
  const int32_t count = graph->Count();
  // Draws run from 0 up to but not including the last index.
  if (beginKey < 0) beginKey = graph->wayNodes[static_cast<size_t>(XRandom::Random(0, count - 1))].nodeKey;
  const int32_t beginIndex = graph->FindWayNodeIndex(beginKey);
  if (beginIndex < 0) return;
  nodeBeginKey = beginKey;
  nodeBeginIndex = beginIndex;
  if (endKey < 0) {
    int32_t drawn = XRandom::Random(0, count - 1);
    if (drawn == beginIndex) ++drawn;
    if (drawn >= count) return;  // a graph of one node has no other node to end on
    endKey = graph->wayNodes[static_cast<size_t>(drawn)].nodeKey;
  }
  const int32_t endIndex = graph->FindWayNodeIndex(endKey);
  if (endIndex < 0) return;
  StopPathFinding();  // a search still running is for the old ends
  nodeEndKey = endKey;
  nodeEndIndex = endIndex;
  moveMode = inMoveMode;
  SetMoveSpeed(speed);
  ClearNodePathMove();
  isWorkActive = true;
}

void XWayPointWorker::ClearNodePathMove() {
  nodePaths.reset();
  isMoving = false;
  nodePathDistance = 0.0f;
  nodePathIndex = -1;
}

void XWayPointWorker::SetMoveSpeed(float speed) {
  mMoveSpeed = speed;
  moveTotalTime = moveTotalLength / speed;
  moveLeftTime = std::max(0.0f, moveTotalTime - movePastTime);
  movePastTime = 0.0f;
  moveBeginPos = transform()->position();
}

void XWayPointWorker::Update() {
  const XWayPointMeta* graph = wayPointMeta.Get();
  if (!isWorkActive || !graph) return;
  isInit = true;
  isVisible = true;
  if (!nodePaths) {
    if (!isPathFinding && graph->NodeAt(nodeBeginIndex) && graph->NodeAt(nodeEndIndex))
      StartCoroutine(CoFindPath(++mSearchRun, nodeBeginIndex, nodeEndIndex));
    return;  // the search may have called the scripts: nothing is read after it
  }
  if (!isMoving) return;
  movePastTime += engine::Time::deltaTime();
  moveFactor = XMoveLegFactor(movePastTime, moveLeftTime, moveTotalLength);
  if (moveFactor < 1.0f) {
    transform()->set_position(Vector3::Lerp(moveBeginPos, moveEndPos, moveFactor));
    return;
  }
  transform()->set_position(moveEndPos);
  MoveToNextNode();
}

void XWayPointWorker::MoveToNextNode() {
  const int32_t count = nodePaths ? static_cast<int32_t>(nodePaths->size()) : 0;
  if (moveMode == XWayPointMoveMode::wayPointMoveOnce) {
    if (++nodePathIndex >= count) {
      nodePathIndex = -1;
      isMoving = false;
      script::LuaFunctionPtr status = onCityWayMoveStatus;
      XLuaCallUtil::CallFunction(false, status);
      return;
    }
  } else if (!nodePathIsMoveBack) {
    if (++nodePathIndex >= count) {
      nodePathIndex = count - 2;
      nodePathIsMoveBack = true;
    }
  } else if (--nodePathIndex < 0) {
    nodePathIndex = 1;
    nodePathIsMoveBack = false;
  }
  const XWayPointMeta* graph = wayPointMeta.Get();
  if (!graph || nodePathIndex < 0 || nodePathIndex >= count) {
    isMoving = false;  // a path the scripts cut too short to turn back on
    return;
  }
  const Vector3 here = transform()->position();
  moveBeginPos = here;
  moveEndPos = graph->GetNodePosition((*nodePaths)[static_cast<size_t>(nodePathIndex)]);
  moveTotalLength = Vector3::Distance(here, moveEndPos);
  movePastTime = 0.0f;
  moveLeftTime = moveTotalLength / mMoveSpeed;
  moveTotalTime = moveLeftTime;
  isMoving = true;
  const Vector3 direction = moveEndPos - here;
  if (direction == Vector3::zero()) return;
  transform()->set_forward(direction);
  // Last: the call may set new work, pause or destroy this worker.
  script::LuaFunctionPtr turn = onWorkerTurn;
  XLuaCallUtil::CallFunction(false, turn);
}

void XWayPointWorker::StopPathFinding() {
  ++mSearchRun;  // a routine still alive sees it at its next step and leaves
  isPathFinding = false;
}

engine::Task XWayPointWorker::CoFindPath(uint32_t run, int32_t beginIndex, int32_t endIndex) {
  isPathFinding = true;
  const engine::Ref<XWayPointMeta> searched = wayPointMeta;
  const XWayPointMeta* graph = searched.Get();
  const int32_t count = graph->Count();
  // Between frames the scripts may replace the graph, change its nodes or set new work; the
  // indexes then no longer mean the nodes searched, and the search is dropped.
  // A search dropped by its worker leaves without a trace; one whose graph changed under it
  // also clears isPathFinding, so the worker searches again.
  auto stillValid = [&] {
    if (run != mSearchRun) return false;
    const XWayPointMeta* now = wayPointMeta.Get();
    if (now && now == searched.Get() && now->Count() == count) return true;
    isPathFinding = false;
    return false;
  };
  auto position = [&](int32_t index) { return graph->GetNodePosition(graph->wayNodes[static_cast<size_t>(index)]); };
  const Vector3 endPos = position(endIndex);

  constexpr float kNoCost = -1.0f;    // costs are 0 or more
  constexpr int32_t kNoPrev = -2;     // -1 is the begin's previous node
  std::vector<float> cost(static_cast<size_t>(count), kNoCost);
  std::vector<int32_t> prev(static_cast<size_t>(count), kNoPrev);
  // Improvements queue new entries beside old ones, so the entries can outnumber the nodes:
  // the queue starts at nodes plus links and grows, keeping every position, when it fills.
  int32_t links = 0;
  for (const XWayPointNode& node : graph->wayNodes) links += static_cast<int32_t>(node.nodeNeighbourIndexes.size());
  XPriorityQueueFast<XWayPointPqFastNode> queue(count + links + 1);
  std::deque<XWayPointPqFastNode> entries;   // stable addresses for the queue
  std::vector<XWayPointPqFastNode*> unused;  // entries already taken, for reuse
  auto enqueue = [&](int32_t index, float priority) {
    XWayPointPqFastNode* entry = nullptr;
    if (unused.empty()) {
      entry = &entries.emplace_back(index);
    } else {
      entry = unused.back();
      unused.pop_back();
      entry->nodeIndex = index;
    }
    if (queue.Count() >= queue.MaxNodeCount()) queue.Reserve(queue.MaxNodeCount() * 2);
    queue.Add(entry, priority);
  };

  enqueue(beginIndex, 0.0f);
  cost[static_cast<size_t>(beginIndex)] = 0.0f;
  prev[static_cast<size_t>(beginIndex)] = -1;
  int32_t work = 0;
  while (XWayPointPqFastNode* head = queue.RemoveHead()) {
    const int32_t current = head->nodeIndex;
    unused.push_back(head);
    if (current == endIndex) break;
    const XWayPointNode& node = graph->wayNodes[static_cast<size_t>(current)];
    for (const int32_t k : node.nodeNeighbourIndexes) {
      if (k < 0 || k >= count) {
        XLog::LogWarning("waypoint neighbour index out of range | node ", node.nodeKey, " -> ", k);
        continue;
      }
      const size_t n = static_cast<size_t>(k);
      const float newCost = cost[static_cast<size_t>(current)] + 1.0f;
      if (cost[n] == kNoCost) cost[n] = newCost + 1.0f;
      if (newCost < cost[n]) {
        cost[n] = newCost;
        const Vector3 pos = position(k);
        enqueue(k, newCost + std::abs(pos.x - endPos.x) + std::abs(pos.z - endPos.z));
        prev[n] = current;
      }
    }
    work += static_cast<int32_t>(node.nodeNeighbourIndexes.size());
    if (work >= runCountPerFrame) {
      work = 0;
      co_await engine::NextFrame{};
      if (!stillValid()) co_return;
    }
  }

  // Read-back from the end: a node without a previous one was never reached.
  std::vector<int32_t> path;
  float total = 0.0f;
  for (int32_t index = endIndex; prev[static_cast<size_t>(index)] != kNoPrev;) {
    path.push_back(index);
    const int32_t before = prev[static_cast<size_t>(index)];
    if (before == -1) break;
    total += Vector3::Distance(position(index), position(before));
    index = before;
    if (++work >= runCountPerFrame) {
      work = 0;
      co_await engine::NextFrame{};
      if (!stillValid()) co_return;
    }
  }
  std::reverse(path.begin(), path.end());

  isPathFinding = false;
  if (path.size() >= 2) {
    std::vector<XWayPointNode> nodes;
    nodes.reserve(path.size());
    for (const int32_t index : path) nodes.push_back(graph->wayNodes[static_cast<size_t>(index)]);
    nodePaths = std::move(nodes);
    nodePathDistance = total;
    nodePathIndex = -1;
    nodePathIsMoveBack = false;  // a new walk starts forwards, at its begin node
    MoveToNextNode();            // last: it may call the scripts
  } else if (path.size() == 1) {
    PauseWayPointWork();
  } else {
    PauseWayPointWork();
    XLog::LogWarning("can't find waypoint path | ", nodeBeginKey, " -> ", nodeEndKey);
  }
}

void XWayPointWorker::OnDisable() { StopPathFinding(); }

void XWayPointWorker::OnDestroy() {
  for (script::LuaFunctionPtr* held : {&onCityViewVisible, &onCityWayMoveStatus, &onWorkerTurn}) {
    if (*held) (*held)->Release();
    held->reset();
  }
}

std::shared_ptr<engine::Component> XWayPointWorker::Clone() const {
  auto copy = std::make_shared<XWayPointWorker>();
  copy->wayPointMeta = wayPointMeta;
  copy->runCountPerFrame = runCountPerFrame;
  copy->moveMode = moveMode;
  copy->mMoveSpeed = mMoveSpeed;
  return copy;
}

void XWayPointWorker::RemapReferences(const engine::ObjectRemap& map) { wayPointMeta = map.Remap(wayPointMeta); }
