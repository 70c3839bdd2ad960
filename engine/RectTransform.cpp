#include "engine/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

Vector3 RectTransform::anchoredPosition3D() const {
  const Transform* t = transform();
  return {mAnchoredPosition.x, mAnchoredPosition.y, t ? t->localPosition().z : 0.0f};
}

void RectTransform::set_anchoredPosition3D(Vector3 v) {
  mAnchoredPosition = {v.x, v.y};
  if (Transform* t = transform()) {
    Vector3 p = t->localPosition();
    p.z = v.z;
    t->set_localPosition(p);
  }
}

void RectTransform::set_offsetMin(Vector2 v) {
  const Vector2 delta = v - offsetMin();
  mSizeDelta -= delta;
  mAnchoredPosition += Vector2::Scale(delta, Vector2::one() - mPivot);
}

void RectTransform::set_offsetMax(Vector2 v) {
  const Vector2 delta = v - offsetMax();
  mSizeDelta += delta;
  mAnchoredPosition += Vector2::Scale(delta, mPivot);
}

std::shared_ptr<Component> RectTransform::Clone() const {
  auto c = std::make_shared<RectTransform>();
  c->mAnchorMin = mAnchorMin;
  c->mAnchorMax = mAnchorMax;
  c->mPivot = mPivot;
  c->mAnchoredPosition = mAnchoredPosition;
  c->mSizeDelta = mSizeDelta;
  return c;
}

}  // namespace engine
