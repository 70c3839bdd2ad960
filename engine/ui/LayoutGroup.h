#pragma once
// The base of the layout groups: a UI behaviour that lays out its object's children (those with
// a rectangle that are active and not ignoring layout) inside its rectangle less the padding,
// aligned by the child alignment where they do not fill it. As a layout element it reports the
// totals its last input calculation found, at priority 0. Changing a setting, enabling it or a
// change of its rectangle's size queues its layout; disabling releases the children.

#include <vector>

#include "engine/Object.h"
#include "engine/RectOffset.h"
#include "engine/ui/DrivenRectTransformTracker.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
  MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
  LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
 public:
  const RectOffset& padding() const { return mPadding; }
  void set_padding(RectOffset p);
  TextAnchor childAlignment() const { return mChildAlignment; }
  void set_childAlignment(TextAnchor a);

  // Collects the children it lays out (the horizontal input comes first in every layout pass).
  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return mTotalMinSize.x; }
  float preferredWidth() const override { return mTotalPreferredSize.x; }
  float flexibleWidth() const override { return mTotalFlexibleSize.x; }
  float minHeight() const override { return mTotalMinSize.y; }
  float preferredHeight() const override { return mTotalPreferredSize.y; }
  float flexibleHeight() const override { return mTotalFlexibleSize.y; }
  int layoutPriority() const override { return 0; }

  // The children of the last input calculation.
  std::vector<RectTransform*> rectChildren() const;
  const DrivenRectTransformTracker& tracker() const { return mTracker; }
  // Queues its layout (when it runs).
  void SetDirty();

 protected:
  float GetTotalMinSize(int axis) const { return mTotalMinSize[axis]; }
  float GetTotalPreferredSize(int axis) const { return mTotalPreferredSize[axis]; }
  float GetTotalFlexibleSize(int axis) const { return mTotalFlexibleSize[axis]; }
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  // Where content of the given size (padding left out) starts on the axis, from the left or top
  // edge: the padding plus the alignment's share of the room left over.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  // 0, 0.5 or 1: the alignment's place on the axis (left to right, top to bottom).
  float GetAlignmentOnAxis(int axis) const;
  // Places the child from the left (axis 0) or top (axis 1) edge, with a size or keeping its own.
  void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  void SetChildAlongAxis(RectTransform* child, int axis, float pos);

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void CopyLayoutGroupState(LayoutGroup& to) const;

  std::vector<Ref<RectTransform>> mRectChildren;
  DrivenRectTransformTracker mTracker;

 private:
  RectOffset mPadding;
  TextAnchor mChildAlignment = TextAnchor::UpperLeft;
  Vector2 mTotalMinSize;
  Vector2 mTotalPreferredSize;
  Vector2 mTotalFlexibleSize;
};

}  // namespace engine
