/*
 * Holds the ways of a scene component and answers queries on them by index or tag.
 * InitWayCurveStart has each way compute its curves and then fills the tag index, which the tag
 * queries go through. The index stores positions in wayPaths, so after ways are added, moved or
 * retagged it must run again before tags are looked up.
 */
#include "ai/XWayCurveMeta.h"

// Key points and the tag index are left out; the copy gets them when its own InitWayCurveStart
// runs. Null ways are kept as null so that indexes stay the same.
std::shared_ptr<engine::Component> XWayCurveMeta::Clone() const {
  auto copy = std::make_shared<XWayCurveMeta>();
  copy->wayPosOffset = wayPosOffset;
  for (const auto& path : wayPaths) copy->wayPaths.push_back(path ? path->Copy() : nullptr);
  return copy;
}

void XWayCurveMeta::InitWayCurveStart() {
  wayPathTagIndexes.clear();
  for (size_t i = 0; i < wayPaths.size(); ++i) {
    XWayCurveMetaPath* path = wayPaths[i].get();
    if (!path) continue;
    path->InitWayCurvePath();
    if (path->wayTag && !path->wayTag->empty())
      wayPathTagIndexes.emplace(*path->wayTag, static_cast<int32_t>(i));
  }
}

void XWayCurveMeta::Clear() {
  wayPathTagIndexes.clear();
  wayPaths.clear();
}

std::shared_ptr<XWayCurveMetaPath> XWayCurveMeta::GetWayPathByIndex(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return wayPaths[static_cast<size_t>(index)];
}

std::shared_ptr<XWayCurveMetaPath> XWayCurveMeta::GetWayPathByTag(const std::optional<std::string>& tag) const {
  if (!tag || tag->empty()) return nullptr;
  return GetWayPathByIndex(FindWayIndexByTag(tag));
}

int32_t XWayCurveMeta::FindWayIndexByTag(const std::optional<std::string>& wayTag) const {
  if (!wayTag || wayTag->empty()) return -1;
  auto it = wayPathTagIndexes.find(*wayTag);
  return it == wayPathTagIndexes.end() ? -1 : it->second;
}

int32_t XWayCurveMeta::GetWayPathNodeCount(const std::optional<std::string>& wayTag) const {
  auto path = GetWayPathByTag(wayTag);
  return path ? path->Count() : 0;
}

// Counts key points over all curves, so a node shared by two curves counts twice: two straight
// curves over three nodes give 4.
int32_t XWayCurveMeta::GetWayPathPointCount(const std::optional<std::string>& wayTag) const {
  auto path = GetWayPathByTag(wayTag);
  return path ? path->wayPointCount : 0;
}

// Curve nodeIndex is the one that starts at that node.
int32_t XWayCurveMeta::GetWayNodePointCount(const std::optional<std::string>& wayTag, int32_t nodeIndex) const {
  auto path = GetWayPathByTag(wayTag);
  if (!path || nodeIndex < 0 || nodeIndex >= path->Count()) return 0;
  const XWayCurveMetaBezier* curve = path->FindCurveByIndex(nodeIndex);
  return curve ? curve->Count() : 0;
}

bool XWayCurveMeta::FindWayNodePosByIndex(const std::optional<std::string>& wayTag, int32_t nodeIndex,
                                          int32_t curveIndex, engine::Vector3& retPos) const {
  retPos = {};
  auto path = GetWayPathByTag(wayTag);
  if (!path || nodeIndex < 0 || nodeIndex >= path->Count()) return false;
  const XWayCurveMetaBezier* curve = path->FindCurveByIndex(nodeIndex);
  const int32_t points = curve ? curve->Count() : 0;
  engine::Vector3 pos{};
  // A curve index outside the key points, -1 included, falls back to the node's position. A null
  // node leaves zero, so the answer is then just the two offsets, still with true.
  if (curveIndex != -1 && curveIndex >= 0 && curveIndex < points)
    pos = curve->curveKeyPoints[static_cast<size_t>(curveIndex)].pointPosition;
  else if (const auto& node = path->wayNodes[static_cast<size_t>(nodeIndex)])
    pos = node->nodePosition;
  retPos = GetWayNodePosition(pos, path->pathPosOffset);
  return true;
}
