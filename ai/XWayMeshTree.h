#pragma once
// The generated object trees of the road builders: roots and parts found by name under their
// owner, or made fresh. A child whose deferred destroy is pending is still in its parent until
// the frame ends, but it is going: lookups pass over it, so a rebuild never reuses what the
// previous one is removing.

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class XWayMeshTree {
 public:
  // The first child with this name that is alive and not being destroyed; null when none.
  static engine::GameObject* FindLiveChild(const engine::Transform* parent, std::string_view name);
  // A new active child with local position zero, rotation identity and scale one.
  static engine::GameObject* NewChild(engine::Transform* parent, std::string name, int layer);
  static engine::GameObject* FindOrNewChild(engine::Transform* parent, std::string name, int layer);
  // "{0}-{1}" from a base name and an index.
  static std::string IndexedName(std::string_view base, int index);
};
