/*
 * Gathers the children a layout group arranges and supplies the arithmetic and placement for
 * arranging them. The horizontal input step fills mRectChildren and releases what was driven
 * before; SetLayoutInputForAxis stores the totals that the size getters report; GetStartOffset and
 * SetChildAlongAxis then position children, recording in mTracker which properties the group
 * drives. Changed settings and sizes lead back through SetDirty to the rebuild queue.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

void LayoutGroup::set_padding(RectOffset p) {
  if (mPadding == p) return;
  mPadding = p;
  SetDirty();
}

void LayoutGroup::set_childAlignment(TextAnchor a) {
  if (mChildAlignment == a) return;
  mChildAlignment = a;
  SetDirty();
}

// The list is built afresh on each call, so children added, deactivated or set to ignore layout
// since the last pass are accounted for. It holds handles, which lets rectChildren() drop a child
// destroyed later.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  mRectChildren.clear();
  const Transform* t = transform();
  for (int i = 0; t && i < t->childCount(); ++i) {
    const Transform* child = t->GetChild(i);
    GameObject* go = child ? child->gameObject() : nullptr;
    RectTransform* rect = RectTransform::Of(go);
    if (!rect || !go->activeInHierarchy()) continue;
    bool ignored = false;
    // Returning false ends the visit at the first running ignorer that says yes. Without that
    // stop, a later component would set the flag back to false.
    go->VisitComponents([&](Component* c) {
      auto* ignorer = dynamic_cast<ILayoutIgnorer*>(c);
      ignored = ignorer && LayoutComponentRuns(c) && ignorer->ignoreLayout();
      return !ignored;
    });
    if (!ignored) mRectChildren.emplace_back(rect);
  }
  // Placing a child registers it again, so one that has left the group does not stay driven.
  mTracker.Clear();
}

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
  std::vector<RectTransform*> out;
  for (const auto& ref : mRectChildren)
    if (RectTransform* r = ref.Get()) out.push_back(r);
  return out;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  mTotalMinSize[axis] = totalMin;
  mTotalPreferredSize[axis] = totalPreferred;
  mTotalFlexibleSize[axis] = totalFlexible;
}

// The alignments are numbered row by row, three to a row, so the remainder gives the column and
// the quotient the row. LowerCenter is 7: 7 % 3 = 1 gives 0.5 across, and 7 / 3 = 2 gives 1 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(mChildAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// With a width of 200, padding of 10 on both sides and content of 100, the surplus is 80, so
// centred content starts at 10 + 40 = 50. Content too large for the room makes the surplus
// negative, and centred or right-aligned content then starts before the padding edge.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const RectTransform* rt = rectTransform();
  const float required = requiredSpaceWithoutPadding + (axis == 0 ? mPadding.horizontal() : mPadding.vertical());
  const float available = rt ? rt->rect().size()[axis] : 0.0f;
  const float surplus = available - required;
  return static_cast<float>(axis == 0 ? mPadding.left : mPadding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  if (!child) return;
  mTracker.Add(this, child,
               axis == 0 ? DrivenTransformProperties::AnchoredPositionX | DrivenTransformProperties::AnchorMinX |
                               DrivenTransformProperties::AnchorMaxX | DrivenTransformProperties::SizeDeltaX
                         : DrivenTransformProperties::AnchoredPositionY | DrivenTransformProperties::AnchorMinY |
                               DrivenTransformProperties::AnchorMaxY | DrivenTransformProperties::SizeDeltaY);
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
  if (!child) return;
  // SizeDelta is left out of the driven set, since the child's current sizeDelta is handed back as
  // its size.
  mTracker.Add(this, child,
               axis == 0 ? DrivenTransformProperties::AnchoredPositionX | DrivenTransformProperties::AnchorMinX |
                               DrivenTransformProperties::AnchorMaxX
                         : DrivenTransformProperties::AnchoredPositionY | DrivenTransformProperties::AnchorMinY |
                               DrivenTransformProperties::AnchorMaxY);
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                       child->sizeDelta()[axis]);
}

void LayoutGroup::SetDirty() {
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnEnable() { SetDirty(); }

void LayoutGroup::OnDisable() {
  // Marks the layout directly because SetDirty does nothing once the group no longer counts as
  // active, and the parents still have to close the gap.
  mTracker.Clear();
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnRectTransformDimensionsChange() {
  // Its own layout moving its rectangle must not queue it again.
  if (!LayoutRebuilder::IsRebuildingLayout()) SetDirty();
}

void LayoutGroup::CopyLayoutGroupState(LayoutGroup& to) const {
  to.mPadding = mPadding;
  to.mChildAlignment = mChildAlignment;
  to.set_enabled(enabled());
}

}  // namespace engine
