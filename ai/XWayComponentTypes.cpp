// The way components as scenes and bundle templates store them: the ways with their tags,
// offsets and ring flags, their nodes and one curve record per node (stored key points and
// lengths are not read; they are derived when the component is created), and the builders that
// follow a way with their settings. What the builders generate is not stored.
#include "ai/XAIComponentTypes.h"
#include "ai/XWayCurveMeta.h"
#include "ai/XWayMeshExtrusion.h"
#include "ai/XWayMeshJoint.h"
#include "ai/XWayMeshSower.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"

namespace {

using engine::SerializedFields;

// Each read passes the node's own value as the fallback, so the defaults live in XWayCurveMetaNode
// alone and are not repeated here.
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

// Builds a way with its nodes and curves still unconnected; InitWayCurvePath later links curve i
// to nodes i and i + 1, so both lists must keep their stored order.
std::shared_ptr<XWayCurveMetaPath> ReadPath(const SerializedFields& f) {
  auto p = std::make_shared<XWayCurveMetaPath>();
  // Assigned only when stored, so a way without the field keeps the tag state it was constructed
  // with.
  if (f.Has("wayTag")) p->wayTag = f["wayTag"].AsString();
  p->pathPosOffset = f["pathPosOffset"].AsVector3(p->pathPosOffset);
  p->pathCloseRing = f["pathCloseRing"].AsBool(p->pathCloseRing);
  if (f.Has("wayNodes"))
    for (const engine::SerializedValue& item : f["wayNodes"].AsArray()) p->wayNodes.push_back(ReadNode(item.AsRecord()));
  // The number of records matters even if each holds only defaults: InitWayCurvePath makes no
  // curves beyond those in this list.
  if (f.Has("wayCurves"))
    for (const engine::SerializedValue& item : f["wayCurves"].AsArray()) {
      auto curve = std::make_shared<XWayCurveMetaBezier>();
      curve->curveUvOffset = item.AsRecord()["curveUvOffset"].AsVector2(curve->curveUvOffset);
      p->wayCurves.push_back(std::move(curve));
    }
  return p;
}

// Without stored vertices the shape keeps the ones it is constructed with. A stored list replaces
// them entirely, so an empty list gives a shape with no vertices.
std::shared_ptr<XWayMeshExtrusShape2D> ReadShape(const SerializedFields& f) {
  auto shape = std::make_shared<XWayMeshExtrusShape2D>();
  if (!f.Has("shapeVerts")) return shape;
  // Without this the stored vertices would be appended to the default ones.
  shape->shapeVerts.clear();
  for (const engine::SerializedValue& item : f["shapeVerts"].AsArray()) {
    const SerializedFields v = item.AsRecord();
    // The vertex reads have no fallback from the shape, because each vertex is made new from its
    // record.
    shape->shapeVerts.push_back({v["point"].AsVector2(), v["normal"].AsVector2(), v["uvX"].AsFloat()});
  }
  return shape;
}

}  // namespace

