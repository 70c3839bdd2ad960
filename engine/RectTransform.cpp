/*
 * Works out rectangles on demand and pushes their changes down the tree. Reads go through rect(),
 * which asks the parent's rect() in turn and caches the answer against version counters kept by
 * Transform. Setters of anchors, pivot and size delta go through Change, which moves the Transform
 * and, when the rectangle differs, calls DimensionsChanged. That hands the old and new rectangle
 * to the children's ParentRectChanged, which may recurse, and then tells the object's other
 * components. mRectBefore carries the old rectangle into DimensionsChanged, so it must be set
 * before the call.
 */
#include "engine/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/Snapshot.h"
#include "engine/Transform.h"

namespace engine {

RectTransform* RectTransform::Of(const GameObject* go) {
  return IsAlive(go) ? go->GetComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::Require(GameObject* go) {
  if (!IsAlive(go)) return nullptr;
  if (RectTransform* r = go->GetComponent<RectTransform>()) return r;
  return go->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  // A null parent is cached as well. The raw pointer is trusted just as long as the hierarchy
  // version stands still.
  if (mParentVersion != Transform::hierarchyVersion()) {
    const Transform* t = transform();
    const Transform* p = t ? t->parent() : nullptr;
    mParentRect = p ? p->GetComponent<RectTransform>() : nullptr;
    mParentVersion = Transform::hierarchyVersion();
  }
  return mParentRect;
}

Rect RectTransform::ParentRectValue() const {
  const RectTransform* p = parentRect();
  return p ? p->rect() : Rect();
}

Rect RectTransform::ComputeRect(const Rect& parent) const {
  // With a parent 800 wide, anchors 0 and 1 and a size delta of -20, the width is 780; a pivot of
  // 0.5 then puts the left edge at -390.
  const Vector2 size = Vector2::Scale(parent.size(), mAnchorMax - mAnchorMin) + mSizeDelta;
  return Rect(-Vector2::Scale(mPivot, size), size);
}

Rect RectTransform::rect() const {
  // The version is shared by all Transforms, so one placement change anywhere makes every cached
  // rectangle stale.
  if (mRectVersion != Transform::placementVersion()) {
    mRect = ComputeRect(ParentRectValue());
    mRectVersion = Transform::placementVersion();
  }
  return mRect;
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  // For anchors 0 and 1, pivot 0.25 and a parent spanning -400 to 400, the anchor is 0.25 and the
  // reference point lies at -200.
  const Vector2 anchor = mAnchorMin + Vector2::Scale(mAnchorMax - mAnchorMin, mPivot);
  return parent.position() + Vector2::Scale(parent.size(), anchor);
}

Vector2 RectTransform::anchoredPosition() const {
  const Transform* t = transform();
  const Vector3 local = t ? t->localPosition() : Vector3();
  return Vector2(local.x, local.y) - AnchorReference(ParentRectValue());
}

void RectTransform::SetLocalXY(Vector2 xy) {
  Transform* t = transform();
  if (!t) return;
  Vector3 local = t->localPosition();
  local.x = xy.x;
  local.y = xy.y;
  t->set_localPosition(local);
}

void RectTransform::set_anchoredPosition(Vector2 v) { SetLocalXY(AnchorReference(ParentRectValue()) + v); }

Vector3 RectTransform::anchoredPosition3D() const {
  const Transform* t = transform();
  const Vector2 a = anchoredPosition();
  return {a.x, a.y, t ? t->localPosition().z : 0.0f};
}

void RectTransform::set_anchoredPosition3D(Vector3 v) {
  // This keeps the old z, which is then written separately.
  set_anchoredPosition({v.x, v.y});
  if (Transform* t = transform()) {
    Vector3 p = t->localPosition();
    p.z = v.z;
    t->set_localPosition(p);
  }
}

template <class F>
void RectTransform::Change(F&& apply) {
  // These three must be read before apply(), since the anchored position is derived from the
  // anchors and pivot about to change. With a parent spanning -400 to 400, pivot 0.5, both anchors
  // 0.5 and an anchored x of 10, moving the min anchor to 0 shifts the reference from 0 to -200
  // and local x from 10 to -190.
  const Rect parent = ParentRectValue();
  const Vector2 anchored = anchoredPosition();
  const Rect before = ComputeRect(parent);
  apply();
  // apply() writes plain fields, so without this rect() could go on returning the cached
  // rectangle.
  Transform::PlacementChanged();
  SetLocalXY(AnchorReference(parent) + anchored);
  if (ComputeRect(parent) != before) {
    mRectBefore = before;
    DimensionsChanged();
  }
}

void RectTransform::set_anchorMin(Vector2 v) {
  Change([&] { mAnchorMin = v; });
}
void RectTransform::set_anchorMax(Vector2 v) {
  Change([&] { mAnchorMax = v; });
}
void RectTransform::set_pivot(Vector2 v) {
  Change([&] { mPivot = v; });
}
void RectTransform::set_sizeDelta(Vector2 v) {
  Change([&] { mSizeDelta = v; });
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Rect parent = ParentRectValue();
  Vector2 delta = mSizeDelta;
  // A parent 800 wide with anchors 0.25 and 0.75 gives 400, so a size of 500 needs a delta of 100.
  delta[axis] = size - parent.size()[axis] * (mAnchorMax[axis] - mAnchorMin[axis]);
  set_sizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
  const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  // One change of anchors and size, so the rectangle notices once.
  Change([&] {
    mAnchorMin[axis] = anchor;
    mAnchorMax[axis] = anchor;
    mSizeDelta[axis] = size;
  });
  Vector2 anchored = anchoredPosition();
  // The offset runs to the pivot, not to the edge. Inset 10, size 100 and pivot 0.5 give 60 from
  // the left edge, or -60 from the right one. The other axis keeps its anchored position.
  anchored[axis] = fromEnd ? -inset - size * (1 - mPivot[axis]) : inset + size * mPivot[axis];
  set_anchoredPosition(anchored);
}

void RectTransform::set_offsetMin(Vector2 v) {
  const Vector2 delta = v - offsetMin();
  // Moves the lower corner while the upper one stays. With a delta of 10 and pivot 0.25 the pivot
  // moves 7.5 and the size shrinks by 10, so offsetMin gains 7.5 + 2.5 and offsetMax gains
  // nothing.
  const Vector2 anchored = anchoredPosition() + Vector2::Scale(delta, Vector2::one() - mPivot);
  set_sizeDelta(mSizeDelta - delta);
  set_anchoredPosition(anchored);
}

void RectTransform::set_offsetMax(Vector2 v) {
  const Vector2 delta = v - offsetMax();
  // Here the lower corner stays: the pivot's move of delta × pivot cancels the growth below it.
  const Vector2 anchored = anchoredPosition() + Vector2::Scale(delta, mPivot);
  set_sizeDelta(mSizeDelta + delta);
  set_anchoredPosition(anchored);
}

void RectTransform::DimensionsChanged() {
  GameObject* go = gameObject();
  if (!go) return;
  auto keep = go->shared_from_this();  // the components told below may destroy anything
  // Copied because a nested change made by a listener can overwrite the member.
  const Rect before = mRectBefore;
  const Rect after = rect();
  const Snapshot<GameObject> children(go->transform()->mChildren);
  for (const auto& child : children) {
    // An earlier callback may have destroyed this child or moved it elsewhere.
    if (child->IsDestroyed() || child->parentObject() != go) continue;
    if (RectTransform* r = child->GetComponent<RectTransform>()) r->ParentRectChanged(before, after);
    if (go->IsDestroyed()) return;
  }
  const Snapshot<Component> components(go->mComponents);
  for (const auto& c : components) {
    if (c.get() != this && !c->IsDestroyed() && c->gameObject() == go) c->EngineRectDimensionsChanged();
    if (go->IsDestroyed()) return;
  }
}

void RectTransform::ParentRectChanged(const Rect& parentBefore, const Rect& parentAfter) {
  const Transform* t = transform();
  if (!t) return;
  const Vector3 local = t->localPosition();
  // anchoredPosition() would not do here: the parent's rect() already gives the new rectangle,
  // while the local position still belongs to the old one.
  const Vector2 anchored = Vector2(local.x, local.y) - AnchorReference(parentBefore);
  const Rect before = ComputeRect(parentBefore);
  SetLocalXY(AnchorReference(parentAfter) + anchored);
  // A child whose size does not depend on the parent moves, but the descent ends there.
  if (ComputeRect(parentAfter) != before) {
    mRectBefore = before;
    DimensionsChanged();
  }
}

void RectTransform::EngineParentChanged(bool before) {
  const Transform* t = transform();
  if (!t) return;
  if (before) {
    mParentBefore = t->parent();
    mRectBefore = rect();
    return;
  }
  // Only the object that moved: below it the rectangles keep their parents.
  if (t->parent() == mParentBefore) return;
  // A repeated call after the same move then finds no new parent and tells nobody twice.
  mParentBefore = t->parent();
  if (rect() != mRectBefore) DimensionsChanged();
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
  const Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
  GetLocalCorners(corners);
  const Transform* t = transform();
  // Without a Transform the corners stay in local space.
  if (!t) return;
  const Matrix4x4& m = t->localToWorldMatrix();
  for (Vector3& c : corners) c = m.MultiplyPoint3x4(c);
}

std::shared_ptr<Component> RectTransform::Clone() const {
  auto c = std::make_shared<RectTransform>();
  // The caches and the saved parent are left out, as they describe this object's place in the
  // hierarchy.
  c->mAnchorMin = mAnchorMin;
  c->mAnchorMax = mAnchorMax;
  c->mPivot = mPivot;
  c->mSizeDelta = mSizeDelta;
  return c;
}

}  // namespace engine
