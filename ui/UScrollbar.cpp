/*
 * Turns pointer, keyboard and direct changes into one stored value and shows it by moving the
 * handle's anchors inside its parent rectangle. Drags, held presses and axis moves all end in Set,
 * which clamps the input, and redraws and notifies only when the value as read from outside
 * differs. UpdateVisuals is the step that places the handle, from value, size and direction, and
 * it does nothing until UpdateCachedReferences has found the handle's parent. A press pages the
 * value frame by frame until the handle covers the pressed point, the button is released or a drag
 * begins.
 */
#include "ui/UScrollbar.h"

#include <cmath>

#include "engine/Mathf.h"
#include "engine/RectTransformUtility.h"
#include "engine/Transform.h"

using engine::Mathf;
using engine::PointerEventData;
using engine::RectTransform;
using engine::Vector2;

namespace {

bool LeftButton(const PointerEventData& e) { return e.button == PointerEventData::InputButton::Left; }

// Mirrors the rectangle's placement on one axis inside its parent.
void FlipLayoutOnAxis(RectTransform* rect, int axis) {
  Vector2 pivot = rect->pivot();
  pivot[axis] = 1.0f - pivot[axis];
  rect->set_pivot(pivot);
  Vector2 pos = rect->anchoredPosition();
  pos[axis] = -pos[axis];
  rect->set_anchoredPosition(pos);
  Vector2 aMin = rect->anchorMin(), aMax = rect->anchorMax();
  const float t = aMin[axis];
  aMin[axis] = 1.0f - aMax[axis];
  aMax[axis] = 1.0f - t;
  rect->set_anchorMin(aMin);
  rect->set_anchorMax(aMax);
}

Vector2 Swapped(Vector2 v) { return {v.y, v.x}; }

void FlipLayoutAxes(RectTransform* rect) {
  rect->set_pivot(Swapped(rect->pivot()));
  rect->set_sizeDelta(Swapped(rect->sizeDelta()));
  rect->set_anchoredPosition(Swapped(rect->anchoredPosition()));
  const Vector2 aMin = Swapped(rect->anchorMin()), aMax = Swapped(rect->anchorMax());
  rect->set_anchorMin(aMin);
  rect->set_anchorMax(aMax);
}

}  // namespace

void UScrollbar::set_handleRect(RectTransform* rect) {
  if (mHandleRect.Get() == rect) return;
  mHandleRect = engine::Ref<RectTransform>(rect);
  // The container must be refreshed before the redraw, since UpdateVisuals writes anchors only
  // when both the handle and its parent are known.
  UpdateCachedReferences();
  UpdateVisuals();
}

void UScrollbar::set_direction(Direction d) {
  if (mDirection == d) return;
  mDirection = d;
  UpdateVisuals();
}

// Snapping happens on reading, while mValue keeps the unsnapped number. With 5 steps, 0.3 gives
// round(1.2) / 4 = 0.25. A step count of 0 or 1 leaves the value continuous.
float UScrollbar::value() const {
  float v = mValue;
  if (mNumberOfSteps > 1) v = std::round(v * static_cast<float>(mNumberOfSteps - 1)) / static_cast<float>(mNumberOfSteps - 1);
  return v;
}

void UScrollbar::set_size(float s) {
  // Clamping before the comparison means an oversized value set twice redraws once, and it keeps 1
  // - mSize from going negative in the handle arithmetic.
  s = Mathf::Clamp01(s);
  if (mSize == s) return;
  mSize = s;
  UpdateVisuals();
}

void UScrollbar::set_numberOfSteps(int steps) {
  if (mNumberOfSteps == steps) return;
  mNumberOfSteps = steps;
  Set(mValue, true);
  UpdateVisuals();
}

void UScrollbar::Set(float input, bool sendCallback) {
  // Snapped values are compared, so with 5 steps a move from 0.3 to 0.35 is stored but neither
  // redraws nor notifies, as both read as 0.25.
  const float before = value();
  mValue = Mathf::Clamp01(input);
  if (before == value()) return;
  UpdateVisuals();
  if (sendCallback) mOnValueChanged.InvokeAll(value());
}

