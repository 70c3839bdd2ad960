/*
 * Teaches the engine to fill the map's components from stored data: each registration pairs a
 * class name with a function that copies stored fields into a component. Register first lets the
 * other groups of map types add theirs, then adds the ones listed here. The readers share one
 * rule, that a field which is not stored leaves the member as it is, either by passing the present
 * value as the fallback or by asking Has first. Registration has to come before the loading of
 * data that uses these names.
 */
#include "map/XMapBundleTypes.h"

#include <algorithm>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "map/XFlyCam.h"
#include "map/XAnimationBundleTypes.h"
#include "map/XMapBehavTypes.h"
#include "map/XMapEditorTypes.h"
#include "map/XMapMotionTypes.h"
#include "map/XMapSceneTypes.h"
#include "map/XModelAgent.h"
#include "map/XModelBakeStore.h"
#include "map/XModelBundleTypes.h"
#include "map/XSLGModelBundleTypes.h"
#include "map/XSceneLookAtCam.h"
#include "map/XSceneMotions.h"
#include "map/XSpriteAreaMask.h"
#include "map/XTralvoDollyCart.h"
#include "map/XWorldMap.h"

namespace {

// Two whole numbers stored as a Vector2; the field as it is when none is stored.
engine::Vector2Int Ints(const engine::SerializedFields& f, const char* name, engine::Vector2Int current) {
  // Tested first because the way through float would round a large present value: 16777217 would
  // come back as 16777216.
  if (!f.Has(name)) return current;
  const engine::Vector2 v = f[name].AsVector2({float(current.x), float(current.y)});
  // Outside input: clamped into the int range (NaN as 0) before the conversion.
  auto whole = [](float x) { return x == x ? static_cast<int>(std::clamp(x, -2147483520.0f, 2147483520.0f)) : 0; };
  // The cast drops the fraction toward zero, so (12.7, -3.9) becomes (12, -3). The limit
  // 2147483520 is the largest float below 2^31; the next one up is 2^31 itself, which a 32-bit int
  // cannot hold, so a stored 3e9 ends at 2147483520.
  return {whole(v.x), whole(v.y)};
}

}  // namespace

