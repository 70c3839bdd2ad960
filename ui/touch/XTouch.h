#pragma once
// XTouch: the static touch source. Touches come from the mini-game platform while that platform
// is valid, else from the engine's input; it also tells whether a touch that has just begun lies
// over the UI. Main thread only.

#include <vector>

#include "engine/Input.h"
#include "engine/Vector.h"
#include "engine/ui/RaycastResult.h"

class XTouch {
 public:
  static int touchCount();
  static engine::Touch GetTouch(int index);
  // Some touch is in phase Began and over the UI.
  static bool IsTouchOverUI();
  // The UI event system's raycast of every UI raycaster hits something at the screen point;
  // false without a current event system.
  static bool IsTouchOverUI(engine::Vector2 pos);

  // The hits of the last over-UI test.
  static inline std::vector<engine::RaycastResult> uiRaycastResult;
};
