/*
 * Moves a content rectangle within a view rectangle by drag, wheel, scrollbars and leftover speed.
 * The paths share m_ViewBounds and m_ContentBounds, both in the view's local space: UpdateBounds
 * measures them, CalculateOffset tells from them how far the content has left an edge, and
 * SetContentAnchoredPosition or SetNormalizedPosition makes the move. ScrollLateUpdate then
 * applies speed and elastic pull, compares the result with the state stored by UpdatePrevData, and
 * informs bars and listeners. The boxes mean something only after a layout pass, so entry points
 * call EnsureLayoutHasRebuilt before measuring.
 */
#include "ui/UScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/RectTransformUtility.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "ui/touch/XTouch.h"

using engine::Bounds;
using engine::Mathf;
using engine::PointerEventData;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

bool LeftButton(const PointerEventData& e) { return e.button == PointerEventData::InputButton::Left; }

Bounds RectBounds(const RectTransform* rect) {
  const engine::Rect r = rect->rect();
  return Bounds(Vector3(r.center().x, r.center().y, 0), Vector3(r.width, r.height, 0));
}

Vector2 XY(Vector3 v) { return {v.x, v.y}; }

}  // namespace

// Takes the element out of the rebuilder, which would otherwise be left with a pointer to a
// destroyed object.
UScrollRect::~UScrollRect() { engine::LayoutRebuilder::UnregisterElement(this); }

// ---- properties ----

void UScrollRect::set_viewport(RectTransform* v) {
  m_Viewport = engine::Ref<RectTransform>(v);
  // The cached viewport follows: a view keeping its old one would measure the wrong rectangle.
  m_ViewRect = {};
  SetDirtyCaching();
}

void UScrollRect::set_horizontalScrollbar(UScrollbar* bar) {
  // The old bar has to let go before the reference is replaced, or it would go on moving this
  // view. The key is made of the same object and method as the callback that was added. A null bar
  // only detaches.
  if (UScrollbar* old = m_HorizontalScrollbar.Get())
    old->onValueChanged().Remove(engine::CallbackKey::Member(this, &UScrollRect::SetHorizontalNormalizedPosition));
  m_HorizontalScrollbar = engine::Ref<UScrollbar>(bar);
  if (bar) bar->onValueChanged().Add(engine::Callback<void(float)>::Bind(this, &UScrollRect::SetHorizontalNormalizedPosition));
  SetDirtyCaching();
}

void UScrollRect::set_verticalScrollbar(UScrollbar* bar) {
  if (UScrollbar* old = m_VerticalScrollbar.Get())
    old->onValueChanged().Remove(engine::CallbackKey::Member(this, &UScrollRect::SetVerticalNormalizedPosition));
  m_VerticalScrollbar = engine::Ref<UScrollbar>(bar);
  if (bar) bar->onValueChanged().Add(engine::Callback<void(float)>::Bind(this, &UScrollRect::SetVerticalNormalizedPosition));
  SetDirtyCaching();
}

void UScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility v) {
  m_HorizontalScrollbarVisibility = v;
  SetDirtyCaching();
}

void UScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility v) {
  m_VerticalScrollbarVisibility = v;
  SetDirtyCaching();
}

void UScrollRect::set_horizontalScrollbarSpacing(float s) {
  m_HorizontalScrollbarSpacing = s;
  // Spacing is read afresh during layout, so a plain layout request is enough. The visibility
  // modes feed the flags that UpdateCachedData stores and need SetDirtyCaching.
  SetDirty();
}

void UScrollRect::set_verticalScrollbarSpacing(float s) {
  m_VerticalScrollbarSpacing = s;
  SetDirty();
}

