#pragma once
// XUIJoyStick: an on-screen thumb stick. Its direct child "joyStick" is the knob, which follows
// the pointer inside JoyStickRadius of its rest position; the scripts hear the stick direction on
// press, on every drag and every frame while held, and on release, which puts the knob back at
// once. Without its knob the stick does nothing and logs one error. Main thread only.

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/Vector.h"
#include "engine/ui/EventHandlers.h"

class XUIJoyStick : public engine::MonoBehaviour,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IDragHandler {
 public:
  struct JoyStickTouchBeginTag;
  struct JoyStickTouchMoveTag;
  struct JoyStickTouchEndTag;
  struct FunCheckLookTag;
  using JoyStickTouchBegin = script::Delegate<void(engine::Vector2 vec), JoyStickTouchBeginTag>;
  using JoyStickTouchMove = script::Delegate<void(engine::Vector2 vec), JoyStickTouchMoveTag>;
  using JoyStickTouchEnd = script::Delegate<void(), JoyStickTouchEndTag>;
  using funCheckLook = script::Delegate<bool(int tarKey), FunCheckLookTag>;

  static constexpr const char* KnobName = "joyStick";

  float JoyStickRadius = 100;
  float JoyStickResetSpeed = 5;
  script::Callback<JoyStickTouchBegin> OnJoyStickTouchBegin;
  script::Callback<JoyStickTouchMove> OnJoyStickTouchMove;
  script::Callback<JoyStickTouchEnd> OnJoyStickTouchEnd;
  // For the scripts; the stick never calls it.
  script::Callback<funCheckLook> OnCheckLook;

  // The knob's offset as a direction: its unit vector divided by the radius while inside the
  // rim (so 0.01 long at the default radius, however far inside), the unit vector at the rim.
  engine::Vector2 TouchedAxis() const;
  bool isTouched() const { return mIsTouched; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  // The knob, or null after logging once that it is missing.
  engine::RectTransform* Knob();
  // Moves the knob under the pointer, kept inside the radius; its offset from rest.
  engine::Vector2 Offset(const engine::PointerEventData& eventData);
  template <class D, class... A>
  void Tell(const script::Callback<D>& callback, A... args);

  engine::Ref<engine::RectTransform> mKnob;
  bool mStarted = false;
  bool mMissingLogged = false;
  bool mIsTouched = false;
  engine::Vector2 mOriginPosition;
  engine::Vector2 mTouchedAxis;
};
