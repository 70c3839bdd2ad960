/*
 * Ties component type names to functions that fill a component from its stored fields. Register
 * enters them, so it has to run before the loads that use those names. Most readers pass the
 * component's present value as the fallback, which lets data without a field keep the default set
 * by the class. Values that could break a type's range, such as modes and masks, are checked
 * before they are cast.
 */
#include "map/XMapBehavTypes.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/AnimationCurve.h"
#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "map/XHudBtn.h"
#include "map/XHudFollow.h"
#include "map/XMapBehav.h"
#include "map/XMapBullet.h"
#include "map/XMapColliderTrigger.h"
#include "map/XMapFocus.h"
#include "map/XSLGModelMeta.h"
#include "map/XWorldMap.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;

// A stored curve is a list of keys, each {time, value, inTangent, outTangent}; none keeps the
// curve as it is. Keys at a time already taken are dropped (the curve refuses them).
XHudAnimator::CurvePtr Curve(const SerializedValue& v, XHudAnimator::CurvePtr current) {
  // An absent curve and an empty list differ: the first keeps the current curve, the second gives
  // a new curve without keys.
  if (v.IsNull()) return current;
  // Builds a new curve instead of editing the current one, which other holders of the pointer may
  // share.
  auto curve = std::make_shared<engine::AnimationCurve>();
  for (const SerializedValue& item : v.AsArray()) {
    const SerializedFields k = item.AsRecord();
    curve->AddKey(engine::Keyframe(k["time"].AsFloat(), k["value"].AsFloat(), k["inTangent"].AsFloat(),
                                   k["outTangent"].AsFloat()));
  }
  return curve;
}

}  // namespace