Vector2 UScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void UScrollRect::set_normalizedPosition(Vector2 v) {
  // Axis 0 is x and axis 1 is y. Each call measures again, so the second works from where the
  // first left the content.
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

float UScrollRect::horizontalNormalizedPosition() {
  // Passing false measures without calling UpdateItems, so reading the position doesn't make a
  // list change its items.
  UpdateBounds(false);
  return GetHorizontalNormalizedPosition();
}

float UScrollRect::verticalNormalizedPosition() {
  UpdateBounds(false);
  return GetVerticalNormalizedPosition();
}

RectTransform* UScrollRect::viewRect() {
  // The result is kept until set_viewport clears it. Without a viewport the view's own rectangle
  // is used.
  if (!m_ViewRect) m_ViewRect = m_Viewport;
  if (!m_ViewRect) m_ViewRect = engine::Ref<RectTransform>(rectTransform());
  return m_ViewRect.Get();
}

RectTransform* UScrollRect::rectCached() {
  if (!m_Rect) m_Rect = engine::Ref<RectTransform>(rectTransform());
  return m_Rect.Get();
}

// A view without content counts as inactive, which lets the wheel and drag handlers use m_Content
// without a test of their own.
bool UScrollRect::IsActive() const { return UIBehaviour::IsActive() && static_cast<bool>(m_Content); }

// A second finger keeps a drag from starting or moving. OnEndDrag leaves this test out, so a drag
// can still end while two fingers are down.
bool UScrollRect::IsValidMultiTouch() { return XTouch::touchCount() < 2; }

void UScrollRect::EnsureLayoutHasRebuilt() {
  // Forces a layout pass only until the first Rebuild has finished after enabling. During a
  // running rebuild it does nothing, since forcing one there would enter the rebuilder again.
  if (!m_HasRebuiltLayout && !engine::LayoutRebuilder::IsRebuildingLayout()) engine::Canvas::ForceUpdateCanvases();
}

void UScrollRect::SetDirty() {
  if (IsActive()) engine::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void UScrollRect::SetDirtyCaching() {
  if (!IsActive()) return;
  // Queuing the element leads to Rebuild, whose Prelayout step refreshes the cached bar data.
  // SetDirty asks for layout without that.
  engine::LayoutRebuilder::QueueElement(this);
  engine::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// ---- life cycle ----

void UScrollRect::ListenToBars(bool on) {
  const auto h = engine::Callback<void(float)>::Bind(this, &UScrollRect::SetHorizontalNormalizedPosition);
  const auto v = engine::Callback<void(float)>::Bind(this, &UScrollRect::SetVerticalNormalizedPosition);
  if (UScrollbar* bar = m_HorizontalScrollbar.Get()) on ? bar->onValueChanged().Add(h) : (void)bar->onValueChanged().Remove(h);
  if (UScrollbar* bar = m_VerticalScrollbar.Get()) on ? bar->onValueChanged().Add(v) : (void)bar->onValueChanged().Remove(v);
}

void UScrollRect::OnEnable() {
  ListenToBars(true);
  engine::LayoutRebuilder::QueueElement(this);
}

void UScrollRect::OnDisable() {
  engine::LayoutRebuilder::UnregisterElement(this);
  ListenToBars(false);
  m_HasRebuiltLayout = false;
  m_Tracker.Clear();
  // Speed left from before would set the content gliding as soon as the view is enabled again.
  m_Velocity = Vector2::zero();
  engine::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void UScrollRect::Rebuild(engine::CanvasUpdate executing) {
  // The cached bar data must be fresh before SetLayoutHorizontal reads it. The boxes are measured
  // after layout, when the sizes have settled.
  if (executing == engine::CanvasUpdate::Prelayout) UpdateCachedData();
  if (executing == engine::CanvasUpdate::PostLayout) {
    UpdateBounds(false);
    UpdateScrollbars(Vector2::zero());
    // Storing the state here keeps the next ScrollLateUpdate from reporting the layout's own
    // changes to the listeners as scrolling.
    UpdatePrevData();
    m_HasRebuiltLayout = true;
  }
}

void UScrollRect::UpdateCachedData() {
  const engine::Transform* self = transform();
  auto barRect = [](UScrollbar* bar) { return engine::Ref<RectTransform>(bar ? bar->rectTransform() : nullptr); };
  m_HorizontalScrollbarRect = barRect(m_HorizontalScrollbar.Get());
  m_VerticalScrollbarRect = barRect(m_VerticalScrollbar.Get());
  RectTransform* view = viewRect();
  const bool viewIsChild = view && view->transform()->parent() == self;
  const bool hIsChild = !m_HorizontalScrollbarRect || m_HorizontalScrollbarRect->transform()->parent() == self;
  const bool vIsChild = !m_VerticalScrollbarRect || m_VerticalScrollbarRect->transform()->parent() == self;
  // The viewport can make room for bars only when they are all direct children of this object,
  // since their sizes are subtracted in one common parent's space. A missing bar counts as a
  // child, so it doesn't block the other one. If the view serves as its own viewport the test
  // fails, as it is not its own child.
  const bool allAreChildren = viewIsChild && hIsChild && vIsChild;
  m_HSliderExpand = allAreChildren && m_HorizontalScrollbarRect &&
                    m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
  m_VSliderExpand = allAreChildren && m_VerticalScrollbarRect &&
                    m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
  m_HSliderHeight = m_HorizontalScrollbarRect ? m_HorizontalScrollbarRect->rect().height : 0;
  m_VSliderWidth = m_VerticalScrollbarRect ? m_VerticalScrollbarRect->rect().width : 0;
}

// ---- motion ----

void UScrollRect::StopMovement() {
  m_Velocity = Vector2::zero();
  // With the flag cleared, ScrollLateUpdate no longer turns the content's motion into new speed.
  m_Dragging = false;
}

void UScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActive()) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds(false);
  Vector2 delta = data.scrollDelta;
  // Content moves against the wheel: scrolling up must bring the content down, and y grows
  // upwards.
  delta.y *= -1;
  // A view with one axis takes the larger part of the wheel motion. For a scrollDelta of (3, -1)
  // in a vertical view, y is 1 after the flip, 3 is larger, and the result is (0, 3).
  if (m_Vertical && !m_Horizontal) {
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (m_Horizontal && !m_Vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  const Vector2 anchored = m_Content->anchoredPosition();
  Vector2 position = anchored + delta * m_ScrollSensitivity;
  // The boxes were measured at the present position, so the offset is asked for the planned move.
  // Only the clamped mode corrects at once; an elastic view may overshoot here and is pulled back
  // by ScrollLateUpdate.
  if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - anchored);
  SetContentAnchoredPosition(position, OnScrollFromTag::OnScroll);
  UpdateBounds(false);
}

void UScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (!LeftButton(eventData) || !IsValidMultiTouch()) return;
  // A press stops gliding content even when no drag follows.
  m_Velocity = Vector2::zero();
}

void UScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (!LeftButton(eventData) || !IsActive() || !IsValidMultiTouch()) return;
  UpdateBounds(false);
  m_PointerStartLocalCursor = Vector2::zero();
  Vector2 local;
  engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                   eventData.pressEventCamera(), local);
  m_PointerStartLocalCursor = local;
  // OnDrag works from this fixed pair of cursor and content positions, not from the previous
  // event, so rounding errors don't add up over a long drag.
  m_ContentStartPosition = m_Content->anchoredPosition();
  m_Dragging = true;
}

void UScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (!LeftButton(eventData)) return;
  m_Dragging = false;
}

void UScrollRect::OnDrag(PointerEventData& eventData) {
  if (!LeftButton(eventData) || !IsActive() || !IsValidMultiTouch()) return;
  Vector2 localCursor;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                        eventData.pressEventCamera(), localCursor))
    return;
  Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
  // The position is first put back on the edge, and in elastic mode the damped overshoot is then
  // added again. The offset points back towards the edge, so subtracting its rubber value moves
  // outwards.
  const Vector2 offset = CalculateOffset(position - m_Content->anchoredPosition());
  position += offset;
  if (m_MovementType == MovementType::Elastic) {
    const Vector3 viewSize = m_ViewBounds.size();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewSize.x) * GetElasticDragRange();
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewSize.y) * GetElasticDragRange();
  }
  SetContentAnchoredPosition(position, OnScrollFromTag::OnDrag);
}

bool UScrollRect::SetContentAnchoredPosition(Vector2 position, OnScrollFromTag fromTag) {
  RectTransform* content = m_Content.Get();
  if (!content) return false;
  const Vector2 anchored = content->anchoredPosition();
  // A locked axis keeps its present value, so callers may pass any position. The result is true
  // only if the content really moved; tiny moves are dropped and trigger neither an item update
  // nor OnScollContentMove.
  if (!m_Horizontal) position.x = anchored.x;
  if (!m_Vertical) position.y = anchored.y;
  if ((position - anchored).sqrMagnitude() < kEpsilonSqr) return false;
  content->set_anchoredPosition(position);
  // Items are updated and the boxes measured before OnScollContentMove is called, so that hook
  // sees the state after the move.
  UpdateBounds(true);
  OnScollContentMove(fromTag);
  return true;
}

