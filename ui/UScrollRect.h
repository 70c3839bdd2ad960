#pragma once
// UScrollRect: the scroll view under every virtual list. A viewport rectangle shows part of a
// content rectangle; the user moves the content by dragging, by the wheel, by inertia after a
// drag and by an elastic pull back past the edges, and optional bars follow and drive the
// position. Every content move goes through SetContentAnchoredPosition, which reports whether
// it moved and who moved it. Drags are refused while two or more touches are down.
//
// The view does the geometry, the drag life cycle and the per-frame motion, and leaves eight
// decisions to a subclass (the hooks, first in the virtual list below): a list creates and
// recycles its items in UpdateItems, and decides in OnLateUpdate_PositionByVelocity whether
// the content follows inertia and the elastic pull at all; this base never moves it by them.
// Main thread only: pointer callbacks, the layout passes and one late step per frame.

#include <array>
#include <memory>

#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ui/DrivenRectTransformTracker.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UIBehaviour.h"
#include "ui/UScrollbar.h"

class UScrollRect : public engine::UIBehaviour,
                    public engine::IInitializePotentialDragHandler,
                    public engine::IBeginDragHandler,
                    public engine::IEndDragHandler,
                    public engine::IDragHandler,
                    public engine::IScrollHandler,
                    public engine::ICanvasElement,
                    public engine::ILayoutElement,
                    public engine::ILayoutGroup {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
  enum class OnScrollFromTag {
    None = 0,
    SetNormalizedPosition = 1,
    OnScroll = 2,
    OnDrag = 3,
    OnLateUpdate_PositionByVelocity = 4,
    InsertItemLineToHead = 5,
    ScrollTo_OnLateUpdate = 6,
    CenterMode_OnLateUpdate_centerSetDataPos = 7,
  };
  using ScrollRectEvent = engine::Event<engine::Vector2>;

  // The squared distance under which two positions count as one.
  static constexpr float kEpsilonSqr = 9.99999944e-11f;

  ~UScrollRect() override;

  // ---- configuration (scene data sets these) ----
  bool isPrintXScroll = false;
  engine::Ref<engine::RectTransform> m_Content;
  bool m_Horizontal = true;
  bool m_Vertical = true;
  MovementType m_MovementType = MovementType::Elastic;
  float m_Elasticity = 0.1f;
  bool m_Inertia = true;
  float m_DecelerationRate = 0.135f;
  float m_ScrollSensitivity = 1;
  engine::Ref<engine::RectTransform> m_Viewport;
  engine::Ref<UScrollbar> m_HorizontalScrollbar;
  engine::Ref<UScrollbar> m_VerticalScrollbar;
  ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
  ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
  float m_HorizontalScrollbarSpacing = 0;
  float m_VerticalScrollbarSpacing = 0;
  ScrollRectEvent m_OnValueChanged;

  // ---- running state ----
  engine::Vector2 m_PointerStartLocalCursor;
  engine::Vector2 m_ContentStartPosition;
  engine::Bounds m_ContentBounds;
  engine::Bounds m_ViewBounds;
  engine::Vector2 m_Velocity;
  bool m_Dragging = false;
  engine::Vector2 m_PrevPosition;
  engine::Bounds m_PrevContentBounds;
  engine::Bounds m_PrevViewBounds;
  bool m_HasRebuiltLayout = false;
  bool m_HSliderExpand = false;
  bool m_VSliderExpand = false;
  float m_HSliderHeight = 0;
  float m_VSliderWidth = 0;
  engine::DrivenRectTransformTracker m_Tracker;

  // ---- properties ----
  engine::RectTransform* content() const { return m_Content.Get(); }
  void set_content(engine::RectTransform* c) { m_Content = engine::Ref<engine::RectTransform>(c); }
  bool horizontal() const { return m_Horizontal; }
  void set_horizontal(bool on) { m_Horizontal = on; }
  bool vertical() const { return m_Vertical; }
  void set_vertical(bool on) { m_Vertical = on; }
  MovementType movementType() const { return m_MovementType; }
  void set_movementType(MovementType t) { m_MovementType = t; }
  float elasticity() const { return m_Elasticity; }
  void set_elasticity(float e) { m_Elasticity = e; }
  bool inertia() const { return m_Inertia; }
  void set_inertia(bool on) { m_Inertia = on; }
  float decelerationRate() const { return m_DecelerationRate; }
  void set_decelerationRate(float r) { m_DecelerationRate = r; }
  float scrollSensitivity() const { return m_ScrollSensitivity; }
  void set_scrollSensitivity(float s) { m_ScrollSensitivity = s; }
  engine::RectTransform* viewport() const { return m_Viewport.Get(); }
  void set_viewport(engine::RectTransform* v);
  UScrollbar* horizontalScrollbar() const { return m_HorizontalScrollbar.Get(); }
  void set_horizontalScrollbar(UScrollbar* bar);
  UScrollbar* verticalScrollbar() const { return m_VerticalScrollbar.Get(); }
  void set_verticalScrollbar(UScrollbar* bar);
  ScrollbarVisibility horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
  void set_horizontalScrollbarVisibility(ScrollbarVisibility v);
  ScrollbarVisibility verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
  void set_verticalScrollbarVisibility(ScrollbarVisibility v);
  float horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
  void set_horizontalScrollbarSpacing(float s);
  float verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
  void set_verticalScrollbarSpacing(float s);
  ScrollRectEvent& onValueChanged() { return m_OnValueChanged; }
  engine::Vector2 velocity() const { return m_Velocity; }
  void set_velocity(engine::Vector2 v) { m_Velocity = v; }
  bool Dragging() const { return m_Dragging; }

  engine::Vector2 normalizedPosition();
  void set_normalizedPosition(engine::Vector2 v);
  float horizontalNormalizedPosition();
  void set_horizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  float verticalNormalizedPosition();
  void set_verticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  // The bars' listeners.
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

  // ---- hooks: a subclass fills these ----
  virtual void OnScollContentMove(OnScrollFromTag fromTag) { (void)fromTag; }
  virtual float GetElasticDragRange() { return 1; }
  virtual float GetVerticalNormalizedPosition() { return 0.5f; }
  virtual float GetHorizontalNormalizedPosition() { return 0.5f; }
  virtual bool UpdateItems(engine::Bounds viewBounds, engine::Bounds contentBounds) {
    (void)viewBounds;
    (void)contentBounds;
    return false;
  }
  virtual bool OnElasticLateUpdate(float offset) {
    (void)offset;
    return false;
  }
  virtual bool OnLateUpdate_PositionByVelocity(engine::Vector2 position) {
    (void)position;
    return false;
  }
  virtual bool OnUpdateBounds() { return false; }

  // ---- the toolkit's protocols ----
  void Rebuild(engine::CanvasUpdate executing) override;
  void LayoutComplete() override {}
  virtual void GraphicUpdateComplete() {}
  virtual void StopMovement();
  virtual void OnScroll(engine::PointerEventData& data) override;
  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  virtual bool SetContentAnchoredPosition(engine::Vector2 position, OnScrollFromTag fromTag);
  virtual void UpdateScrollbars(engine::Vector2 offset);
  virtual void SetNormalizedPosition(float value, int axis);

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return -1; }
  float preferredWidth() const override { return -1; }
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return -1; }
  float preferredHeight() const override { return -1; }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return -1; }
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

  bool IsActive() const override;
  // Fewer than two touches are down.
  static bool IsValidMultiTouch();
  void EnsureLayoutHasRebuilt();

  void UpdateBounds(bool bUpdateItem = false);
  void UpdatePrevData();
  engine::Vector2 CalculateOffset(engine::Vector2 delta) const;
  engine::Bounds GetBounds();
  static float RubberDelta(float overStretching, float viewSize);
  static engine::Vector2 InternalCalculateOffset(const engine::Bounds& viewBounds, const engine::Bounds& contentBounds,
                                                 bool horizontal, bool vertical, MovementType movementType,
                                                 engine::Vector2 delta);
  // The critically damped step the elastic pull uses (no speed limit).
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime);

  engine::RectTransform* viewRect();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void LateUpdate() override;

  // The per-frame step of this view (the subclass's late step runs it first).
  void ScrollLateUpdate();
  void UpdateScrollbarVisibility();
  bool hScrollingNeeded() const;
  bool vScrollingNeeded() const;
  void SetDirty();
  void SetDirtyCaching();
  void CopyScrollRectState(UScrollRect& to) const;
  void RemapScrollRectReferences(const engine::ObjectRemap& map);
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override { RemapScrollRectReferences(map); }

  engine::RectTransform* rectCached();
  // The rectangle's box in viewport space.
  engine::Bounds InternalGetBounds(engine::RectTransform* target);

  engine::Ref<engine::RectTransform> m_ViewRect;
  engine::Ref<engine::RectTransform> m_Rect;
  engine::Ref<engine::RectTransform> m_HorizontalScrollbarRect;
  engine::Ref<engine::RectTransform> m_VerticalScrollbarRect;
  std::array<engine::Vector3, 4> m_Corners{};

 private:
  void UpdateCachedData();
  void UpdateScrollbarLayout();
  void AdjustBounds(engine::Bounds& contentBounds);
  static void UpdateOneScrollbarVisibility(bool xScrollingNeeded, bool xAxisEnabled, ScrollbarVisibility visibility,
                                           UScrollbar* scrollbar);
  void ListenToBars(bool on);
};
