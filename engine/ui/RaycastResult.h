#pragma once
// One hit of a raycast of the UI event system: the object hit, the raycaster that found it, and
// what orders it among all hits (see EventSystem::RaycastAll).

#include <limits>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace engine {

class BaseRaycaster;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<BaseRaycaster> module;
  float distance = 0;
  float index = 0;  // the hit's place in the list at the time it was added
  int depth = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector3 worldPosition;
  Vector3 worldNormal;
  Vector2 screenPosition;
  int displayIndex = 0;

  bool isValid() const;
  void Clear() { *this = RaycastResult{}; }

  // The raycaster's share of the order, taken when the hit was added, so that sorting reads no
  // object: its camera's depth (+infinity without a camera: overlays are drawn over every
  // camera) and its two priorities.
  struct ModuleKey {
    float cameraDepth = std::numeric_limits<float>::infinity();
    int sortOrderPriority = std::numeric_limits<int>::min();
    int renderOrderPriority = std::numeric_limits<int>::min();
    int layerValue = 0;
  } key;
};

}  // namespace engine
