#pragma once
// The UI event handlers a component can implement, and ExecuteEvents, which sends one event to
// the handlers on one object, or to the nearest object from a target up that handles it (the
// event bubbles up). A handler is called while its component runs (a behaviour that is switched
// off or on an inactive object hears nothing); an exception out of one handler is logged and
// the others still hear the event.

#include <exception>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/EventData.h"

namespace engine {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};

class IUpdateSelectedHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
class IMoveHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnMove(AxisEventData& eventData) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};
class ICancelHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnCancel(BaseEventData& eventData) = 0;
};

class ExecuteEvents {
 public:
  template <class Handler, class Data>
  using Function = void (Handler::*)(Data&);

  static constexpr Function<IPointerEnterHandler, PointerEventData> pointerEnterHandler =
      &IPointerEnterHandler::OnPointerEnter;
  static constexpr Function<IPointerExitHandler, PointerEventData> pointerExitHandler =
      &IPointerExitHandler::OnPointerExit;
  static constexpr Function<IPointerDownHandler, PointerEventData> pointerDownHandler =
      &IPointerDownHandler::OnPointerDown;
  static constexpr Function<IPointerUpHandler, PointerEventData> pointerUpHandler =
      &IPointerUpHandler::OnPointerUp;
  static constexpr Function<IPointerClickHandler, PointerEventData> pointerClickHandler =
      &IPointerClickHandler::OnPointerClick;
  static constexpr Function<IInitializePotentialDragHandler, PointerEventData> initializePotentialDrag =
      &IInitializePotentialDragHandler::OnInitializePotentialDrag;
  static constexpr Function<IBeginDragHandler, PointerEventData> beginDragHandler = &IBeginDragHandler::OnBeginDrag;
  static constexpr Function<IDragHandler, PointerEventData> dragHandler = &IDragHandler::OnDrag;
  static constexpr Function<IEndDragHandler, PointerEventData> endDragHandler = &IEndDragHandler::OnEndDrag;
  static constexpr Function<IDropHandler, PointerEventData> dropHandler = &IDropHandler::OnDrop;
  static constexpr Function<IScrollHandler, PointerEventData> scrollHandler = &IScrollHandler::OnScroll;
  static constexpr Function<ISelectHandler, BaseEventData> selectHandler = &ISelectHandler::OnSelect;
  static constexpr Function<IDeselectHandler, BaseEventData> deselectHandler = &IDeselectHandler::OnDeselect;
  static constexpr Function<IUpdateSelectedHandler, BaseEventData> updateSelectedHandler =
      &IUpdateSelectedHandler::OnUpdateSelected;
  static constexpr Function<IMoveHandler, AxisEventData> moveHandler = &IMoveHandler::OnMove;
  static constexpr Function<ISubmitHandler, BaseEventData> submitHandler = &ISubmitHandler::OnSubmit;
  static constexpr Function<ICancelHandler, BaseEventData> cancelHandler = &ICancelHandler::OnCancel;

  // Sends the event to every running handler of that kind on the target, in component order;
  // true when there was one.
  template <class Handler, class Data>
  static bool Execute(GameObject* target, Data& eventData, Function<Handler, Data> function) {
    std::vector<Ref<Component>> handlers;
    for (Component* c : HandlersOn<Handler>(target)) handlers.emplace_back(c);
    for (const auto& ref : handlers) {
      // a handler may switch off or destroy the ones after it
      Component* c = ref.Get();
      if (!c || !Runs(c)) continue;
      try {
        (dynamic_cast<Handler*>(c)->*function)(eventData);
      } catch (const std::exception& e) {
        Debug::LogException(e.what());
      }
    }
    return !handlers.empty();
  }

  template <class Handler>
  static bool CanHandleEvent(const GameObject* target) {
    if (!IsAlive(target)) return false;
    bool found = false;
    target->VisitComponents([&found](Component* c) {
      found = dynamic_cast<Handler*>(c) && Runs(c);
      return !found;
    });
    return found;
  }

  // The target, or its nearest ancestor, that has a running handler of that kind; null when none.
  template <class Handler>
  static GameObject* GetEventHandler(GameObject* target) {
    for (GameObject* go = IsAlive(target) ? target : nullptr; go; go = go->parentObject())
      if (CanHandleEvent<Handler>(go)) return go;
    return nullptr;
  }

  // Sends the event to the nearest object from the target up that handles it; that object, or
  // null when none did.
  template <class Handler, class Data>
  static GameObject* ExecuteHierarchy(GameObject* target, Data& eventData, Function<Handler, Data> function) {
    GameObject* handler = GetEventHandler<Handler>(target);
    if (!handler) return nullptr;
    Ref<GameObject> keep(handler);
    Execute(handler, eventData, function);
    return keep.Get();
  }

 private:
  static bool Runs(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
  }
  template <class Handler>
  static std::vector<Component*> HandlersOn(GameObject* target) {
    std::vector<Component*> out;
    if (!IsAlive(target)) return out;
    for (Component* c : target->GetComponents())
      if (dynamic_cast<Handler*>(c) && Runs(c)) out.push_back(c);
    return out;
  }
};

}  // namespace engine