float UScrollRect::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime) {
  // The lower limit keeps the division below away from zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float originalTo = target;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * e;
  float output = target + (change + temp) * e;
  // Catches a step beyond the target: going from 0 to 10 with an output of 10.2, both tests are
  // true, so the output becomes 10 and the speed 0.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    currentVelocity = 0;
  }
  return output;
}

void UScrollRect::LateUpdate() { ScrollLateUpdate(); }

void UScrollRect::ScrollLateUpdate() {
  if (!m_Content) return;
  EnsureLayoutHasRebuilt();
  UpdateScrollbarVisibility();
  UpdateBounds(false);
  const float dt = engine::Time::unscaledDeltaTime();
  // Taken before this frame's motion. The same value later shortens the scrollbars.
  const Vector2 offset = CalculateOffset(Vector2::zero());
  RectTransform* content = m_Content.Get();
  if (!content) return;
  if (!m_Dragging && (offset.sqrMagnitude() >= kEpsilonSqr || m_Velocity.sqrMagnitude() >= kEpsilonSqr)) {
    Vector2 position = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // Each axis is handled alone: an axis outside its edge is pulled back even with inertia off,
      // while the other may go on gliding. Speeds below 1 become 0, so the motion comes to rest.
      if (m_MovementType == MovementType::Elastic && offset[axis] != 0) {
        float speed = m_Velocity[axis];
        const float current = content->anchoredPosition()[axis];
        position[axis] = SmoothDamp(current, current + offset[axis], speed, m_Elasticity, dt);
        if (std::abs(speed) < 1) speed = 0;
        m_Velocity[axis] = speed;
        OnElasticLateUpdate(offset[axis]);
      } else if (m_Inertia) {
        // The rate is what remains of the speed after one second, whatever the frame rate. With a
        // rate of 0.25, half a second leaves pow(0.25, 0.5), which is half the speed.
        m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
        if (std::abs(m_Velocity[axis]) < 1) m_Velocity[axis] = 0;
        position[axis] += m_Velocity[axis] * dt;
      } else {
        m_Velocity[axis] = 0;
      }
    }
    // Only proposes the position. The virtual method decides whether the content goes there, as
    // StandardScrollRect does by setting it.
    OnLateUpdate_PositionByVelocity(position);
  }
  // Fetched again because the overridable calls above can run other code, after which the content
  // may be gone.
  content = m_Content.Get();
  if (!content) return;
  // A frame of no time gives no speed (dividing by it would leave the velocity NaN for good).
  if (m_Dragging && m_Inertia && dt > 0) {
    // Follows the drag smoothly so that letting go carries its speed on. In a frame of 0.02 s the
    // weight is 0.2, so a speed of 0 with a measured 500 becomes 100.
    const Vector2 newVelocity = (content->anchoredPosition() - m_PrevPosition) / dt;
    m_Velocity = m_Velocity + (newVelocity - m_Velocity) * Mathf::Clamp01(dt * 10);
  }
  if (!(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
      (content->anchoredPosition() - m_PrevPosition).sqrMagnitude() >= kEpsilonSqr) {
    UpdateScrollbars(offset);
    m_OnValueChanged.InvokeAll(normalizedPosition());
    // Stored after the listeners have run, so a move made by one of them is not reported again in
    // the next frame.
    UpdatePrevData();
  }
  UpdateScrollbarVisibility();
}

void UScrollRect::UpdatePrevData() {
  m_PrevPosition = m_Content ? m_Content->anchoredPosition() : Vector2::zero();
  m_PrevViewBounds = m_ViewBounds;
  m_PrevContentBounds = m_ContentBounds;
}

void UScrollRect::UpdateScrollbars(Vector2 offset) {
  const Vector3 content = m_ContentBounds.size();
  const Vector3 view = m_ViewBounds.size();
  if (UScrollbar* bar = m_HorizontalScrollbar.Get()) {
    // The handle shows the visible share of the content and shrinks while it is overstretched: a
    // view of 400 on content of 1000 gives 0.4, and with an offset of 100 it gives 0.3. Content of
    // no size fills the bar.
    bar->set_size(content.x > 0 ? Mathf::Clamp01((view.x - std::abs(offset.x)) / content.x) : 1);
    bar->set_value(horizontalNormalizedPosition());
  }
  if (UScrollbar* bar = m_VerticalScrollbar.Get()) {
    bar->set_size(content.y > 0 ? Mathf::Clamp01((view.y - std::abs(offset.y)) / content.y) : 1);
    bar->set_value(verticalNormalizedPosition());
  }
}

