/*
 * Clips registered graphics to the common area of this mask and the running ones around it.
 * Graphics add and remove themselves, and structural events only set a flag; PerformClipping then
 * gathers the masks if needed, intersects their rectangles, and pushes clip and cull to the
 * targets. Targets and clippers are plain pointers, so they must leave the lists before they are
 * destroyed.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>
#include <array>

#include "engine/GameObject.h"
#include "engine/RectTransformUtility.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MaskUtilities.h"

namespace engine {
namespace {

Canvas* CanvasOf(const GameObject* go) {
  for (; go; go = go->parentObject())
    if (Canvas* c = go->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

}  // namespace

RectMask2D::~RectMask2D() { CanvasUpdateRegistry::UnregisterClipper(this); }

void RectMask2D::Awake() { RectTransform::Require(gameObject()); }

// Corners are taken to root canvas space so that rectangles of masks under different nested
// canvases can be compared.
Rect RectMask2D::canvasRect() const {
  const RectTransform* r = rectTransform();
  if (!r) return {};
  std::array<Vector3, 4> corners;
  r->GetWorldCorners(corners);
  const Canvas* c = CanvasOf(gameObject());
  return CanvasSpaceRect(corners, c ? c->rootCanvas() : nullptr);
}

void RectMask2D::AddClippable(IClippable* clippable) {
  if (!clippable || std::find(mClipTargets.begin(), mClipTargets.end(), clippable) != mClipTargets.end()) return;
  mClipTargets.push_back(clippable);
  // A new target needs the rectangle even if it has not changed since the last pass.
  mForceClip = true;
}

void RectMask2D::RemoveClippable(IClippable* clippable) {
  if (!clippable) return;
  clippable->SetClipRect(Rect(), false);
  std::erase(mClipTargets, clippable);
  mForceClip = true;
}

void RectMask2D::PerformClipping() {
  if (mShouldRecalculateClipRects) {
    MaskUtilities::GetRectMasksForClip(this, mClippers);
    mShouldRecalculateClipRects = false;
  }
  bool validRect = true;
  Rect clip;
  for (std::size_t i = 0; i < mClippers.size(); ++i) {
    const Rect r = mClippers[i]->canvasRect();
    if (i == 0) {
      clip = r;
      continue;
    }
    const float xMin = std::max(clip.xMin(), r.xMin()), xMax = std::min(clip.xMax(), r.xMax());
    const float yMin = std::max(clip.yMin(), r.yMin()), yMax = std::min(clip.yMax(), r.yMax());
    // Spans 0..100 and 60..200 leave 60..100, but 0..50 and 60..90 give 60 > 50, an empty area.
    // Edges that just touch stay valid with zero size.
    if (xMin > xMax || yMin > yMax) {
      validRect = false;
      clip = Rect();
      break;
    }
    clip = Rect::MinMaxRect(xMin, yMin, xMax, yMax);
  }
  // With no running mask there is no rectangle to clip to, so the targets are told it is invalid.
  if (mClippers.empty()) validRect = false;
  const bool changed = clip != mLastClipRectCanvasSpace || validRect != mLastValidClipRect;
  if (changed || mForceClip) {
    for (IClippable* target : mClipTargets) target->SetClipRect(clip, validRect);
    mLastClipRectCanvasSpace = clip;
    mLastValidClipRect = validRect;
  }
  // Runs on every pass, unlike the clip above, because a target can move while the rectangle stays
  // the same.
  for (IClippable* target : mClipTargets) target->Cull(mLastClipRectCanvasSpace, mLastValidClipRect);
  mForceClip = false;
}

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) {
  // A disabled mask blocks no raycast.
  if (!isActiveAndEnabled()) return true;
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

void RectMask2D::OnEnable() {
  mShouldRecalculateClipRects = true;
  CanvasUpdateRegistry::RegisterClipper(this);
  MaskUtilities::Notify2DMaskStateChanged(this);
}

void RectMask2D::OnDisable() {
  // Its targets find their mask again (an enclosing one, or none).
  auto targets = std::move(mClipTargets);
  mClipTargets.clear();
  for (IClippable* t : targets) t->SetClipRect(Rect(), false);
  mClippers.clear();
  CanvasUpdateRegistry::UnregisterClipper(this);
  // Graphics registered here call RemoveClippable on their way to another mask, which finds the
  // target list already empty.
  MaskUtilities::Notify2DMaskStateChanged(this);
}

// A new parent can bring other enclosing masks, so the list is gathered again on the next pass.
void RectMask2D::OnTransformParentChanged() { mShouldRecalculateClipRects = true; }

void RectMask2D::OnCanvasHierarchyChanged() { mShouldRecalculateClipRects = true; }

}  // namespace engine
