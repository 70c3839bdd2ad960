#pragma once
// UScrollbar: the toolkit's scroll bar. A handle rectangle inside its parent's rectangle (the
// sliding area) shows a value in 0..1 and a size in 0..1 along the bar's direction; dragging
// the handle sets the value, and holding the pointer on the sliding area beside the handle
// pages the value towards the pointer by one handle size each frame. With numberOfSteps above
// 1 the value snaps to that many evenly spaced stops. A change of value is announced on
// onValueChanged. Main thread only.

#include <memory>

#include "engine/Camera.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Selectable.h"

class UScrollbar : public engine::Selectable,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IInitializePotentialDragHandler,
                   public engine::ICanvasElement {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  using ScrollEvent = engine::Event<float>;

  engine::RectTransform* handleRect() const { return mHandleRect.Get(); }
  void set_handleRect(engine::RectTransform* rect);
  Direction direction() const { return mDirection; }
  void set_direction(Direction d);
  float value() const;
  void set_value(float v) { Set(v, true); }
  // Sets the value without announcing it.
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return mSize; }
  void set_size(float s);
  int numberOfSteps() const { return mNumberOfSteps; }
  void set_numberOfSteps(int steps);
  ScrollEvent& onValueChanged() { return mOnValueChanged; }

  // Changes the direction; with includeRectLayouts the bar's own rectangle turns or flips with
  // it (width and height swap when the axis changes, the placement mirrors when it reverses).
  void SetDirection(Direction d, bool includeRectLayouts);

  void Rebuild(engine::CanvasUpdate executing) override;
  void LayoutComplete() override {}
  void GraphicUpdateComplete() {}

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
  void OnMove(engine::AxisEventData& eventData) override;
  // A move along the bar's own axis changes its value instead of leaving it.
  engine::Selectable* FindSelectableOnLeft() override;
  engine::Selectable* FindSelectableOnRight() override;
  engine::Selectable* FindSelectableOnUp() override;
  engine::Selectable* FindSelectableOnDown() override;

  int axis() const { return mDirection == Direction::LeftToRight || mDirection == Direction::RightToLeft ? 0 : 1; }
  bool reverseValue() const { return mDirection == Direction::RightToLeft || mDirection == Direction::TopToBottom; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
  void CopyScrollbarState(UScrollbar& to) const;

 private:
  void Set(float input, bool sendCallback);
  float StepSize() const { return mNumberOfSteps > 1 ? 1.0f / static_cast<float>(mNumberOfSteps - 1) : 0.1f; }
  void UpdateCachedReferences();
  void UpdateVisuals();
  // Sets the value from the pointer's place in the sliding area.
  void UpdateDrag(const engine::PointerEventData& eventData);
  // One page towards the pointer while it holds the sliding area outside the handle.
  void PageTowardsPointer();

  engine::Ref<engine::RectTransform> mHandleRect;
  engine::Ref<engine::RectTransform> mContainerRect;
  Direction mDirection = Direction::LeftToRight;
  float mValue = 0;
  float mSize = 0.2f;
  int mNumberOfSteps = 0;
  ScrollEvent mOnValueChanged;
  engine::Vector2 mOffset;
  // While the sliding area is held beside the handle: the pointer and its camera.
  bool mIsPointerDownAndNotDragging = false;
  engine::Vector2 mPointerPosition;
  engine::Ref<engine::Camera> mPressCamera;
};
