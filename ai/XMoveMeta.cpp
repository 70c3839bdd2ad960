#include "ai/XMoveMeta.h"

#include <algorithm>

#include "ai/XMoveLeg.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Vector3;

void XMoveMeta::SetMoveSpeed(float speed) {
  mMoveSpeed = speed;
  moveTotalTime = moveTotalLength / speed;
  moveLeftTime = std::max(0.0f, moveTotalTime - movePastTime);
  movePastTime = 0.0f;
  moveBeginPos = transform()->position();
}

void XMoveMeta::SetMoveTarPos(Vector3 target) {
  mMoveTarPos = target;
  moveBeginPos = transform()->position();
  moveTotalLength = Vector3::Distance(moveBeginPos, target);
  movePastTime = 0.0f;
  moveLeftTime = moveTotalLength / mMoveSpeed;
  moveTotalTime = moveLeftTime;
  isMoving = true;
}

void XMoveMeta::Update() {
  isVisible = true;
  if (!isMoving) return;
  movePastTime += engine::Time::deltaTime();
  moveFactor = XMoveLegFactor(movePastTime, moveLeftTime, moveTotalLength);
  if (moveFactor < 1.0f) {
    transform()->set_position(Vector3::Lerp(moveBeginPos, mMoveTarPos, moveFactor));
    return;
  }
  transform()->set_position(mMoveTarPos);
  isMoving = false;
  // The function leaves the field before the call: a script that chains a move sets a new one
  // during the call, and only the called one is released. Nothing is touched after the call,
  // which may destroy this component.
  script::LuaFunctionPtr ended = std::move(onMoveEnd);
  onMoveEnd.reset();
  XLuaCallUtil::CallFunction(true, ended);
}

void XMoveMeta::OnDestroy() {
  if (onMoveEnd) onMoveEnd->Release();
  onMoveEnd.reset();
}

std::shared_ptr<engine::Component> XMoveMeta::Clone() const {
  auto copy = std::make_shared<XMoveMeta>();
  copy->mMoveSpeed = mMoveSpeed;
  return copy;
}