void UScrollbar::SetDirection(Direction d, bool includeRectLayouts) {
  // The old axis and sense are read before the direction changes. Going from LeftToRight to
  // TopToBottom changes both, so the rectangle first swaps its axes and is then mirrored on the
  // new, vertical one.
  const int oldAxis = axis();
  const bool oldReverse = reverseValue();
  set_direction(d);
  RectTransform* rect = rectTransform();
  if (!includeRectLayouts || !rect) return;
  if (axis() != oldAxis) FlipLayoutAxes(rect);
  if (reverseValue() != oldReverse) FlipLayoutOnAxis(rect, axis());
}

void UScrollbar::Rebuild(engine::CanvasUpdate) {}

void UScrollbar::OnEnable() {
  Selectable::OnEnable();
  // The parent is looked up first because a redraw needs it. The final UpdateVisuals is explicit
  // because Set returns early when the value has not changed.
  UpdateCachedReferences();
  Set(mValue, false);
  UpdateVisuals();
}

void UScrollbar::OnDisable() {
  // Ends a held press, so paging does not resume when the bar is enabled again.
  mIsPointerDownAndNotDragging = false;
  Selectable::OnDisable();
}

void UScrollbar::OnRectTransformDimensionsChange() {
  if (IsActive()) UpdateVisuals();
}

void UScrollbar::UpdateCachedReferences() {
  RectTransform* handle = mHandleRect.Get();
  mContainerRect = engine::Ref<RectTransform>(handle ? handle->parentRect() : nullptr);
}

void UScrollbar::UpdateVisuals() {
  RectTransform* handle = mHandleRect.Get();
  if (!handle || !mContainerRect) return;
  Vector2 aMin{0, 0}, aMax{1, 1};
  // The handle can travel only the part it does not fill. Value 0.25 with size 0.2 gives 0.25 *
  // 0.8 = 0.2, so the anchors span 0.2 to 0.4, or 0.6 to 0.8 when reversed.
  const float movement = Mathf::Clamp01(value()) * (1.0f - mSize);
  if (reverseValue()) {
    aMin[axis()] = 1.0f - movement - mSize;
    aMax[axis()] = 1.0f - movement;
  } else {
    aMin[axis()] = movement;
    aMax[axis()] = movement + mSize;
  }
  handle->set_anchorMin(aMin);
  handle->set_anchorMax(aMax);
}

// Lets a drag start at once instead of after the event system's usual minimum pointer travel.
void UScrollbar::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void UScrollbar::OnBeginDrag(PointerEventData& eventData) {
  // Cleared ahead of the checks so that a drag stops paging even when it is then refused.
  mIsPointerDownAndNotDragging = false;
  if (!LeftButton(eventData) || !IsInteractable() || !mContainerRect) return;
  mOffset = Vector2::zero();
  RectTransform* handle = mHandleRect.Get();
  Vector2 local;
  // Grabbed on the handle, it keeps its place under the pointer; grabbed beside it, its centre
  // jumps to the pointer.
  if (handle &&
      engine::RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position,
                                                                 eventData.pressEventCamera()) &&
      engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position,
                                                                       eventData.pressEventCamera(), local))
    mOffset = local - handle->rect().center();
}

void UScrollbar::OnDrag(PointerEventData& eventData) {
  if (!LeftButton(eventData) || !IsInteractable() || !mContainerRect) return;
  UpdateDrag(eventData);
}

void UScrollbar::UpdateDrag(const PointerEventData& eventData) {
  RectTransform* container = mContainerRect.Get();
  RectTransform* handle = mHandleRect.Get();
  if (!container || !handle) return;
  Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(container, eventData.position,
                                                                        eventData.pressEventCamera(), local))
    return;
  const engine::Rect area = container->rect();
  // Finds the handle's low corner measured from the area's low corner: the grab offset gives the
  // wanted centre, then half the span covered by the anchors is taken off. In an area 100 wide
  // with size 0.2 and no offset, a pointer at 30 gives corner 20, and 20 / 80 = 0.25, or 0.75 when
  // reversed.
  const Vector2 handleCorner = local - mOffset - area.position() - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
  const float remaining = (axis() == 0 ? area.width : area.height) * (1.0f - mSize);
  // A handle that fills the area, or an empty area, leaves no travel to divide by, so the value
  // stays as it is.
  if (remaining <= 0) return;
  const float v = handleCorner[axis()] / remaining;
  Set(reverseValue() ? 1.0f - v : v, true);
}

