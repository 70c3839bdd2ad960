#pragma once
// Makes the scene objects of a stored object tree (an object template or a scene) on the main
// thread: every object in stored order under its parent, its components by their registered
// types (an unknown type is left out with a warning naming it), then every component's fields,
// so links to objects and components anywhere in the tree resolve to what was made.

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/bundle/JetData.h"

namespace engine {

class TemplateBuilder {
 public:
  // The objects in stored order. With asAsset the roots become asset trees (no scene, no
  // life-cycle callbacks).
  static std::vector<std::shared_ptr<GameObject>> Build(const jet::TreeData& tree, FieldResolver& assets,
                                                        const std::string& where, bool asAsset);
};

}  // namespace engine
