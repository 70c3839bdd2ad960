#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent, the
// ordered children it owns, and the world placement derived from the chain of parents.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Hierarchy.
  Transform* parent() const { return mParent; }
  void set_parent(Transform* parent) { SetParent(parent, true); }
  // Moves the object under parent (null: to the root of its scene) as the last child. With
  // worldPositionStays the world placement is kept, otherwise the local one. Making an object
  // its own ancestor is refused with an error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(mChildren.size()); }
  // Null when out of range.
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A descendant by slash path of child names ("a/b/c"), inactive ones included; the empty
  // path is this transform. Null when a step is missing.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  void DetachChildren();

  // Local placement.
  Vector3 localPosition() const { return mLocalPosition; }
  void set_localPosition(Vector3 p) {
    mLocalPosition = p;
    PlacementChanged();
  }
  Quaternion localRotation() const { return mLocalRotation; }
  void set_localRotation(const Quaternion& q) {
    mLocalRotation = q.normalized();
    PlacementChanged();
  }
  Vector3 localScale() const { return mLocalScale; }
  void set_localScale(Vector3 s) {
    mLocalScale = s;
    PlacementChanged();
  }
  Vector3 localEulerAngles() const { return mLocalRotation.eulerAngles(); }
  void set_localEulerAngles(Vector3 deg) { set_localRotation(Quaternion::Euler(deg)); }

  // World placement. A root's position is its local one, read and written in place (per-frame
  // loops over many roots pay no call).
  Vector3 position() const { return mParent ? ParentedPosition() : mLocalPosition; }
  void set_position(Vector3 p) {
    if (mParent) {
      SetParentedPosition(p);
      return;
    }
    mLocalPosition = p;
    PlacementChanged();
  }
  Quaternion rotation() const;
  void set_rotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void set_eulerAngles(Vector3 deg) { set_rotation(Quaternion::Euler(deg)); }
  // The world scale, ignoring skew from rotated non-uniform parents.
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, const Quaternion& q) {
    set_position(p);
    set_rotation(q);
  }
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  // Turns the object so that its z axis points along `direction`, keeping the world up where it
  // can; a zero direction changes nothing.
  void set_forward(Vector3 direction);
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  // Kept until any placement changes (as is the world rotation).
  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

  void Translate(Vector3 delta, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulerDeg, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float angleDeg, Space relativeTo = Space::Self);
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());

 // Counters that move whenever any placement (a local position, rotation or scale, a parent, a
  // rectangle) or the hierarchy (parents, sibling order, activation, components) changes
  // anywhere: caches of derived values (world matrices, rectangles, a canvas's graphics in draw
  // order) compare them to know they are current. Main thread only.
  static std::uint64_t placementVersion() { return gPlacementVersion; }
  static std::uint64_t hierarchyVersion() { return gHierarchyVersion; }
  static void PlacementChanged() { ++gPlacementVersion; }
  static void HierarchyChanged() {
    ++gHierarchyVersion;
    ++gPlacementVersion;
  }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  friend class GameObject;
  friend class RectTransform;
  friend class World;
  friend class TemplateBuilder;
  friend void NotifyParentChange(GameObject* root, bool before);
  friend class TreeBuild;
  // The list that owns this transform's object: the parent's children or its scene's roots.
  std::vector<std::shared_ptr<GameObject>>& OwnerList() const;
  std::shared_ptr<GameObject> TakeFromOwner();
  Vector3 ParentedPosition() const;
  void SetParentedPosition(Vector3 p);

  // The parent, the local position and the children side by side: per-frame loops over many
  // objects often read only these.
  Transform* mParent = nullptr;
  Vector3 mLocalPosition;
  std::vector<std::shared_ptr<GameObject>> mChildren;
  Quaternion mLocalRotation;
  Vector3 mLocalScale = Vector3::one();
  mutable Matrix4x4 mWorld;
  mutable std::uint64_t mWorldVersion = 0;
  mutable Quaternion mWorldRotation;
  mutable std::uint64_t mWorldRotationVersion = 0;

  static inline std::uint64_t gPlacementVersion = 1;
  static inline std::uint64_t gHierarchyVersion = 1;
};

// Tells every component of the object and its descendants (inactive ones included) that the
// object is about to move, or has moved, under another parent; a component may destroy anything.
void NotifyParentChange(GameObject* root, bool before);

}  // namespace engine