void UScrollbar::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (!LeftButton(eventData)) return;
  mIsPointerDownAndNotDragging = true;
  // Position and camera are those of the press; Update pages towards this stored point in later
  // frames.
  mPointerPosition = eventData.position;
  mPressCamera = engine::Ref<engine::Camera>(eventData.pressEventCamera());
  PageTowardsPointer();
}

void UScrollbar::OnPointerUp(PointerEventData& eventData) {
  Selectable::OnPointerUp(eventData);
  if (LeftButton(eventData)) mIsPointerDownAndNotDragging = false;
}

void UScrollbar::Update() {
  if (mIsPointerDownAndNotDragging) PageTowardsPointer();
}

void UScrollbar::PageTowardsPointer() {
  RectTransform* handle = mHandleRect.Get();
  if (!handle || !IsInteractable()) return;
  if (engine::RectTransformUtility::RectangleContainsScreenPoint(handle, mPointerPosition, mPressCamera.Get())) return;
  Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, mPointerPosition, mPressCamera.Get(),
                                                                        local))
    return;
  // A point on the low side of the handle's pivot lowers the value, or raises it when the
  // direction is reversed. Set clamps the last page at either end.
  const float change = local[axis()] < 0 ? mSize : -mSize;
  Set(mValue + (reverseValue() ? change : -change), true);
}

void UScrollbar::OnMove(engine::AxisEventData& eventData) {
  if (!IsActive() || !IsInteractable()) {
    Selectable::OnMove(eventData);
    return;
  }
  // One step is 0.25 with 5 steps, and 0.1 for a continuous bar. Along the bar's own axis the
  // FindSelectable overrides below return null, so the value changes; moves across it go to
  // Selectable for navigation.
  const float step = StepSize();
  switch (eventData.moveDir) {
    case engine::MoveDirection::Left:
      if (axis() == 0 && FindSelectableOnLeft() == nullptr) Set(reverseValue() ? mValue + step : mValue - step, true);
      else Selectable::OnMove(eventData);
      break;
    case engine::MoveDirection::Right:
      if (axis() == 0 && FindSelectableOnRight() == nullptr) Set(reverseValue() ? mValue - step : mValue + step, true);
      else Selectable::OnMove(eventData);
      break;
    case engine::MoveDirection::Up:
      if (axis() == 1 && FindSelectableOnUp() == nullptr) Set(reverseValue() ? mValue - step : mValue + step, true);
      else Selectable::OnMove(eventData);
      break;
    case engine::MoveDirection::Down:
      if (axis() == 1 && FindSelectableOnDown() == nullptr) Set(reverseValue() ? mValue + step : mValue - step, true);
      else Selectable::OnMove(eventData);
      break;
    case engine::MoveDirection::None: break;
  }
}

engine::Selectable* UScrollbar::FindSelectableOnLeft() { return axis() == 0 ? nullptr : Selectable::FindSelectableOnLeft(); }
engine::Selectable* UScrollbar::FindSelectableOnRight() { return axis() == 0 ? nullptr : Selectable::FindSelectableOnRight(); }
engine::Selectable* UScrollbar::FindSelectableOnUp() { return axis() == 1 ? nullptr : Selectable::FindSelectableOnUp(); }
engine::Selectable* UScrollbar::FindSelectableOnDown() { return axis() == 1 ? nullptr : Selectable::FindSelectableOnDown(); }

std::shared_ptr<engine::Component> UScrollbar::Clone() const {
  auto c = std::make_shared<UScrollbar>();
  CopyScrollbarState(*c);
  return c;
}

// The container is left out because OnEnable derives it from the handle. The copied handle
// reference still names the source's handle until RemapReferences translates it.
void UScrollbar::CopyScrollbarState(UScrollbar& c) const {
  CopySelectableState(c);
  c.mHandleRect = mHandleRect;
  c.mDirection = mDirection;
  c.mValue = mValue;
  c.mSize = mSize;
  c.mNumberOfSteps = mNumberOfSteps;
  c.set_enabled(enabled());
}

void UScrollbar::RemapReferences(const engine::ObjectRemap& map) { mHandleRect = map.Remap(mHandleRect); }
