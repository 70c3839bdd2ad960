#pragma once
// The base of the UI event system's raycasters: each running raycaster is asked for its hits at
// the pointer by EventSystem::RaycastAll, in the order the raycasters started running.

#include <limits>
#include <vector>

#include "engine/ui/EventData.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Camera;
class Canvas;

class BaseRaycaster : public UIBehaviour {
 public:
  ~BaseRaycaster() override;

  // Appends this raycaster's hits at the event's position to the list.
  virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
  // The camera its hits are seen through; null for screen overlays.
  virtual Camera* eventCamera() const = 0;
  // Between raycasters of the same camera depth, a higher priority comes first.
  virtual int sortOrderPriority() const { return std::numeric_limits<int>::min(); }
  virtual int renderOrderPriority() const { return std::numeric_limits<int>::min(); }
  // The topmost raycaster above this one (itself when none).
  BaseRaycaster* rootRaycaster() const;

  // The running raycasters, in the order they started running.
  static const std::vector<BaseRaycaster*>& RaycastersList();

 // Where the event's pointer is for a raycaster of this canvas and camera: the pointer position
  // relative to its display when the platform gives one (it must be the canvas's display: the
  // canvas's target display for an overlay or without a camera, else the camera's), else the
  // pointer position; false when it is on another display or its viewport position (through
  // the camera, or over the display's size) lies outside 0..1 on either axis.
  static bool EventPositionOnDisplay(const PointerEventData& eventData, const Canvas& canvas, const Camera* camera,
                                     Vector2& position, int& displayIndex);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnCanvasHierarchyChanged() override;

 private:
  mutable BaseRaycaster* mRoot = nullptr;
  mutable std::uint64_t mRootVersion = 0;
};

}  // namespace engine