void UScrollRect::SetNormalizedPosition(float value, int axis) {
  EnsureLayoutHasRebuilt();
  UpdateBounds(false);
  RectTransform* content = m_Content.Get();
  if (!content) return;
  // The length that doesn't fit in the view. With content of 1000, a view of 400 and a value of
  // 0.25 it is 600, and the content's lower edge goes 150 below the view's. Content that fits is
  // padded by AdjustBounds to the view's size, so this is 0 and the value has no effect.
  const float hidden = m_ContentBounds.size()[axis] - m_ViewBounds.size()[axis];
  const float contentMin = m_ContentBounds.min()[axis];
  Vector3 local = content->transform()->localPosition();
  const float newLocal = local[axis] + (m_ViewBounds.min()[axis] - value * hidden) - contentMin;
  // Also ends the echo between view and bar: UpdateScrollbars sets a bar's value, and if the bar
  // reports it back, the position is already right and nothing moves.
  if (std::abs(local[axis] - newLocal) > 0.01f) {
    local[axis] = newLocal;
    content->transform()->set_localPosition(local);
    m_Velocity[axis] = 0;
    UpdateBounds(true);
    OnScollContentMove(OnScrollFromTag::SetNormalizedPosition);
  }
}

// Damps an overshoot so that it grows ever more slowly and stays below the view size. An overshoot
// of 100 in a view of 400 gives about 48, with the sign of the input.
float UScrollRect::RubberDelta(float overStretching, float viewSize) {
  const float sign = overStretching > 0 ? 1.0f : (overStretching < 0 ? -1.0f : 0.0f);
  return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// ---- bars ----

bool UScrollRect::hScrollingNeeded() const {
  // The margin of 0.01 keeps rounding from showing a bar for content that just fits. Outside play
  // mode the bar counts as needed.
  if (engine::Application::isPlaying()) return m_ContentBounds.size().x > m_ViewBounds.size().x + 0.01f;
  return true;
}

bool UScrollRect::vScrollingNeeded() const {
  if (engine::Application::isPlaying()) return m_ContentBounds.size().y > m_ViewBounds.size().y + 0.01f;
  return true;
}

void UScrollRect::UpdateOneScrollbarVisibility(bool xScrollingNeeded, bool xAxisEnabled, ScrollbarVisibility visibility,
                                               UScrollbar* scrollbar) {
  if (!scrollbar) return;
  engine::GameObject* go = scrollbar->gameObject();
  // Serves both axes despite the parameter names. A permanent bar follows whether its axis may
  // scroll, the other modes whether the content is too large.
  const bool wanted = visibility == ScrollbarVisibility::Permanent ? xAxisEnabled : xScrollingNeeded;
  // Sets the state only on a change, since this runs twice in each ScrollLateUpdate.
  if (go && go->activeSelf() != wanted) go->SetActive(wanted);
}

void UScrollRect::UpdateScrollbarVisibility() {
  UpdateOneScrollbarVisibility(vScrollingNeeded(), m_Vertical, m_VerticalScrollbarVisibility, m_VerticalScrollbar.Get());
  UpdateOneScrollbarVisibility(hScrollingNeeded(), m_Horizontal, m_HorizontalScrollbarVisibility,
                               m_HorizontalScrollbar.Get());
}

// ---- layout ----

void UScrollRect::SetLayoutHorizontal() {
  m_Tracker.Clear();
  RectTransform* view = viewRect();
  if (!view) return;
  using P = engine::DrivenTransformProperties;
  auto remeasure = [this, view] {
    m_ViewBounds = RectBounds(view);
    m_ContentBounds = GetBounds();
  };
  // The view is first stretched over its whole parent, so that the need for bars is judged at its
  // largest size. The steps below then take away room for each bar.
  if (m_HSliderExpand || m_VSliderExpand) {
    m_Tracker.Add(this, view, P::AnchorMinX | P::AnchorMinY | P::AnchorMaxX | P::AnchorMaxY | P::SizeDeltaX |
                                  P::SizeDeltaY | P::AnchoredPositionX | P::AnchoredPositionY);
    view->set_anchorMin(Vector2::zero());
    view->set_anchorMax(Vector2::one());
    view->set_sizeDelta(Vector2::zero());
    view->set_anchoredPosition(Vector2::zero());
    if (m_Content) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
    remeasure();
  }
  if (m_VSliderExpand && vScrollingNeeded()) {
    view->set_sizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->sizeDelta().y});
    // A narrower view can make the content wrap and grow taller, so it is laid out again before
    // the horizontal bar is judged.
    if (m_Content) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
    remeasure();
  }
  if (m_HSliderExpand && hScrollingNeeded()) {
    view->set_sizeDelta({view->sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)});
    remeasure();
  }
  // The horizontal bar may have taken the height that made the vertical one unnecessary. Content
  // 390 high fits a view of 400, but not the 380 left by a bar of 20, so the width is taken now.
  if (m_VSliderExpand && vScrollingNeeded() && view->sizeDelta().x == 0 && view->sizeDelta().y < 0)
    view->set_sizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->sizeDelta().y});
}

