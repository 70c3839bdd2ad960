#pragma once
// XSliceMesh: a demonstration component. When the primary mouse button goes down it cuts every
// object on the layer "XArea" whose collider overlaps its box (its position and rotation, half
// its scale as half extents) by the plane through its position facing its right direction, and
// places the lower and upper parts as new objects with their cut faces drawn with `cross` and a
// convex mesh collider each. The cut objects stay as they were.

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"

class XSliceMesh : public engine::MonoBehaviour {
 public:
  std::shared_ptr<engine::Material> cross;

  // The two parts of the object's mesh (lower, upper), as new objects; none when the plane
  // misses or the object has no readable mesh.
  std::vector<engine::GameObject*> SliceObject(engine::GameObject* go);

  void Update() override;
};
