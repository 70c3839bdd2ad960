#pragma once
// The UI event system: the running one is current (the first to start running, while it runs),
// its current input module is the first running module on its object, and it keeps the
// selected object, telling the old one it was deselected and the new one it was selected. Each
// frame (its Update) the current system lets its current module process the input.
//
// RaycastAll asks every running raycaster for its hits at the pointer and sorts them, first hit
// first, by a strict weak order:
//   1. between raycasters: the camera's depth, higher first (no camera, an overlay, counts as
//      the highest), then the raycaster's sort-order and render-order priorities, higher first;
//   2. the sorting layer's value, the sorting order and the depth, higher first;
//   3. the distance and the index, lower first.

#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class EventSystem : public MonoBehaviour {
 public:
  ~EventSystem() override;

  static EventSystem* current();

  BaseInputModule* currentInputModule() const;
  GameObject* currentSelectedGameObject() const { return mSelected.Get(); }
  bool alreadySelecting() const { return mSelecting; }
  // A selection made from a deselect or select handler is refused with an error.
  void SetSelectedGameObject(GameObject* selected, BaseEventData* eventData = nullptr);

  // Pixels a pressed pointer moves before a drag begins.
  int pixelDragThreshold() const { return mPixelDragThreshold; }
  void set_pixelDragThreshold(int pixels) { mPixelDragThreshold = pixels; }

  // The hits of every running raycaster at the event's position, sorted; the list is cleared
  // first and keeps its capacity.
  void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& raycastResults);
  // The strict weak order of RaycastAll: whether a comes before b.
  static bool RaycastBefore(const RaycastResult& a, const RaycastResult& b);
  // Whether a pointer of that id (-1 the mouse) is over an object of a UI raycaster.
  bool IsPointerOverGameObject(int pointerId = -1) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Ref<GameObject> mSelected;
  bool mSelecting = false;
  int mPixelDragThreshold = 10;
};

}  // namespace engine
