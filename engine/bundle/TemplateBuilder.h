#pragma once
// Makes the scene objects of a stored object tree (an object template or a scene) on the main
// thread: every object in stored order under its parent, its components by their registered
// types (an unknown type is left out with a warning naming it), then every component's fields,
// so links to objects and components anywhere in the tree resolve to what was made.
//
// TreeBuild does it in steps, so a large scene can be made across frames: Step makes objects
// (then fills fields) while its `more` test says yes, and tells when all is made.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/bundle/JetData.h"

namespace engine {

class World;

class TreeBuild {
 public:
  enum class Kind {
    Detached,  // plain objects
    Asset,     // the roots become asset trees (no scene, no life-cycle callbacks)
    Scene,     // the roots stay switched off until placed in a scene (PlaceInScene); each
               // object's behaviours are registered with the World as it is filled, so placing
               // only switches the roots on
  };
  // The tree must outlive the build.
  TreeBuild(const jet::TreeData& tree, std::string where, Kind kind);

  // Works until done or until `more` answers false (asked after each object); true when done.
  bool Step(FieldResolver& assets, const std::function<bool()>& more);
  bool done() const { return mFilled == mTree.objects.size(); }
  // 0 to 1: objects made, then objects filled.
  float progress() const;
  // The objects in stored order.
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return mObjects; }
  // The roots, in stored order.
  std::vector<std::shared_ptr<GameObject>> roots() const;
  // Scene builds: whether each root is stored switched on.
  const std::vector<bool>& rootActive() const { return mRootActive; }

 private:
  void MakeObject(std::size_t i);
  void FillObject(std::size_t i, FieldResolver& assets);

  const jet::TreeData& mTree;
  std::string mWhere;
  Kind mKind;
  std::vector<bool> mRootActive;  // Scene builds: the stored flags of the roots, in order
  std::vector<std::shared_ptr<GameObject>> mObjects;
  std::vector<std::vector<std::shared_ptr<Component>>> mComponents;
  std::size_t mFilled = 0;
};

class TemplateBuilder {
 public:
  // The objects in stored order, made at once.
  static std::vector<std::shared_ptr<GameObject>> Build(const jet::TreeData& tree, FieldResolver& assets,
                                                        const std::string& where, bool asAsset);
  // Makes the roots of a finished Scene build the roots of a scene, then switches each on as
  // stored (its behaviours wake up there). An Awake may destroy anything; what is gone is skipped.
  static void PlaceInScene(World& world, int sceneHandle, const TreeBuild& build);
};

}  // namespace engine
