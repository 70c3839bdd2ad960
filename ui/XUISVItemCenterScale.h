#pragma once
// XUISVItemCenterScale: on an item of a centring list, scales the item by its distance from the
// viewport's middle: CenterScale in the middle, growing to (1, 1, 1) at CenterScaleDistance and
// beyond. A distance that jumps by more than 100 in one frame (the item was recycled to another
// place) keeps the old scale for that frame.

#include <memory>

#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/Vector.h"

class XUIScrollRect;

class XUISVItemCenterScale : public engine::MonoBehaviour {
 public:
  bool m_IsInit = false;
  engine::Ref<XUIScrollRect> m_XUIScrollRect;
  engine::Ref<engine::RectTransform> m_Self;
  engine::Vector3 CenterScale{1, 1, 1};
  float CenterScaleDistance = 100;

 protected:
  void LateUpdate() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  float mPrevDistance = 0;
};
