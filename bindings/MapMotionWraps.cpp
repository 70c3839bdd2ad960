/*
 * Publishes the components that track view visibility, move marches along a line and fly the bird.
 * Each Wrap function is a single chain on the registrar: open the class with its C++ base, list
 * methods and fields under their script names, close with End(). Fields are bound by member
 * pointer, so a script assignment changes the value alone, and work tied to a change has to go
 * through the listed methods. The mover's two end points are the exception and are bound through
 * accessor functions.
 */
#include "bindings/MapMotionWraps.h"

#include "core/script/ScriptClass.h"
#include "core/script/ScriptDelegate.h"
#include "map/BirdAction.h"
#include "map/XCityViewVisible.h"
#include "map/XMapLineMover.h"
#include "map/XMapViewVisible.h"
#include "map/XViewSeeker.h"
#include "map/XWorldMap.h"

namespace bindings {
namespace {

engine::Vector3 GetStartPos(XMapLineMover* m) { return m->startPos(); }
// Goes through set_startPos, so the setter's own code runs on a script write; a directly bound
// field would be changed without it.
void SetStartPos(XMapLineMover* m, engine::Vector3 v) { m->set_startPos(v); }
engine::Vector3 GetToPos(XMapLineMover* m) { return m->toPos(); }
void SetToPos(XMapLineMover* m, engine::Vector3 v) { m->set_toPos(v); }

}  // namespace

// XCityViewVisible and XMapLineMover also have a field named onMapViewVisible, but each component
// holds its own: a callback assigned here is not thereby set on the others.
void Wrap_XMapViewVisible(script::Registrar& r) {
  using V = XMapViewVisible;
  r.BeginClass<V, engine::MonoBehaviour>("XMapViewVisible")
      .Func<&V::DisableMapViewVisible>("DisableMapViewVisible")
      .Func<&V::SetMapViewVisible>("SetMapViewVisible")
      .Func<&V::SetWorldPosition>("SetWorldPosition")
      .Var<&V::onMapViewVisible>("onMapViewVisible")
      .Var<&V::mapWorld>("mapWorld")
      .Var<&V::behavMask>("behavMask")
      .Var<&V::debugTag>("debugTag")
      .Var<&V::isLine>("isLine")
      .Var<&V::lineBegin>("lineBegin")
      .Var<&V::lineEnd>("lineEnd")
      .Var<&V::isVisible>("isVisible")
      .End();
}

// Assigning isVisible stores the flag only and does not run SetVisibleMandatory.
void Wrap_XCityViewVisible(script::Registrar& r) {
  using C = XCityViewVisible;
  r.BeginClass<C, engine::MonoBehaviour>("XCityViewVisible")
      .Func<&C::SetBehavMask>("SetBehavMask")
      .Func<&C::SetMapViewFunc>("SetMapViewFunc")
      .Func<&C::SetVisibleMandatory>("SetVisibleMandatory")
      .Var<&C::onMapViewVisible>("onMapViewVisible")
      .Var<&C::cityCamera>("cityCamera")
      .Var<&C::isVisible>("isVisible")
      .Var<&C::cityCameraVisible>("cityCameraVisible")
      .End();
}

void Wrap_XViewSeeker(script::Registrar& r) {
  using S = XViewSeeker;
  r.BeginClass<S, engine::MonoBehaviour>("XViewSeeker")
      .Func<&S::SetSeeker>("SetSeeker")
      .Func<&S::IsInView>("IsInView")
      .Func<&S::SetVisible>("SetVisible")
      .Func<&S::SetDistance>("SetDistance")
      .Var<&S::onBecameVisible>("onBecameVisible")
      .Var<&S::onRunVisible>("onRunVisible")
      .Var<&S::onRunInVisible>("onRunInVisible")
      .Var<&S::targetCamera>("targetCamera")
      .End();
}

// The end points appear to scripts as _startPos and _toPos, with the underscore, though the C++
// accessors are startPos() and toPos(). The two status values are taken from the class's
// constants, so scripts that compare by name follow a renumbering in C++.
void Wrap_XMapLineMover(script::Registrar& r) {
  using M = XMapLineMover;
  r.BeginClass<M, engine::MonoBehaviour>("XMapLineMover")
      .Func<&M::SetMapCamFollow>("SetMapCamFollow")
      .Func<&M::DisableMapLineMover>("DisableMapLineMover")
      .Func<&M::ApplySceneMoveLinePos>("ApplySceneMoveLinePos")
      .Func<&M::TestSceneMove>("TestSceneMove")
      .Func<&M::SetSceneMoveLeftTime>("SetSceneMoveLeftTime")
      .Func<&M::SceneMoveSpeedUp>("SceneMoveSpeedUp")
      .Func<&M::ApplySceneMove>("ApplySceneMove")
      .Func<&M::ApplyMovePos>("ApplyMovePos")
      .Func<&M::ApplyMoveCross>("ApplyMoveCross")
      .Var<&M::onMapViewVisible>("onMapViewVisible")
      .Var<&M::onMapLineMoveStatus>("onMapLineMoveStatus")
      .Var<&M::onMapLineMoveSpeedUp>("onMapLineMoveSpeedUp")
      .Var<&M::param>("param")
      .Var<&M::mapWorld>("mapWorld")
      .Var<&M::behavMask>("behavMask")
      .Var<&M::moveNearEndTime>("moveNearEndTime")
      .Var<&M::moveNearEndDistance>("moveNearEndDistance")
      .Var<&M::isMoveBack>("isMoveBack")
      .Var<&M::isUseCurPos>("isUseCurPos")
      .Var<&M::moveTotalTime>("moveTotalTime")
      .Var<&M::moveLeftTime>("moveLeftTime")
      .Var<&M::isWorking>("isWorking")
      .Var<&M::isMoving>("isMoving")
      .Var<&M::isVisible>("isVisible")
      .Var<&M::isSlowDown>("isSlowDown")
      .Var<&M::movePastTime>("movePastTime")
      .Var<&M::realMovePastTime>("realMovePastTime")
      .Var<&M::moveState>("moveState")
      .Var<&M::_button1>("_button1")
      .Var<&GetStartPos, &SetStartPos>("_startPos")
      .Var<&GetToPos, &SetToPos>("_toPos")
      .Const("MapLineMoveStatus_End", M::MapLineMoveStatus_End)
      .Const("MapLineMoveStatus_NearEnd", M::MapLineMoveStatus_NearEnd)
      .End();
}

// SetActive is the one method offered. The isActive field can be written too, but that assignment
// does not call SetActive.
void Wrap_BirdAction(script::Registrar& r) {
  using B = BirdAction;
  r.BeginClass<B, engine::MonoBehaviour>("BirdAction")
      .Func<&B::SetActive>("SetActive")
      .Var<&B::rigid>("rigid")
      .Var<&B::target>("target")
      .Var<&B::flyType>("flyType")
      .Var<&B::maxSpeed>("maxSpeed")
      .Var<&B::maxTurnSpeed>("maxTurnSpeed")
      .Var<&B::isActive>("isActive")
      .End();
}

}  // namespace bindings
