/*
 * Scripts obtain an object's listener through Get and fill its callback fields; each override then
 * hands its event to the matching field through Tell. The overrides do not call the base class, so
 * entries in triggers for these events are not run, and an event whose callback is empty is
 * dropped.
 */
#pragma once
// XUIEventListener: an event trigger whose drag, drop, hover, selection and navigation events
// go to script callbacks (each with the object and the event record); the trigger's other
// events keep its own handling. Main thread only.

#include <memory>

#include "core/script/ScriptDelegate.h"
#include "engine/ui/EventTrigger.h"

class XUIEventListener : public engine::EventTrigger {
 public:
  // The tags need no definition: they only make each delegate a type of its own, even where the
  // signature equals another's, as with VoidDelegate in XUIClickListener.
  struct PointerDelegateTag;
  struct BaseDelegateTag;
  struct AxisDelegateTag;
  using PointerDelegate = script::Delegate<
      void(engine::GameObject* go, std::shared_ptr<engine::PointerEventData> eventData), PointerDelegateTag>;
  using BaseDelegate =
      script::Delegate<void(engine::GameObject* go, std::shared_ptr<engine::BaseEventData> eventData), BaseDelegateTag>;
  using AxisDelegate =
      script::Delegate<void(engine::GameObject* go, std::shared_ptr<engine::AxisEventData> eventData), AxisDelegateTag>;

  script::Callback<PointerDelegate> onBeginDrag;
  script::Callback<PointerDelegate> onDrag;
  script::Callback<PointerDelegate> onDrop;
  script::Callback<PointerDelegate> onEndDrag;
  script::Callback<PointerDelegate> onInitializePotentialDrag;
  script::Callback<PointerDelegate> onPointerEnter;
  script::Callback<PointerDelegate> onPointerExit;
  // Tell copies the record as its declared type, so these four callbacks receive a plain
  // BaseEventData even if the event system passed a more derived record.
  script::Callback<BaseDelegate> onCancel;
  script::Callback<BaseDelegate> onDeselect;
  script::Callback<BaseDelegate> onSelect;
  script::Callback<BaseDelegate> onSubmit;
  script::Callback<AxisDelegate> onMove;

  // Repeated calls for one object answer the same listener, so its callers share one set of
  // callbacks and a later assignment replaces an earlier one. A null object gives null.
  static XUIEventListener* Get(engine::GameObject* go);

  void OnBeginDrag(engine::PointerEventData& e) override { Tell(onBeginDrag, e); }
  void OnCancel(engine::BaseEventData& e) override { Tell(onCancel, e); }
  void OnDeselect(engine::BaseEventData& e) override { Tell(onDeselect, e); }
  void OnDrag(engine::PointerEventData& e) override { Tell(onDrag, e); }
  void OnDrop(engine::PointerEventData& e) override { Tell(onDrop, e); }
  void OnEndDrag(engine::PointerEventData& e) override { Tell(onEndDrag, e); }
  void OnInitializePotentialDrag(engine::PointerEventData& e) override { Tell(onInitializePotentialDrag, e); }
  void OnMove(engine::AxisEventData& e) override { Tell(onMove, e); }
  void OnSelect(engine::BaseEventData& e) override { Tell(onSelect, e); }
  void OnSubmit(engine::BaseEventData& e) override { Tell(onSubmit, e); }
  void OnPointerEnter(engine::PointerEventData& e) override { Tell(onPointerEnter, e); }
  void OnPointerExit(engine::PointerEventData& e) override { Tell(onPointerExit, e); }

  std::shared_ptr<engine::Component> Clone() const override;

 private:
  template <class D, class Data>
  void Tell(const script::Callback<D>& callback, Data& eventData);
};
