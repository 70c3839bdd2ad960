/*
 * Each handler only passes its own kind and its event data to Run, which picks the entries of that
 * kind, gathers their callbacks in a local list and then calls them. Pointer and axis events reach
 * the callbacks as BaseEventData, so a callback that wants a position or a move direction has to
 * cast down. The component implements the interface of each kind whether or not an entry for it
 * exists.
 */
#pragma once
// The event trigger: a component that hears every UI event on its object and runs the
// callbacks entered for that event's kind, in entry order. Subclasses may take over any kind
// by overriding its handler.

#include <functional>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

// Run compares these for equality only, so neither their order nor their size means anything here.
enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};

class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
 public:
  // Ties one kind to its callbacks. A new entry listens for PointerClick until eventID is set, and
  // several entries may name the same kind.
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    std::vector<std::function<void(BaseEventData&)>> callback;
  };
  // Edits made while an event is running take effect from the next Run.
  std::vector<Entry> triggers;

  // An override replaces the Run call. Since Run is private, a subclass that still wants the
  // entries to fire must call this base handler.
  void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData& e) override { Run(EventTriggerType::InitializePotentialDrag, e); }
  void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
  void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
  void OnUpdateSelected(BaseEventData& e) override { Run(EventTriggerType::UpdateSelected, e); }
  void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
  void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }
  void OnMove(AxisEventData& e) override { Run(EventTriggerType::Move, e); }
  void OnSubmit(BaseEventData& e) override { Run(EventTriggerType::Submit, e); }
  void OnCancel(BaseEventData& e) override { Run(EventTriggerType::Cancel, e); }

 private:
  // With the entries Click {a, b}, Drag {c}, Click {d}, a click runs a, b, d.
  void Run(EventTriggerType id, BaseEventData& eventData) {
    // a callback may change the entries: run a copy of those that match
    std::vector<std::function<void(BaseEventData&)>> run;
    // Copying a std::function copies its captured values too, so a callback that changes a
    // by-value capture changes only this run's copy. State that must last between events has to be
    // captured by reference or pointer.
    for (const Entry& entry : triggers)
      if (entry.eventID == id) run.insert(run.end(), entry.callback.begin(), entry.callback.end());
    // Calling an empty std::function throws, so empty slots are skipped. A callback removed by an
    // earlier one still runs this time.
    for (const auto& f : run)
      if (f) f(eventData);
  }
};

}  // namespace engine
