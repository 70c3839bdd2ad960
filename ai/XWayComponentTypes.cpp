// The way components as scenes and bundle templates store them: the ways with their tags,
// offsets and ring flags, their nodes and one curve record per node. Stored key points and
// lengths are not read; they are derived when the component is created.
#include "ai/XAIComponentTypes.h"
#include "ai/XWayCurveMeta.h"
#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"

namespace {

using engine::SerializedFields;

std::shared_ptr<XWayCurveMetaNode> ReadNode(const SerializedFields& f) {
  auto n = std::make_shared<XWayCurveMetaNode>();
  n->nodePosition = f["nodePosition"].AsVector3(n->nodePosition);
  n->nodeDirection = f["nodeDirection"].AsVector3(n->nodeDirection);
  n->nodeSamplesCount = f["nodeSamplesCount"].AsInt(n->nodeSamplesCount);
  n->nodeUp = f["nodeUp"].AsVector3(n->nodeUp);
  n->nodeScale = f["nodeScale"].AsVector2(n->nodeScale);
  n->nodeRoll = f["nodeRoll"].AsFloat(n->nodeRoll);
  return n;
}

std::shared_ptr<XWayCurveMetaPath> ReadPath(const SerializedFields& f) {
  auto p = std::make_shared<XWayCurveMetaPath>();
  if (f.Has("wayTag")) p->wayTag = f["wayTag"].AsString();
  p->pathPosOffset = f["pathPosOffset"].AsVector3(p->pathPosOffset);
  p->pathCloseRing = f["pathCloseRing"].AsBool(p->pathCloseRing);
  if (f.Has("wayNodes"))
    for (const engine::SerializedValue& item : f["wayNodes"].AsArray()) p->wayNodes.push_back(ReadNode(item.AsRecord()));
  if (f.Has("wayCurves"))
    for (const engine::SerializedValue& item : f["wayCurves"].AsArray()) {
      auto curve = std::make_shared<XWayCurveMetaBezier>();
      curve->curveUvOffset = item.AsRecord()["curveUvOffset"].AsVector2(curve->curveUvOffset);
      p->wayCurves.push_back(std::move(curve));
    }
  return p;
}

}  // namespace

void XAIComponentTypes::RegisterWays() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XWayCurveMeta>("XWayCurveMeta", [](XWayCurveMeta& m, const SerializedFields& f) {
    m.wayPosOffset = f["wayPosOffset"].AsVector3(m.wayPosOffset);
    if (f.Has("wayPaths")) {
      m.wayPaths.clear();
      for (const engine::SerializedValue& item : f["wayPaths"].AsArray()) m.wayPaths.push_back(ReadPath(item.AsRecord()));
    }
  });
  ComponentTypes::Register<XWayCurveMaker>("XWayCurveMaker", {});
  ComponentTypes::Register<XWayCurveTest>("XWayCurveTest", {});
}