void XMapBundleTypes::Register() {
  using engine::SerializedFields;
  XModelBakeStore::Register();
  XSLGModelBundleTypes::Register();
  XModelBundleTypes::Register();
  XMapSceneTypes::Register();
  XMapMotionTypes::Register();
  XMapEditorTypes::Register();
  XMapBehavTypes::Register();
  XAnimationBundleTypes::Register();
  // No stored field is read for this type; the empty reader still makes the name known, so that a
  // scene carrying it can create the component.
  engine::ComponentTypes::Register<XModelAgent>("XModelAgent", [](XModelAgent&, const SerializedFields&) {});
  engine::ComponentTypes::Register<XWorldMap>("XWorldMap", [](XWorldMap& m, const SerializedFields& f) {
    // AsObject gets no fallback, unlike the number readers below, so the Has test is what keeps a
    // camera already set when none is stored.
    if (f.Has("mapCamera")) m.mapCamera = f["mapCamera"].AsObject<engine::Camera>();
    m.mapSize = Ints(f, "mapSize", m.mapSize);
    m.mapViewExtraSize = Ints(f, "mapViewExtraSize", m.mapViewExtraSize);
    m.gridUnit = f["gridUnit"].AsInt(m.gridUnit);
    m.tileUnit = f["tileUnit"].AsInt(m.tileUnit);
    m.tileRadius = f["tileRadius"].AsInt(m.tileRadius);
    m.decoTrunkSize = f["decoTrunkSize"].AsInt(m.decoTrunkSize);
    m.decoGroupSize = f["decoGroupSize"].AsInt(m.decoGroupSize);
    m.isMapActive = f["isMapActive"].AsBool(m.isMapActive);
  });
  engine::ComponentTypes::Register<XSceneLookAtCam>("XSceneLookAtCam", [](XSceneLookAtCam& l,
                                                                          const SerializedFields& f) {
    if (f.Has("camToLook")) l.camToLook = f["camToLook"].AsObject<engine::Camera>();
  });
  engine::ComponentTypes::Register<XTralvoDollyCart>("XTralvoDollyCart", [](XTralvoDollyCart& d,
                                                                            const SerializedFields& f) {
    using Units = engine::PathPositionUnits;
    if (f.Has("dollyPath")) d.dollyPath = f["dollyPath"].AsObject<engine::CameraPath>();
    // Outside input: an unknown unit or move type keeps the default.
    const int units = f["dollyPosUnits"].AsInt(static_cast<int>(d.dollyPosUnits));
    // A missing field yields the present unit, which is then written back unchanged. A stored 5
    // fails the test and changes nothing.
    if (units >= 0 && units <= 2) d.dollyPosUnits = static_cast<Units>(units);
    d.dollyMoveNearMin = f["dollyMoveNearMin"].AsFloat(d.dollyMoveNearMin);
    d.dollyMoveToPos = f["dollyMoveToPos"].AsFloat(d.dollyMoveToPos);
    d.dollyMoveAutoSpeed = f["dollyMoveAutoSpeed"].AsFloat(d.dollyMoveAutoSpeed);
    const int type = f["dollyMoveType"].AsInt(static_cast<int>(d.dollyMoveType));
    // Only 0 and 1 are taken, so a move type added to the enum needs this test widened before
    // stored data can select it.
    if (type == 0 || type == 1) d.dollyMoveType = static_cast<XTralvoDollyCart::XDollyMoveType>(type);
    d.dollyMoveSpeed = f["dollyMoveSpeed"].AsFloat(d.dollyMoveSpeed);
    d.dollyMoveDuration = f["dollyMoveDuration"].AsFloat(d.dollyMoveDuration);
    d.dollyMoveEase = static_cast<engine::Ease>(f["dollyMoveEase"].AsInt(static_cast<int>(d.dollyMoveEase)));
  });
  engine::ComponentTypes::Register<XSimpleRotation>("XSimpleRotation", [](XSimpleRotation& r,
                                                                          const SerializedFields& f) {
    r.rotateSpeed = f["rotateSpeed"].AsFloat(r.rotateSpeed);
    r.pitchSpeed = f["pitchSpeed"].AsFloat(r.pitchSpeed);
    r.pitchAmount = f["pitchAmount"].AsFloat(r.pitchAmount);
  });
  engine::ComponentTypes::Register<XMotionOscillator>("XMotionOscillator", [](XMotionOscillator& o,
                                                                              const SerializedFields& f) {
    o.amplitude = f["amplitude"].AsFloat(o.amplitude);
    o.period = f["period"].AsFloat(o.period);
    o.direction = f["direction"].AsVector3(o.direction);
  });
  engine::ComponentTypes::Register<TestLightDirRotate>("TestLightDirRotate", [](TestLightDirRotate& t,
                                                                                const SerializedFields& f) {
    t.transRotateAuto = f["transRotateAuto"].AsBool(t.transRotateAuto);
    t.transRotateClockwise = f["transRotateClockwise"].AsBool(t.transRotateClockwise);
    t.transRotateSpeed = f["transRotateSpeed"].AsFloat(t.transRotateSpeed);
    t.lightRotateAuto = f["lightRotateAuto"].AsBool(t.lightRotateAuto);
    t.lightDirRangeX = f["lightDirRangeX"].AsFloat(t.lightDirRangeX);
    t.lightDirRangeZ = f["lightDirRangeZ"].AsFloat(t.lightDirRangeZ);
    t.lightDirPos = f["lightDirPos"].AsVector4(t.lightDirPos);
  });
  engine::ComponentTypes::Register<WaypointCam>("WaypointCam", [](WaypointCam& w, const SerializedFields& f) {
    w.WaypointsColor = f["WaypointsColor"].AsColor(w.WaypointsColor);
    w.draw = f["draw"].AsBool(w.draw);
  });
  engine::ComponentTypes::Register<FlyCam>("FlyCam", [](FlyCam& c, const SerializedFields& f) {
    c.currentWaypoint = f["currentWaypoint"].AsInt(c.currentWaypoint);
    c.rotateSpeed = f["rotateSpeed"].AsFloat(c.rotateSpeed);
    c.moveSpeed = f["moveSpeed"].AsFloat(c.moveSpeed);
    c.magnitudeMax = f["magnitudeMax"].AsFloat(c.magnitudeMax);
  });
  engine::ComponentTypes::Register<XSpriteAreaMask>("XSpriteAreaMask", [](XSpriteAreaMask& m,
                                                                          const SerializedFields& f) {
    if (f.Has("spriteRender")) m.spriteRender = f["spriteRender"].AsObject<engine::SpriteRenderer>();
    // Loaded before the first enable, so the texture is only stored.
    if (f.Has("areaGroupMask")) m.set_areaGroupMask(f["areaGroupMask"].AsAsset<engine::Texture2D>());
    // Stored masks replace the present list instead of adding to it; without a stored record the
    // list stays.
    if (f.Has("areaMaskMeta")) {
      const SerializedFields meta = f["areaMaskMeta"].AsRecord();
      // The reader fills the record the component already holds, so areaMaskMeta must be set by
      // the time stored fields are read.
      std::vector<engine::Vector4>& masks = m.areaMaskMeta->grayMasks;
      masks.clear();
      for (const auto& item : meta["grayMasks"].AsArray()) {
        // The limit is raised to at least 0 before the cast, since a negative int turned into
        // size_t would be huge and lift the cap. With a limit of 4 and 6 stored masks, the first 4
        // are kept in stored order.
        if (masks.size() >= static_cast<size_t>(std::max(XAreaMaskMeta::gMaxMasksGroup, 0))) break;
        masks.push_back(item.AsVector4());
      }
    }
  });
}
