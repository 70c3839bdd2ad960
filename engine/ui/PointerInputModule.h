#pragma once
// The pointer module of the UI event system: each frame (while it is its event system's current
// module) it turns the touches, or the mouse's left button and wheel when there are none, into
// one pointer record per pointer id (the finger id; -1 for the mouse) and sends the events:
//   - enter and exit to the object under the pointer and its ancestors up to the common root
//     with the one it left (a touch that ends exits too);
//   - down to the nearest object from the hit up that handles it (the press object: the
//     down handler, else the click handler), up to the press object at the release, and click
//     to it when the release is over the same handler and no drag began;
//   - potential drag at the press to the nearest drag handler, begin drag once the pointer has
//     moved the event system's drag threshold from the press, then drag while it moves; at the
//     release drop to the nearest drop handler under the pointer and end drag;
//   - the wheel's scroll to the nearest scroll handler under the mouse.
// A pointer's record lives from its press (or first sight) to its release.

#include <memory>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class PointerInputModule : public BaseInputModule {
 public:
  static constexpr int kMouseLeftId = -1;

  void Process() override;
  // Whether the pointer (-1 the mouse) is over an object that a raycaster hit.
  bool IsPointerOverGameObject(int pointerId) const;
  // The pointer's record, or null when the pointer is not down (touches) or never seen.
  PointerEventData* GetLastPointerEventData(int pointerId) const;

 protected:
  void OnDisable() override;

 private:
  std::shared_ptr<PointerEventData> GetPointerData(int id, bool& created);
  void RemovePointerData(int id);
  void Raycast(PointerEventData& data);
  bool ProcessTouchEvents();
  void ProcessMouseEvent();
  void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
  // Sends exit for every pointer's hovered objects and forgets the records.
  void ClearPointers();

  // Shared: a handler may switch the module off (dropping the records) while one is in use.
  std::vector<std::pair<int, std::shared_ptr<PointerEventData>>> mPointers;
  std::vector<RaycastResult> mRaycastResults;
  Vector2 mLastMousePosition;
  bool mMouseSeen = false;
};

}  // namespace engine