void UScrollRect::SetLayoutVertical() {
  UpdateScrollbarLayout();
  // Measured again because the last step of SetLayoutHorizontal can resize the view without
  // measuring it.
  if (RectTransform* view = viewRect()) m_ViewBounds = RectBounds(view);
  m_ContentBounds = GetBounds();
}

void UScrollRect::UpdateScrollbarLayout() {
  using P = engine::DrivenTransformProperties;
  // The condition crosses over on purpose: the horizontal bar is shortened when the vertical one
  // takes room, so that they don't overlap in the corner. A vertical bar 20 wide with a spacing of
  // -3 gives a width change of -17.
  if (RectTransform* bar = m_HorizontalScrollbarRect.Get(); m_VSliderExpand && m_HorizontalScrollbar && bar) {
    m_Tracker.Add(this, bar, P::AnchorMinX | P::AnchorMaxX | P::SizeDeltaX | P::AnchoredPositionX);
    bar->set_anchorMin({0, bar->anchorMin().y});
    bar->set_anchorMax({1, bar->anchorMax().y});
    bar->set_anchoredPosition({0, bar->anchoredPosition().y});
    const float x = vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0;
    bar->set_sizeDelta({x, bar->sizeDelta().y});
  }
  if (RectTransform* bar = m_VerticalScrollbarRect.Get(); m_HSliderExpand && m_VerticalScrollbar && bar) {
    m_Tracker.Add(this, bar, P::AnchorMinY | P::AnchorMaxY | P::SizeDeltaY | P::AnchoredPositionY);
    bar->set_anchorMin({bar->anchorMin().x, 0});
    bar->set_anchorMax({bar->anchorMax().x, 1});
    bar->set_anchoredPosition({bar->anchoredPosition().x, 0});
    const float y = hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0;
    bar->set_sizeDelta({bar->sizeDelta().x, y});
  }
}

// ---- boxes ----

void UScrollRect::UpdateBounds(bool bUpdateItem) {
  if (RectTransform* view = viewRect()) m_ViewBounds = RectBounds(view);
  m_ContentBounds = GetBounds();
  if (!m_Content) return;
  if (bUpdateItem && engine::Application::isPlaying()) {
    // UpdateItems gets the true content box, before AdjustBounds pads it. If it returns true the
    // content may have changed size, so layout is settled and the box measured again.
    if (UpdateItems(m_ViewBounds, m_ContentBounds)) {
      EnsureLayoutHasRebuilt();
      m_ContentBounds = GetBounds();
    }
  }
  OnUpdateBounds();
  // Comes last, because scrolling, offsets and bars all count on a content box that is at least as
  // large as the view.
  AdjustBounds(m_ContentBounds);
}

void UScrollRect::AdjustBounds(Bounds& contentBounds) {
  RectTransform* content = m_Content.Get();
  if (!content) return;
  const Vector2 pivot = content->pivot();
  Vector3 size = contentBounds.size();
  Vector3 centre = contentBounds.center;
  const Vector3 excess = m_ViewBounds.size() - size;
  // Grows a box that is too small away from the content's pivot. With a view of 400, content of
  // 100 and pivot x 0, the excess is 300 and the centre moves right by 150, so the left edge stays
  // put.
  if (excess.x > 0) {
    centre.x -= excess.x * (pivot.x - 0.5f);
    size.x = m_ViewBounds.size().x;
  }
  if (excess.y > 0) {
    centre.y -= excess.y * (pivot.y - 0.5f);
    size.y = m_ViewBounds.size().y;
  }
  contentBounds = Bounds(centre, size);
}

