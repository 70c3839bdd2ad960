#pragma once
// The rectangle placement of a UI object, kept beside its Transform: anchors, pivot and size
// delta. The rectangle comes from the parent's rectangle (a parent without one counts as an
// empty rectangle at its origin):
//   size     = parent size × (anchorMax − anchorMin) + sizeDelta
//   rect     = (−pivot × size, size), in the object's local space (origin at the pivot)
// The anchored position is where the pivot sits from the anchor reference point, the point
// between the anchors that the pivot picks out on the parent's rectangle; the Transform's local
// position is the truth, so moving the Transform moves the anchored position with it:
//   localPosition.xy = parent.rect.position + parent.rect.size × lerp(anchorMin, anchorMax, pivot)
//                      + anchoredPosition
// As the engine has it, a change of anchors, pivot or size delta (here or in a parent) keeps
// every anchored position, so the Transforms below move. A rectangle whose size or place around
// the pivot changes tells the components on its object (EngineRectDimensionsChanged), after its
// children have followed. offsetMin = anchoredPosition − sizeDelta × pivot, offsetMax =
// offsetMin + sizeDelta.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace engine {

class RectTransform : public Component {
 public:
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
  // The rectangle of the object, or null when it has none.
  static RectTransform* Of(const GameObject* go);
  // The object's rectangle, added when it has none (UI components need one).
  static RectTransform* Require(GameObject* go);

  Vector2 anchorMin() const { return mAnchorMin; }
  void set_anchorMin(Vector2 v);
  Vector2 anchorMax() const { return mAnchorMax; }
  void set_anchorMax(Vector2 v);
  Vector2 pivot() const { return mPivot; }
  void set_pivot(Vector2 v);
  Vector2 sizeDelta() const { return mSizeDelta; }
  void set_sizeDelta(Vector2 v);
  Vector2 anchoredPosition() const;
  void set_anchoredPosition(Vector2 v);
  Vector3 anchoredPosition3D() const;
  void set_anchoredPosition3D(Vector3 v);
  Vector2 offsetMin() const { return anchoredPosition() - Vector2::Scale(mSizeDelta, mPivot); }
  void set_offsetMin(Vector2 v);
  Vector2 offsetMax() const { return offsetMin() + mSizeDelta; }
  void set_offsetMax(Vector2 v);

  Rect rect() const;
  // Sets the size on one axis (0 x, 1 y) keeping the anchors: the size delta takes up what the
  // anchors do not give.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Anchors the rectangle to one edge of its parent on that edge's axis and places it inset
  // from that edge with the given size (what layout groups do to their children).
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // The parent's rectangle component, or null.
  RectTransform* parentRect() const;
  // Corners in the object's local space, then in world space: bottom left, top left, top right,
  // bottom right.
  void GetLocalCorners(std::array<Vector3, 4>& corners) const;
  void GetWorldCorners(std::array<Vector3, 4>& corners) const;

 protected:
  std::shared_ptr<Component> Clone() const override;
  void EngineParentChanged(bool before) override;

 private:
  Rect ComputeRect(const Rect& parent) const;
  Rect ParentRectValue() const;
  Vector2 AnchorReference(const Rect& parent) const;
  // Applies a change of anchors, pivot or size delta, keeping the anchored position.
  template <class F>
  void Change(F&& apply);
  void SetLocalXY(Vector2 xy);
  // The rectangle went from before to after: the children follow, then the object hears.
  void DimensionsChanged();
  void ParentRectChanged(const Rect& parentBefore, const Rect& parentAfter);

  Vector2 mAnchorMin{0.5f, 0.5f};
  Vector2 mAnchorMax{0.5f, 0.5f};
  Vector2 mPivot{0.5f, 0.5f};
  Vector2 mSizeDelta{100, 100};
  mutable Rect mRect;
  mutable std::uint64_t mRectVersion = 0;
  mutable RectTransform* mParentRect = nullptr;
  mutable std::uint64_t mParentVersion = 0;
  // Across a move under another parent: the parent and the rectangle before it.
  const Transform* mParentBefore = nullptr;
  Rect mRectBefore;
};

}  // namespace engine