// Registers one reader per component type under the name that stored data uses. A reader fills an
// already constructed component, so whatever it does not touch keeps its constructed value. The
// names and field keys must match the stored data exactly; renaming a C++ member is harmless, but
// changing its string makes the stored value go unread.
void XAIComponentTypes::RegisterWays() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XWayCurveMeta>("XWayCurveMeta", [](XWayCurveMeta& m, const SerializedFields& f) {
    m.wayPosOffset = f["wayPosOffset"].AsVector3(m.wayPosOffset);
    if (f.Has("wayPaths")) {
      // Cleared only when the field is present, so that stored ways replace those already there
      // instead of being added to them.
      m.wayPaths.clear();
      for (const engine::SerializedValue& item : f["wayPaths"].AsArray()) m.wayPaths.push_back(ReadPath(item.AsRecord()));
    }
  });
  ComponentTypes::Register<XWayMeshExtrusion>("XWayMeshExtrusion", [](XWayMeshExtrusion& e, const SerializedFields& f) {
    // Object and asset references are read without a fallback, unlike the plain values around
    // them, so the member is overwritten whatever the record holds.
    e.wayMeta = f["wayMeta"].AsObject<XWayCurveMeta>();
    if (f.Has("wayTag")) e.wayTag = f["wayTag"].AsString();
    e.extrusCombine = f["extrusCombine"].AsBool(e.extrusCombine);
    e.extrusSpacing = f["extrusSpacing"].AsFloat(e.extrusSpacing);
    e.extrusMat = f["extrusMat"].AsAsset<engine::Material>();
    e.extrusUvScaleOffset = f["extrusUvScaleOffset"].AsVector4(e.extrusUvScaleOffset);
    e.extrusUvOffsetSetTime = f["extrusUvOffsetSetTime"].AsFloat(e.extrusUvOffsetSetTime);
    e.extrusUvOffsetPastTime = f["extrusUvOffsetPastTime"].AsFloat(e.extrusUvOffsetPastTime);
    if (f.Has("extrusSegsArgs")) {
      // One entry is made per stored record and in the same order, replacing earlier ones; a
      // record without a colour still yields an entry, with the default colour.
      e.extrusSegsArgs.clear();
      for (const engine::SerializedValue& item : f["extrusSegsArgs"].AsArray()) {
        auto args = std::make_shared<XWayMeshExtrusSegArgs>();
        args->segColor = item.AsRecord()["segColor"].AsColor(args->segColor);
        e.extrusSegsArgs.push_back(std::move(args));
      }
    }
    // The whole shape object is replaced, so a pointer to the earlier shape does not see the
    // stored vertices.
    if (f.Has("extrusShape2D")) e.extrusShape2D = ReadShape(f["extrusShape2D"].AsRecord());
    e.extrusRebuildExtrusion = f["extrusRebuildExtrusion"].AsBool(e.extrusRebuildExtrusion);
  });
  ComponentTypes::Register<XWayMeshJoint>("XWayMeshJoint", [](XWayMeshJoint& j, const SerializedFields& f) {
    j.wayMeta = f["wayMeta"].AsObject<XWayCurveMeta>();
    if (f.Has("wayTag")) j.wayTag = f["wayTag"].AsString();
    // An unknown mode keeps the one the joint has.
    const int mode = f["jointBendMode"].AsInt(static_cast<int>(j.jointBendMode));
    // The range is tested before the cast, so a stored 4 or -1 never becomes an enum value. The
    // limit of 3 must grow along with XWayMeshBendMode, or a new mode would be ignored on load.
    if (mode >= 0 && mode <= 3) j.jointBendMode = static_cast<XWayMeshBendMode>(mode);
    j.jointCombine = f["jointCombine"].AsBool(j.jointCombine);
    j.jointUVOffset = f["jointUVOffset"].AsVector2(j.jointUVOffset);
    j.jointUVScale = f["jointUVScale"].AsVector2(j.jointUVScale);
    j.updateInPlayMode = f["updateInPlayMode"].AsBool(j.updateInPlayMode);
    // Bundles carry no mesh assets: jointMesh is given by the code that builds the scene.
    j.jointMeshOffset = f["jointMeshOffset"].AsVector3(j.jointMeshOffset);
    j.jointMeshRotate = f["jointMeshRotate"].AsVector3(j.jointMeshRotate);
    j.jointMeshScale = f["jointMeshScale"].AsVector3(j.jointMeshScale);
    j.jointMat = f["jointMat"].AsAsset<engine::Material>();
    j.needRebuildJoints = f["needRebuildJoints"].AsBool(j.needRebuildJoints);
  });
  // The seed is a scene object and the builder's way is another component, so both are read as
  // object references; the numbers and flags that steer the sowing fall back to the sower's own
  // values.
  ComponentTypes::Register<XWayMeshSower>("XWayMeshSower", [](XWayMeshSower& s, const SerializedFields& f) {
    s.wayMeta = f["wayMeta"].AsObject<XWayCurveMeta>();
    if (f.Has("wayTag")) s.wayTag = f["wayTag"].AsString();
    s.sowerSeed = f["sowerSeed"].AsObject<engine::GameObject>();
    s.sowerSpacing = f["sowerSpacing"].AsFloat(s.sowerSpacing);
    s.sowerScale = f["sowerScale"].AsFloat(s.sowerScale);
    s.sowerOffset = f["sowerOffset"].AsFloat(s.sowerOffset);
    s.sowerRandSeed = f["sowerRandSeed"].AsInt(s.sowerRandSeed);
    s.sowerRandAngleYaw = f["sowerRandAngleYaw"].AsBool(s.sowerRandAngleYaw);
    s.sowerRandSpacing = f["sowerRandSpacing"].AsFloat(s.sowerRandSpacing);
    s.sowerRandScale = f["sowerRandScale"].AsFloat(s.sowerRandScale);
    s.sowerRandOffset = f["sowerRandOffset"].AsFloat(s.sowerRandOffset);
    s.sowerRebuildSeeds = f["sowerRebuildSeeds"].AsBool(s.sowerRebuildSeeds);
  });
  // These two have no stored fields to read, so they are registered with an empty reader; the
  // registration still ties the name to the type.
  ComponentTypes::Register<XWayCurveMaker>("XWayCurveMaker", {});
  ComponentTypes::Register<XWayCurveTest>("XWayCurveTest", {});
}
