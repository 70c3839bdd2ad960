// The waypoint components as scenes and bundle templates store them: a graph's nodes (key,
// position, neighbour indexes) and offset; a worker's graph link, search budget, mode and
// speed; a mover's speed. The graph's key map is not read: it is built when it is created.
#include "ai/XAIComponentTypes.h"
#include "ai/XMoveMeta.h"
#include "ai/XWayPointMeta.h"
#include "ai/XWayPointWorker.h"
#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"

namespace {

using engine::SerializedFields;

XWayPointNode ReadNode(const SerializedFields& f) {
  XWayPointNode n;
  n.nodeKey = f["nodeKey"].AsInt(n.nodeKey);
  n.nodePosition = f["nodePosition"].AsVector3(n.nodePosition);
  if (f.Has("nodeNeighbourIndexes"))
    for (const engine::SerializedValue& item : f["nodeNeighbourIndexes"].AsArray())
      n.nodeNeighbourIndexes.push_back(item.AsInt(-1));
  return n;
}

}  // namespace

void XAIComponentTypes::RegisterWayPoints() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XWayPointMeta>("XWayPointMeta", [](XWayPointMeta& m, const SerializedFields& f) {
    m.wayNodePosOffset = f["wayNodePosOffset"].AsVector3(m.wayNodePosOffset);
    if (f.Has("wayNodes")) {
      m.wayNodes.clear();
      for (const engine::SerializedValue& item : f["wayNodes"].AsArray()) m.wayNodes.push_back(ReadNode(item.AsRecord()));
    }
  });
  ComponentTypes::Register<XWayPointWorker>("XWayPointWorker", [](XWayPointWorker& w, const SerializedFields& f) {
    if (f.Has("wayPointMeta")) w.wayPointMeta = engine::Ref<XWayPointMeta>(f["wayPointMeta"].AsObject<XWayPointMeta>());
    w.runCountPerFrame = f["runCountPerFrame"].AsInt(w.runCountPerFrame);
    w.moveMode = static_cast<XWayPointMoveMode>(f["moveMode"].AsInt(static_cast<int32_t>(w.moveMode)));
    if (f.Has("moveSpeed")) w.SetMoveSpeed(f["moveSpeed"].AsFloat(w.GetMoveSpeed()));
  });
  ComponentTypes::Register<XMoveMeta>("XMoveMeta", [](XMoveMeta& m, const SerializedFields& f) {
    if (f.Has("moveSpeed")) m.SetMoveSpeed(f["moveSpeed"].AsFloat(m.GetMoveSpeed()));
  });
}
