#include "map/XMapLineMover.h"

#include <algorithm>

#include "core/ZelmoraLauncher.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "foundation/XUtility.h"
#include "map/XWorldMap.h"

using engine::Vector3;

namespace {

using P = XMapLineMoverParam;

float Dist(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

}  // namespace

template <class... T>
bool XMapLineMover::Report(const script::LuaFunctionPtr& field, const T&... args) {
  if (!field) return true;
  // The script may destroy the mover or replace the field: both are held across the call, and
  // only here, so a frame without calls costs no reference counting.
  auto self = shared_from_this();
  const script::LuaFunctionPtr call = field;
  XLuaCallUtil::CallFunction(false, call, args...);
  return !IsDestroyed();
}

// ---------------------------------------------------------------- script operations

void XMapLineMover::ApplyMovePos(bool bToMoveBack, bool bUseCurPos, Vector3 inStartPos, Vector3 inToPos) {
  isMoveBack = bToMoveBack;
  isUseCurPos = bUseCurPos;
  mStartPos = inStartPos;
  mToPos = inToPos;
  engine::Transform* trans = transform();
  if (!trans) return;
  trans->set_position(inStartPos);
  if (inStartPos != inToPos) trans->set_localRotation(engine::Quaternion::LookRotation(inToPos - inStartPos));
}

void XMapLineMover::ApplySceneMoveLinePos(Vector3 inBeginPos, Vector3 inEndPos) { param->SetLine(inBeginPos, inEndPos); }

void XMapLineMover::ApplyMoveCross(bool bStartFormLand, Vector3 coress1, Vector3 coress2) {
  if (coress1 == Vector3::zero() && coress2 == Vector3::zero()) return;
  param->SetCorss(coress1, coress2, bStartFormLand);
  NewTimeSplit();
}

void XMapLineMover::SetSceneMoveLeftTime(float leftTime) {
  moveLeftTime = leftTime;
  movePastTime = 0;
  NewTimeSplit();
  if (engine::Transform* trans = transform()) mStartPos = XUtility::ConvertVisibleTransPos(trans->position(), true);
}

void XMapLineMover::ApplySceneMove(bool bToMove, float leftTime, float totalTime, float nearEndTime,
                                   float nearEndDistance) {
  if (bToMove) {
    movePastTime = 0;
    moveNearEndTime = nearEndTime;
    moveNearEndDistance = nearEndDistance;
    moveTotalTime = totalTime > 0 ? totalTime : 0.1f;
    moveLeftTime = leftTime;
  }
  isMoving = isWorking = bToMove;
}

void XMapLineMover::SceneMoveSpeedUp(bool slow) {
  if (slow == isSlowDown) return;
  isSlowDown = slow;
  Report(onMapLineMoveSpeedUp, slow);
}

void XMapLineMover::SetMapCamFollow(bool bFollow) {
  if (XWorldMap* map = mapWorld.Get()) map->SetMapCamFollow(bFollow, transform(), false);
}

void XMapLineMover::DisableMapLineMover() {
  set_enabled(false);
  mIsInit = false;
  isWorking = isMoving = false;
  param->startFormLand = false;
  isSlowDown = false;
  realMovePastTime = 0;
  moveState = 0;
  SetMapCamFollow(false);
  XUtility::SetTransVisible(transform(), false, true, behavMask);
}

// ---------------------------------------------------------------- life cycle

void XMapLineMover::OnEnable() {
  param = std::make_shared<XMapLineMoverParam>();
  DropPauseSubscription();
  if (auto* launcher = ZelmoraLauncher::Instance()) {
    launcher->AddGameFouces(ZelmoraLauncher::ZelmoraOnFocus::BindWeak(this, &XMapLineMover::OnGameFocus));
    mFocusLauncher = engine::Ref<engine::MonoBehaviour>(
        std::static_pointer_cast<engine::MonoBehaviour>(launcher->shared_from_this()));
  }
}

void XMapLineMover::OnDisable() { DropPauseSubscription(); }

void XMapLineMover::DropPauseSubscription() {
  // Only from the launcher subscribed to (a new launcher after a restart never had it).
  if (auto* launcher = dynamic_cast<ZelmoraLauncher*>(mFocusLauncher.Get()))
    launcher->DelGameFouces(ZelmoraLauncher::ZelmoraOnFocus::BindWeak(this, &XMapLineMover::OnGameFocus));
  mFocusLauncher.Reset();
}

void XMapLineMover::OnDestroy() {
  DropPauseSubscription();
  for (script::LuaFunctionPtr* f : {&onMapViewVisible, &onMapLineMoveStatus, &onMapLineMoveSpeedUp}) {
    if (*f) (*f)->Release();
    f->reset();
  }
}

std::shared_ptr<engine::Component> XMapLineMover::Clone() const {
  auto copy = std::make_shared<XMapLineMover>();
  copy->mapWorld = mapWorld;
  copy->behavMask = behavMask;
  copy->moveNearEndTime = moveNearEndTime;
  copy->moveNearEndDistance = moveNearEndDistance;
  copy->isMoveBack = isMoveBack;
  copy->isUseCurPos = isUseCurPos;
  copy->moveTotalTime = moveTotalTime;
  copy->moveLeftTime = moveLeftTime;
  copy->moveState = moveState;
  copy->set_enabled(enabled());
  return copy;
}

void XMapLineMover::RemapReferences(const engine::ObjectRemap& map) { mapWorld = map.Remap(mapWorld); }

// ---------------------------------------------------------------- per frame

const XWorldMap* XMapLineMover::Map() {
  if (!mMapSeen.SameAs(mapWorld)) {
    mMapSeen = mapWorld;
    mMapRaw = mapWorld.Get();
  }
  // Main thread only: an unexpired handle keeps its object at its place.
  if (!mMapRaw || mapWorld.Weak().expired() || mMapRaw->IsDestroyed()) return nullptr;
  return mMapRaw;
}

void XMapLineMover::Update() {
  const XWorldMap* map = Map();
  engine::Transform* trans = Trans();
  if (!map || !trans) return;
  const Vector3 p = trans->position();
  const bool v = map->IsWorldPosInCamView(p, 0);
  // A mover without children takes the answer again every frame. Below the parking height the
  // object counts as shown (XUtility::IsTransVisible in world space).
  if (mIsInit && trans->childCount() > 0 && v == isVisible && (p.y < XUtility::SetTransVisibleMaxY) == v) return;
  isVisible = v;
  XUtility::SetTransBehavVisible(trans, v, behavMask);
  if (Report(onMapViewVisible, v)) mIsInit = true;
}

void XMapLineMover::LateUpdate() {
  if (!isWorking || !(moveLeftTime > 0)) return;
  engine::Transform* trans = Trans();
  if (!trans) return;
  const float dt = engine::Time::deltaTime();
  movePastTime += dt + mFixTime;
  mFixTime = 0;
  mMoveFactor = movePastTime / moveLeftTime;
  realMovePastTime += dt;
  // A switch does not move the object: one reading serves both tests. A root stands exactly
  // where it was placed; under a parent the reading goes through the parent's placement.
  Vector3 p;
  if (isMoving) {
    p = Place(trans);
    if (trans->parent()) p = trans->position();
  } else {
    p = trans->position();
  }
  if (P::IsCorssVisible(param->moveCoress1) || P::IsCorssVisible(param->moveCoress2)) {
    if (!StretchSwitch(p)) return;
  }
  if (moveNearEndTime > 0 && moveLeftTime - movePastTime <= moveNearEndTime) {
    moveNearEndTime = 0;
    if (!NearEnd()) return;
  }
  if (moveNearEndDistance > 0 && Dist(p, mToPos) <= moveNearEndDistance) {
    moveNearEndDistance = 0;
    if (!NearEnd()) return;
  }
  if (mMoveFactor >= 1) End();
}

Vector3 XMapLineMover::Place(engine::Transform* trans) {
  const float f = std::clamp(mMoveFactor, 0.0f, 1.0f);
  // At the end of a stretch the march stands exactly on its target, so the crossing tests,
  // which compare distances exactly, see it arrive.
  Vector3 pos = f >= 1 ? mToPos : mStartPos + (mToPos - mStartPos) * f;
  if (!isVisible) pos.y += XUtility::SetTransVisibleMaxY;
  trans->set_position(pos);
  return pos;
}

void XMapLineMover::NewTimeSplit() {
  P& p = *param;
  if (!P::IsCorssVisible(p.moveCoress1) && P::IsCorssVisible(p.moveCoress2)) return;
  const float l = moveLeftTime;
  if (p.lineCorssArea > 0)
    p.corssLeftTime.assign({l * 0.1f * 0.5f, l * 0.9f, l * 0.1f * 0.5f});
  else if (p.startFormLand)
    p.corssLeftTime.assign({l * 0.9f, l * 0.1f});
  else
    p.corssLeftTime.assign({l * 0.1f, l * 0.9f});
}

bool XMapLineMover::StretchSwitch(const Vector3& pos) {
  P& p = *param;
  if (!isVisible || p.isAllCorssed) return true;
  const Vector3 f = isMoveBack ? p.moveEndPos : p.moveBeginPos;
  const Vector3 t = isMoveBack ? p.moveBeginPos : p.moveEndPos;
  const Vector3 c1 = p.moveCoress1, c2 = p.moveCoress2;
  const Vector3 x = mToPos;
  float& pre = p.preCorssDistance;

  if (!P::IsCorssVisible(c2)) {
    if (c1 == Vector3::zero()) return true;
    if (x != c1) {
      pre = Dist(f, c1);
      if (Dist(pos, f) >= pre) return ApplyStretch({true, {}, t, true, 1, !p.startFormLand});
      return ApplyStretch({true, {}, c1, false, 0, p.startFormLand});
    }
    if (Dist(pos, f) < pre) return true;
    return ApplyStretch({false, c1, t, true, 1, !p.startFormLand});
  }

  // Two crossings bound the slow middle stretch; without its three durations (two equal
  // crossings leave no middle) the march keeps its one stretch.
  if (p.corssLeftTime.size() < 3) return true;
  // Distances run from the start of the stretch, as with one crossing, so a march switches on
  // arriving at each crossing.
  if (P::IsCorssEqule(x, c1)) {
    if (Dist(pos, f) < pre) return true;
    pre = Dist(c1, c2);
    return ApplyStretch({false, c1, c2, false, 1, true});
  }
  if (P::IsCorssEqule(x, c2)) {
    if (Dist(pos, c1) < pre) return true;
    return ApplyStretch({false, c2, t, true, 2, false});
  }
  if (Dist(pos, f) >= Dist(f, c2)) return ApplyStretch({true, {}, t, true, 2, false});
  if (Dist(pos, f) >= Dist(f, c1)) {
    pre = Dist(c1, c2);
    return ApplyStretch({true, {}, c2, false, 1, true});
  }
  pre = Dist(f, c1);
  return ApplyStretch({true, {}, c1, false, 0, false});
}

bool XMapLineMover::ApplyStretch(const Stretch& s) {
  P& p = *param;
  // A duration the split does not have means no switch.
  if (s.time >= p.corssLeftTime.size()) return true;
  if (!s.keepStart && P::IsCorssVisible(s.start)) mStartPos = s.start;
  mToPos = s.target;
  p.isAllCorssed = s.allCrossed;
  moveLeftTime = p.corssLeftTime[s.time];
  if (s.slow != isSlowDown) {
    isSlowDown = s.slow;
    if (!Report(onMapLineMoveSpeedUp, s.slow)) return false;
  }
  movePastTime = 0;
  mMoveFactor = 0;
  return true;
}

bool XMapLineMover::NearEnd() {
  isMoving = false;
  return Report(onMapLineMoveStatus, MapLineMoveStatus_NearEnd);
}

void XMapLineMover::End() {
  isWorking = isMoving = false;
  realMovePastTime = 0;
  moveState = 0;
  mToPos = mStartPos = Vector3::zero();
  param->Clean();
  SetMapCamFollow(false);
  Report(onMapLineMoveStatus, MapLineMoveStatus_End);
}
