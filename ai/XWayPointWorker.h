#pragma once
// A waypoint worker: a component on a moving object. The scripts give it a begin node, an end
// node, a speed and a move mode; it finds a path through its graph with an A* search spread over
// frames, then walks the object along the path node by node, turning to face each new leg, once
// or back and forth. Main thread only.
//
// Search rules: every link costs 1; the estimate is |dx| + |dz| between a node and the end, in
// world units; a node without a cost first gets the new cost plus 1; each improvement queues a
// new entry, and an older entry taken later is expanded again with the node's current cost.
// Neighbour visits and read-back steps count against runCountPerFrame; reaching it ends the
// frame's share. A search is abandoned when the worker is disabled, when new work is set, and
// when its graph is destroyed, replaced or changes its node count.

#include <cstdint>
#include <optional>
#include <vector>

#include "ai/XWayPointMeta.h"
#include "core/script/ScriptState.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Vector.h"
#include "foundation/XPriorityQueueFast.h"

enum class XWayPointMoveMode : int32_t {
  wayPointMoveOnce = 0,      // walk the path once
  wayPointMovePingPong = 1,  // walk it back and forth
};

// A queue entry of the search: a node may be queued more than once.
class XWayPointPqFastNode : public XPriorityQueueFastNode {
 public:
  explicit XWayPointPqFastNode(int32_t index) : nodeIndex(index) {}
  int32_t nodeIndex;
};

class XWayPointWorker : public engine::MonoBehaviour {
 public:
  script::LuaFunctionPtr onCityViewVisible;    // held for the scripts, never called
  script::LuaFunctionPtr onCityWayMoveStatus;  // called when a walk in once mode ends
  script::LuaFunctionPtr onWorkerTurn;         // called whenever the worker turns to a new leg
  engine::Ref<XWayPointMeta> wayPointMeta;
  int32_t runCountPerFrame = 10;
  bool isWorkActive = false;
  int32_t nodeBeginKey = -1;
  int32_t nodeEndKey = -1;
  int32_t nodeBeginIndex = -1;
  int32_t nodeEndIndex = -1;
  float nodePathDistance = 0.0f;  // sum of the straight legs between the path's nodes
  int32_t nodePathIndex = -1;     // position in the path of the node walked to
  bool nodePathIsMoveBack = false;
  std::optional<std::vector<XWayPointNode>> nodePaths;  // begin node first; none while no path
  XWayPointMoveMode moveMode = XWayPointMoveMode::wayPointMoveOnce;
  float moveLeftTime = 0.0f;
  float moveTotalLength = 0.0f;
  float moveTotalTime = 0.0f;
  engine::Vector3 moveBeginPos{};
  engine::Vector3 moveEndPos{};
  float movePastTime = 0.0f;
  float moveFactor = 0.0f;
  bool isInit = false;
  bool isVisible = false;
  bool isMoving = false;
  bool isPathFinding = false;

  // Nothing without a graph or with an empty one. A negative key draws a random node (never the
  // last of two or more; an end never equal to the begin). An unknown begin ends the call; an
  // unknown end, or a random end on a graph of one node, ends it with the begin stored.
  void SetWayPointWork(int32_t beginKey, int32_t endKey, float speed, XWayPointMoveMode inMoveMode);
  void PauseWayPointWork() { isWorkActive = false; }
  void ClearNodePathMove();

  float GetMoveSpeed() const { return mMoveSpeed; }
  // The current leg goes on from where the object stands at the new speed.
  void SetMoveSpeed(float speed);

 protected:
  void Awake() override { ClearNodePathMove(); }
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  engine::Task CoFindPath(uint32_t run, int32_t beginIndex, int32_t endIndex);
  // Drops a running search (its routine leaves at its next step) and clears isPathFinding.
  void StopPathFinding();
  // Steps the path index to the next node and starts the leg towards it, or ends a walk in once
  // mode. Calls the scripts last: nothing of this worker is read after the call.
  void MoveToNextNode();

  float mMoveSpeed = 1.0f;
  // Counts searches started and dropped: a search routine runs only while it holds the latest.
  uint32_t mSearchRun = 0;
};
