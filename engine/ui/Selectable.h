#pragma once
// The base of the UI toolkit's controls that take presses and keyboard moves: whether it is
// interactable, whether a pointer holds it down, and the neighbours a move in each direction
// reaches (the nearest running, interactable control whose centre lies that way).

#include <vector>

#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Selectable : public UIBehaviour, public IPointerDownHandler, public IPointerUpHandler, public IMoveHandler {
 public:
  ~Selectable() override;

  bool interactable() const { return mInteractable; }
  void set_interactable(bool on) { mInteractable = on; }
  bool IsInteractable() const { return mInteractable && IsActive(); }

  virtual Selectable* FindSelectableOnLeft();
  virtual Selectable* FindSelectableOnRight();
  virtual Selectable* FindSelectableOnUp();
  virtual Selectable* FindSelectableOnDown();
  // The nearest running, interactable control whose centre lies within 90 degrees of the world
  // direction, scored by distance along it over the distance squared; null when none.
  Selectable* FindSelectable(Vector3 dir);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  // Selects the neighbour in the move's direction.
  void OnMove(AxisEventData& eventData) override;

  bool isPointerDown() const { return mIsPointerDown; }
  // The running controls, in the order they started.
  static const std::vector<Selectable*>& allSelectables() { return gAll; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void CopySelectableState(Selectable& to) const { to.mInteractable = mInteractable; }

 private:
  void Navigate(AxisEventData& eventData, Selectable* target);

  bool mInteractable = true;
  bool mIsPointerDown = false;
  static inline std::vector<Selectable*> gAll;
};

}  // namespace engine
