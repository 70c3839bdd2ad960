/*
 * Registers the map motion components by name, each with a function that fills a new component
 * from serialized fields. Plain values are read with the component's current value as the
 * fallback, so its defaults are stated once, in the class itself. The functions write the fields
 * directly and call none of the components' operations, so loading sends no script report.
 */
#include "map/XMapMotionTypes.h"

#include <algorithm>
#include <cstdint>

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "map/BirdAction.h"
#include "map/XCityViewVisible.h"
#include "map/XMapLineMover.h"
#include "map/XMapViewVisible.h"
#include "map/XViewSeeker.h"
#include "map/XWorldMap.h"

namespace {

using engine::SerializedFields;

// Outside input: a mask outside the uint32 range is clamped into it.
uint32_t Mask(const SerializedFields& f, uint32_t current) {
  // Read as 64 bits so that the whole uint32 range fits before the clamp: -1 becomes 0, where a
  // bare cast would set every bit, and 4294967296 becomes 4294967295.
  return static_cast<uint32_t>(std::clamp<int64_t>(f["behavMask"].AsLong(current), 0, UINT32_MAX));
}

}  // namespace

void XMapMotionTypes::Register() {
  engine::ComponentTypes::Register<XMapViewVisible>("XMapViewVisible", [](XMapViewVisible& m,
                                                                          const SerializedFields& f) {
    // AsObject takes no fallback, so the reference is assigned only when the field is there; the
    // other object references follow the same rule.
    if (f.Has("mapWorld")) m.mapWorld = f["mapWorld"].AsObject<XWorldMap>();
    m.behavMask = Mask(f, m.behavMask);
    m.debugTag = f["debugTag"].AsText(m.debugTag);
    m.isLine = f["isLine"].AsBool(m.isLine);
    m.lineBegin = f["lineBegin"].AsVector3(m.lineBegin);
    m.lineEnd = f["lineEnd"].AsVector3(m.lineEnd);
    m.isVisible = f["isVisible"].AsBool(m.isVisible);
  });
  engine::ComponentTypes::Register<XCityViewVisible>("XCityViewVisible", [](XCityViewVisible& c,
                                                                            const SerializedFields& f) {
    if (f.Has("cityCamera")) c.cityCamera = f["cityCamera"].AsObject<engine::Camera>();
    c.isVisible = f["isVisible"].AsBool(c.isVisible);
    c.cityCameraVisible = f["cityCameraVisible"].AsBool(c.cityCameraVisible);
  });
  engine::ComponentTypes::Register<XViewSeeker>("XViewSeeker", [](XViewSeeker& s, const SerializedFields& f) {
    if (f.Has("targetCamera")) s.targetCamera = f["targetCamera"].AsObject<engine::Camera>();
  });
  engine::ComponentTypes::Register<XMapLineMover>("XMapLineMover", [](XMapLineMover& m, const SerializedFields& f) {
    if (f.Has("mapWorld")) m.mapWorld = f["mapWorld"].AsObject<XWorldMap>();
    m.behavMask = Mask(f, m.behavMask);
    // Either near-end test runs only while its value is above 0, and the mover sets the value to 0
    // once the test has fired.
    m.moveNearEndTime = f["moveNearEndTime"].AsFloat(m.moveNearEndTime);
    m.moveNearEndDistance = f["moveNearEndDistance"].AsFloat(m.moveNearEndDistance);
    m.isMoveBack = f["isMoveBack"].AsBool(m.isMoveBack);
    m.isUseCurPos = f["isUseCurPos"].AsBool(m.isUseCurPos);
    m.moveTotalTime = f["moveTotalTime"].AsFloat(m.moveTotalTime);
    // LateUpdate does nothing unless this is above 0, so isWorking alone does not start a march.
    // The start and target points are not read here.
    m.moveLeftTime = f["moveLeftTime"].AsFloat(m.moveLeftTime);
    m.isWorking = f["isWorking"].AsBool(m.isWorking);
    m.isMoving = f["isMoving"].AsBool(m.isMoving);
    // Provisional: mIsInit starts false, so the first Update that has a map replaces it with the
    // camera's answer.
    m.isVisible = f["isVisible"].AsBool(m.isVisible);
    // Set without SceneMoveSpeedUp, so a later call with the same value counts as no change and
    // reports nothing.
    m.isSlowDown = f["isSlowDown"].AsBool(m.isSlowDown);
    m.movePastTime = f["movePastTime"].AsFloat(m.movePastTime);
    m.realMovePastTime = f["realMovePastTime"].AsFloat(m.realMovePastTime);
    m.moveState = f["moveState"].AsInt(m.moveState);
  });
  engine::ComponentTypes::Register<BirdAction>("BirdAction", [](BirdAction& b, const SerializedFields& f) {
    if (f.Has("rigid")) b.rigid = f["rigid"].AsObject<engine::Rigidbody>();
    if (f.Has("target")) b.target = f["target"].AsObject<engine::GameObject>();
    // Outside input: an unknown kind steers as Seek.
    const int32_t kind = f["flyType"].AsInt(static_cast<int32_t>(b.flyType));
    // The range is tested before the cast, so -1 becomes Seek. Flocking2 is the upper bound: a
    // kind added after it would load as Seek until the bound is moved.
    b.flyType = kind >= 0 && kind <= static_cast<int32_t>(FlyType::Flocking2) ? static_cast<FlyType>(kind) : FlyType::Seek;
    b.maxSpeed = f["maxSpeed"].AsFloat(b.maxSpeed);
    b.maxTurnSpeed = f["maxTurnSpeed"].AsFloat(b.maxTurnSpeed);
    b.isActive = f["isActive"].AsBool(b.isActive);
    b.flockingDist = f["flockingDist"].AsFloat(b.flockingDist);
  });
}
