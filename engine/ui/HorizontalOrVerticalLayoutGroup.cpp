/*
 * Measures and places the children of a row or a column with one shared algorithm, told apart by
 * an isVertical flag. For an axis, CalcAlongAxis combines the children's sizes and stores the
 * totals through SetLayoutInputForAxis; SetChildrenAlongAxis reads those totals back to share out
 * the group's actual size. The calculation for an axis therefore has to run before the placing on
 * it. GetChildSizes feeds both steps, so the sizes placed follow the same rules as the sizes
 * measured.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/Mathf.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

void HorizontalOrVerticalLayoutGroup::set_spacing(float s) {
  if (mSpacing == s) return;
  mSpacing = s;
  SetDirty();
}

// Each generated setter returns before SetDirty when the flag already has the value, so repeated
// assignments do not ask for a new layout.
#define ROW_COLUMN_SETTER(name, member) \
  void HorizontalOrVerticalLayoutGroup::set_##name(bool on) { \
    if (member == on) return;                                  \
    member = on;                                               \
    SetDirty();                                                \
  }
ROW_COLUMN_SETTER(childForceExpandWidth, mChildForceExpandWidth)
ROW_COLUMN_SETTER(childForceExpandHeight, mChildForceExpandHeight)
ROW_COLUMN_SETTER(childControlWidth, mChildControlWidth)
ROW_COLUMN_SETTER(childControlHeight, mChildControlHeight)
#undef ROW_COLUMN_SETTER

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform* child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
  // An uncontrolled child reports its own sizeDelta as both minimum and preferred size, so
  // interpolating between the two cannot change it.
  if (!controlSize) {
    min = child->sizeDelta()[axis];
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Applied after both branches, so an uncontrolled child can also claim a larger slot, in which
  // it is then aligned. A flexible size already above 1 is kept.
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
  const bool controlSize = axis == 0 ? mChildControlWidth : mChildControlHeight;
  const bool forceExpand = axis == 0 ? mChildForceExpandWidth : mChildForceExpandHeight;
  float totalMin = combinedPadding;
  float totalPreferred = combinedPadding;
  float totalFlexible = 0;
  // True across the line of children: a column on axis 0 or a row on axis 1.
  const bool alongOtherAxis = isVertical != (axis == 1);
  int count = 0;
  for (const auto& ref : mRectChildren) {
    const RectTransform* child = ref.Get();
    if (!child) continue;
    ++count;
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (alongOtherAxis) {
      // Across the line the largest child decides. The padding is part of each candidate because
      // the total starts as the padding alone.
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + mSpacing;
      totalPreferred += preferred + mSpacing;
      totalFlexible += flexible;
    }
  }
  // Each child added one spacing, but n children have n - 1 gaps. With padding 10, spacing 5 and
  // preferred sizes 30 and 50 the sum is 100 and the total 95. An empty group has no gap to take
  // back and stays at its padding.
  if (!alongOtherAxis && count > 0) {
    totalMin -= mSpacing;
    totalPreferred -= mSpacing;
  }
  // Keeps the preferred total from falling below the minimum, because the placing interpolates
  // between the two.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const RectTransform* own = rectTransform();
  if (!own) return;
  const float size = own->rect().size()[axis];
  const bool controlSize = axis == 0 ? mChildControlWidth : mChildControlHeight;
  const bool forceExpand = axis == 0 ? mChildForceExpandWidth : mChildForceExpandHeight;
  const float alignmentOnAxis = GetAlignmentOnAxis(axis);
  const bool alongOtherAxis = isVertical != (axis == 1);
  const float axisPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
  // Placing a child may call out (its rectangle's notices): the list is copied first.
  const std::vector<RectTransform*> children = rectChildren();
  if (alongOtherAxis) {
    const float innerSize = size - axisPadding;
    for (RectTransform* child : children) {
      float min, preferred, flexible;
      GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      // The inner max keeps the upper bound from dropping below min, which std::clamp requires.
      // With an inner size of 80, min 20 and preferred 50, a child takes 50, or 80 if it is
      // flexible; with an inner size of 10 it still takes 20 and overflows.
      const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = GetStartOffset(axis, required);
      if (controlSize) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // The slot can be wider than the child when expansion is forced: a child of 40 in a slot
        // of 100 with alignment 0.5 moves by 30.
        const float offsetInCell = (required - child->sizeDelta()[axis]) * alignmentOnAxis;
        SetChildAlongAxis(child, axis, start + offsetInCell);
      }
    }
    return;
  }
  float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
  float itemFlexibleMultiplier = 0;
  const float surplus = size - GetTotalPreferredSize(axis);
  // Room beyond the preferred total either shifts the whole block by the alignment, when no child
  // is flexible, or is divided by flexible size: 60 left over for a total of 3 gives 20 per unit.
  if (surplus > 0) {
    if (GetTotalFlexibleSize(axis) == 0)
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - axisPadding);
    else if (GetTotalFlexibleSize(axis) > 0)
      itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
  }
  float minMaxLerp = 0;
  // How far the children get from minimum to preferred size: totals of 100 and 200 in a size of
  // 150 give 0.5. Equal totals would divide by zero, and the factor then stays 0. Below the
  // minimum total it is also 0, so the children keep their minimum and run past the end.
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
    minMaxLerp = std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)),
                            0.0f, 1.0f);
  for (RectTransform* child : children) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * itemFlexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignmentOnAxis;
      SetChildAlongAxis(child, axis, pos + offsetInCell);
    }
    // Advances by the slot, not by the child's own size, so an uncontrolled child in an expanded
    // slot does not pull the next one closer.
    pos += childSize + mSpacing;
  }
}

// Writes the fields directly, without the setters and their SetDirty. A new setting has to be
// added here, or clones fall back to its default.
void HorizontalOrVerticalLayoutGroup::CopyRowColumnState(HorizontalOrVerticalLayoutGroup& to) const {
  CopyLayoutGroupState(to);
  to.mSpacing = mSpacing;
  to.mChildForceExpandWidth = mChildForceExpandWidth;
  to.mChildForceExpandHeight = mChildForceExpandHeight;
  to.mChildControlWidth = mChildControlWidth;
  to.mChildControlHeight = mChildControlHeight;
}

// The base step runs before the totals are taken, and only in the horizontal pass; the vertical
// pass uses mRectChildren as it finds it.
void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }
std::shared_ptr<Component> HorizontalLayoutGroup::Clone() const {
  auto c = std::make_shared<HorizontalLayoutGroup>();
  CopyRowColumnState(*c);
  return c;
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }
std::shared_ptr<Component> VerticalLayoutGroup::Clone() const {
  auto c = std::make_shared<VerticalLayoutGroup>();
  CopyRowColumnState(*c);
  return c;
}

}  // namespace engine