void XMapBehavTypes::Register() {
  // The progress fields (behavPastTime, isAction, isMoving) are not read, so loading does not set
  // a walk going; SetMapBehav does that.
  engine::ComponentTypes::Register<XMapBehav>("XMapBehav", [](XMapBehav& b, const SerializedFields& f) {
    b.active = f["active"].AsBool(b.active);
    // Outside input: an unknown mode keeps the default.
    const int mode = f["behavMode"].AsInt(static_cast<int>(b.behavMode));
    // Compared as a number before the cast, because the enum could hold any int: a stored 7 leaves
    // the mode alone. A mode added to XMapBehavMode must be let through here as well.
    if (mode == 0 || mode == 1) b.behavMode = static_cast<XMapBehav::XMapBehavMode>(mode);
    // References have no fallback value, so the presence check does that work: without it, data
    // lacking the field would overwrite a reference already set. The other object fields below
    // follow the same rule.
    if (f.Has("mapWorld")) b.mapWorld = f["mapWorld"].AsObject<XWorldMap>();
    // Outside input: a mask out of range is clamped into it.
    b.behavMask =
        static_cast<uint32_t>(std::clamp<int64_t>(f["behavMask"].AsLong(b.behavMask), 0, UINT32_MAX));
    // Time and speed are taken as stored; the replacement of values of 0 or less by 0.1 happens
    // only in SetMapBehav.
    b.totalTime = f["totalTime"].AsFloat(b.totalTime);
    b.moveSpeed = f["moveSpeed"].AsFloat(b.moveSpeed);
    b.targetPos = f["targetPos"].AsVector3(b.targetPos);
    b.targetDistanceMin = f["targetDistanceMin"].AsFloat(b.targetDistanceMin);
    b.animId = f["animId"].AsInt(b.animId);
    if (f.Has("csModelMeta")) b.csModelMeta = f["csModelMeta"].AsObject<XSLGModelMeta>();
    b.isVisible = f["isVisible"].AsBool(b.isVisible);
  });
  // floatRaise and rotationRoot are not read here; SetBulletParam supplies them.
  engine::ComponentTypes::Register<XMapBullet>("XMapBullet", [](XMapBullet& b, const SerializedFields& f) {
    b.time = f["time"].AsFloat(b.time);
    if (f.Has("start")) b.start = f["start"].AsObject<engine::GameObject>();
    if (f.Has("end")) b.end = f["end"].AsObject<engine::GameObject>();
    b.g = f["g"].AsFloat(b.g);
  });
  engine::ComponentTypes::Register<XMapColliderTrigger>(
      "XMapColliderTrigger", [](XMapColliderTrigger& t, const SerializedFields& f) {
        t.triggerStayTimeout = f["triggerStayTimeout"].AsFloat(t.triggerStayTimeout);
      });
  // Nothing is read for this type, but the entry is still needed to make its name known.
  engine::ComponentTypes::Register<XMapFocus>("XMapFocus", [](XMapFocus&, const SerializedFields&) {});
  engine::ComponentTypes::Register<XHudBtn>("XHudBtn", [](XHudBtn& b, const SerializedFields& f) {
    b.btnKey = f["btnKey"].AsInt(b.btnKey);
    b.btnId = f["btnId"].AsInt(b.btnId);
    b.btnTag = f["btnTag"].AsText(b.btnTag);
  });
  engine::ComponentTypes::Register<XHudBtnRoot>("XHudBtnRoot", [](XHudBtnRoot& r, const SerializedFields& f) {
    // The fallback is a fixed 0, so an absent mode sets None, unlike the fields that keep their
    // present value. Any other number leaves btnMode unchanged.
    const int mode = f["btnMode"].AsInt(0);
    if (mode == 0) r.btnMode = XHudBtnMode::None;
    r.btnRootKey = f["btnRootKey"].AsInt(r.btnRootKey);
    r.btnRootTag = f["btnRootTag"].AsText(r.btnRootTag);
    r.btnWorkSize = f["btnWorkSize"].AsInt(r.btnWorkSize);
    // The button lists are rebuilt from the children when the component is loaded.
  });
  engine::ComponentTypes::Register<XHudFollow>("XHudFollow", [](XHudFollow& h, const SerializedFields& f) {
    if (f.Has("target")) h.target = f["target"].AsObject<engine::GameObject>();
    if (f.Has("targetCamera")) h.targetCamera = f["targetCamera"].AsObject<engine::Camera>();
    h.isFitTargetCollider = f["isFitTargetCollider"].AsBool(h.isFitTargetCollider);
    if (f.Has("hudCamera")) h.hudCamera = f["hudCamera"].AsObject<engine::Camera>();
    h.hudWorldPosition = f["hudWorldPosition"].AsVector3(h.hudWorldPosition);
    h.hudWorldOffset = f["hudWorldOffset"].AsVector3(h.hudWorldOffset);
    h.isFollowOnScreen = f["isFollowOnScreen"].AsBool(h.isFollowOnScreen);
    h.hudLastLocalPosition = f["hudLastLocalPosition"].AsVector3(h.hudLastLocalPosition);
    h.hudLastWorldPosition = f["hudLastWorldPosition"].AsVector3(h.hudLastWorldPosition);
  });
  engine::ComponentTypes::Register<XHudAnimator>(
      "XHudAnimator", [](XHudAnimator& a, const SerializedFields& f) {
        // Each phase pairs plain numbers with a curve. Curve gets the present curve as its second
        // argument, so the curves follow the same keep-if-absent rule as the numbers.
        a.moveTime = f["moveTime"].AsFloat(a.moveTime);
        a.moveLen = f["moveLen"].AsFloat(a.moveLen);
        a.moveCurve = Curve(f["moveCurve"], a.moveCurve);
        a.inflate = f["inflate"].AsFloat(a.inflate);
        a.inflateTime = f["inflateTime"].AsFloat(a.inflateTime);
        a.inflateCurve = Curve(f["inflateCurve"], a.inflateCurve);
        a.deflate = f["deflate"].AsFloat(a.deflate);
        a.deflateTime = f["deflateTime"].AsFloat(a.deflateTime);
        a.deflateCurve = Curve(f["deflateCurve"], a.deflateCurve);
        a.showAlpha = f["showAlpha"].AsFloat(a.showAlpha);
        a.showAlphaTime = f["showAlphaTime"].AsFloat(a.showAlphaTime);
        a.showAlphaCurve = Curve(f["showAlphaCurve"], a.showAlphaCurve);
        a.endAlpha = f["endAlpha"].AsFloat(a.endAlpha);
        a.endAlphaTime = f["endAlphaTime"].AsFloat(a.endAlphaTime);
        a.endAlphaCurve = Curve(f["endAlphaCurve"], a.endAlphaCurve);
        a.bParabola = f["bParabola"].AsBool(a.bParabola);
        a.moveX = f["moveX"].AsFloat(a.moveX);
        a.topX = f["topX"].AsFloat(a.topX);
        a.topY = f["topY"].AsFloat(a.topY);
      });
}