Bounds UScrollRect::GetBounds() {
  if (!m_Content) return Bounds();
  return InternalGetBounds(m_Content.Get());
}

Bounds UScrollRect::InternalGetBounds(RectTransform* target) {
  RectTransform* view = viewRect();
  if (!target || !view) return Bounds();
  // The corners go from world space into the view's space, so scaled or rotated content is
  // measured along the view's axes. The limits start reversed at the float extremes, so the first
  // corner replaces both.
  target->GetWorldCorners(m_Corners);
  const engine::Matrix4x4 toView = view->transform()->worldToLocalMatrix();
  constexpr float kBig = 3.4028235e38f;
  Vector3 lo(kBig, kBig, kBig), hi(-kBig, -kBig, -kBig);
  for (const Vector3& corner : m_Corners) {
    const Vector3 p = toView.MultiplyPoint3x4(corner);
    lo = Vector3::Min(p, lo);
    hi = Vector3::Max(p, hi);
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  return b;
}

Vector2 UScrollRect::CalculateOffset(Vector2 delta) const {
  return InternalCalculateOffset(m_ViewBounds, m_ContentBounds, m_Horizontal, m_Vertical, m_MovementType, delta);
}

Vector2 UScrollRect::InternalCalculateOffset(const Bounds& viewBounds, const Bounds& contentBounds, bool horizontal,
                                             bool vertical, MovementType movementType, Vector2 delta) {
  Vector2 offset = Vector2::zero();
  if (movementType == MovementType::Unrestricted) return offset;
  // Delta lets a caller test a move before making it. With a view from 0 to 400 and content from
  // 50 to 1050, the offset is -50; with content from -700 to 300 it is 100. If both edges show a
  // gap, the left and the top one win.
  const Vector2 lo = XY(contentBounds.min()) + delta;
  const Vector2 hi = XY(contentBounds.max()) + delta;
  const Vector3 vlo = viewBounds.min(), vhi = viewBounds.max();
  if (horizontal) {
    if (vlo.x < lo.x) offset.x = vlo.x - lo.x;
    else if (vhi.x > hi.x) offset.x = vhi.x - hi.x;
  }
  if (vertical) {
    if (vhi.y > hi.y) offset.y = vhi.y - hi.y;
    else if (vlo.y < lo.y) offset.y = vlo.y - lo.y;
  }
  return offset;
}

// ---- copies ----

void UScrollRect::CopyScrollRectState(UScrollRect& to) const {
  // Copies the settings, but not speed, drag state or cached rectangles. The bars are assigned
  // without their setters, so no listener is added here; OnEnable does that.
  to.isPrintXScroll = isPrintXScroll;
  to.m_Content = m_Content;
  to.m_Horizontal = m_Horizontal;
  to.m_Vertical = m_Vertical;
  to.m_MovementType = m_MovementType;
  to.m_Elasticity = m_Elasticity;
  to.m_Inertia = m_Inertia;
  to.m_DecelerationRate = m_DecelerationRate;
  to.m_ScrollSensitivity = m_ScrollSensitivity;
  to.m_Viewport = m_Viewport;
  to.m_HorizontalScrollbar = m_HorizontalScrollbar;
  to.m_VerticalScrollbar = m_VerticalScrollbar;
  to.m_HorizontalScrollbarVisibility = m_HorizontalScrollbarVisibility;
  to.m_VerticalScrollbarVisibility = m_VerticalScrollbarVisibility;
  to.m_HorizontalScrollbarSpacing = m_HorizontalScrollbarSpacing;
  to.m_VerticalScrollbarSpacing = m_VerticalScrollbarSpacing;
  to.set_enabled(enabled());
}

void UScrollRect::RemapScrollRectReferences(const engine::ObjectRemap& map) {
  // The copied references still name the source's objects until they are mapped here. The cached
  // view rectangle needs no mapping, since it isn't copied and is looked up on first use.
  m_Content = map.Remap(m_Content);
  m_Viewport = map.Remap(m_Viewport);
  m_HorizontalScrollbar = map.Remap(m_HorizontalScrollbar);
  m_VerticalScrollbar = map.Remap(m_VerticalScrollbar);
}

std::shared_ptr<engine::Component> UScrollRect::Clone() const {
  auto c = std::make_shared<UScrollRect>();
  CopyScrollRectState(*c);
  return c;
}
