/*
 * Answers node lookups by key from a map that is a snapshot of wayNodes: after nodes are added,
 * removed or given other keys, the answers follow the old list until InitWayNodeKeyIndexDict runs
 * again.
 */
#include "ai/XWayPointMeta.h"

#include "foundation/XLog.h"

void XWayPointMeta::InitWayNodeKeyIndexDict() {
  wayNodeIndexByKey.clear();
  wayNodeIndexByKey.reserve(wayNodes.size());
  // Keys 5, 7, 5 map 5 to index 0 and 7 to 1; the node at index 2 can't be reached by key.
  for (size_t i = 0; i < wayNodes.size(); ++i)
    if (!wayNodeIndexByKey.emplace(wayNodes[i].nodeKey, static_cast<int32_t>(i)).second)
      XLog::LogWarning("waypoint node key duplicate | ", wayNodes[i].nodeKey);
}

int32_t XWayPointMeta::FindWayNodeIndex(int32_t key) const {
  auto it = wayNodeIndexByKey.find(key);
  return it == wayNodeIndexByKey.end() ? -1 : it->second;
}

bool XWayPointMeta::FindNodePosByKey(int32_t key, engine::Vector3& pos) const {
  pos = engine::Vector3::zero();
  const XWayPointNode* node = NodeAt(FindWayNodeIndex(key));
  if (!node) return false;
  pos = GetNodePosition(*node);
  return true;
}

std::shared_ptr<engine::Component> XWayPointMeta::Clone() const {
  auto copy = std::make_shared<XWayPointMeta>();
  copy->wayNodes = wayNodes;
  copy->wayNodePosOffset = wayNodePosOffset;
  return copy;
}
