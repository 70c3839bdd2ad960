#pragma once
// XUIClickListener: tells the scripts of clicks, presses, releases, hovering and a long press
// on a UI object. Presses, clicks and hovering are ignored while an XUIDrag on the same object
// drags; releases never are. Main thread only.

#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"
#include "engine/ui/EventHandlers.h"

class XUIClickListener : public engine::MonoBehaviour,
                         public engine::IPointerClickHandler,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IPointerEnterHandler,
                         public engine::IPointerExitHandler {
 public:
  struct VoidDelegateTag;
  using VoidDelegate = script::Delegate<void(engine::GameObject* go, std::shared_ptr<engine::PointerEventData> eventData),
                                        VoidDelegateTag>;

  script::Callback<VoidDelegate> onClick;
  script::Callback<VoidDelegate> onLongClick;
  script::Callback<VoidDelegate> onPointerUp;
  script::Callback<VoidDelegate> onPointerDown;
  script::Callback<VoidDelegate> onPointerEnter;
  script::Callback<VoidDelegate> onPointerExit;
  bool longPressRepeat = false;
  // Hold time before a long press; 0 or less switches it off.
  float longPressThreshold = 0;
  bool isPointerDown = false;
  float pointerDownTime = 0;

  static XUIClickListener* Get(engine::GameObject* go);
  // False while an XUIDrag on this object drags.
  bool CheckValid();

  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;

  std::shared_ptr<engine::Component> Clone() const override;

 protected:
  void Update() override;
  void OnDisable() override { isPointerDown = false; }

 private:
  void Tell(const script::Callback<VoidDelegate>& callback, const engine::PointerEventData* eventData);
};
