#pragma once
// The rectangle placement of a UI object, kept beside its Transform: anchors, pivot, anchored
// position and size, with the offsets derived from them as the engine defines them
// (offsetMin = anchoredPosition - sizeDelta * pivot, offsetMax = offsetMin + sizeDelta).
// The 3D anchored position's z is the Transform's local z. Laying rectangles out inside their
// parents belongs to the UI layer.

#include <memory>

#include "engine/Component.h"
#include "engine/Vector.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vector2 anchorMin() const { return mAnchorMin; }
  void set_anchorMin(Vector2 v) { mAnchorMin = v; }
  Vector2 anchorMax() const { return mAnchorMax; }
  void set_anchorMax(Vector2 v) { mAnchorMax = v; }
  Vector2 pivot() const { return mPivot; }
  void set_pivot(Vector2 v) { mPivot = v; }
  Vector2 anchoredPosition() const { return mAnchoredPosition; }
  void set_anchoredPosition(Vector2 v) { mAnchoredPosition = v; }
  Vector3 anchoredPosition3D() const;
  void set_anchoredPosition3D(Vector3 v);
  Vector2 sizeDelta() const { return mSizeDelta; }
  void set_sizeDelta(Vector2 v) { mSizeDelta = v; }
  Vector2 offsetMin() const { return mAnchoredPosition - Vector2::Scale(mSizeDelta, mPivot); }
  void set_offsetMin(Vector2 v);
  Vector2 offsetMax() const { return offsetMin() + mSizeDelta; }
  void set_offsetMax(Vector2 v);

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  Vector2 mAnchorMin{0.5f, 0.5f};
  Vector2 mAnchorMax{0.5f, 0.5f};
  Vector2 mPivot{0.5f, 0.5f};
  Vector2 mAnchoredPosition;
  Vector2 mSizeDelta{100, 100};
};

}  // namespace engine
