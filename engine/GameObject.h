#pragma once
// A scene object: a name, its own active flag, a layer, a tag and its components, the first of
// which is always its Transform. Root objects are owned by their scene, children by their
// parent's transform, components by their object; everyone else holds a Ref.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

class MonoBehaviour;
class Transform;
class World;
template <class T>
constexpr std::uint8_t FramePhasesOf();  // MonoBehaviour.h

class GameObject final : public Object {
  struct Key {};

 public:
  // Creates an active object with a Transform at the root of the active scene of the World.
  static GameObject* Create(std::string name = "New Game Object");
  // The first active object with that name; "a/b" finds an object b whose parent is named a,
  // a leading "/" anchors the path at a root object. Null when none.
  static GameObject* Find(std::string_view nameOrPath);

  GameObject(Key, std::string name);
  ~GameObject() override;

  Transform* transform() const { return mTransform; }
  Scene scene() const;

  bool activeSelf() const { return mActiveSelf; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  int layer() const { return mLayer; }
  void set_layer(int layer) { mLayer = layer; }
  const std::string& tag() const { return mTag; }
  void set_tag(std::string tag) { mTag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return mTag == tag; }

  // Adds a component built from the arguments and runs its creation callbacks at once (when the
  // object is active in the hierarchy; otherwise at its first activation). Null when it was not
  // added, or when a creation callback destroyed it (or this object).
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<MonoBehaviour, T>) component->mFramePhases = FramePhasesOf<T>();
    // Null too when a creation callback destroyed the component or this object.
    return AttachComponent(component) && !component->IsDestroyed() ? component.get() : nullptr;
  }
  // Adds an already built component; false (nothing added) for a null or attached component,
  // a second Transform or a destroyed object.
  bool AttachComponent(std::shared_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  std::vector<Component*> GetComponents() const { return GetComponents<Component>(); }
  // Each live component in order, without a list; visit returns false to stop. The visit must
  // not add or remove components.
  template <class F>
  void VisitComponents(F&& visit) const {
    for (const auto& c : mComponents)
      if (!c->IsDestroyed() && !visit(c.get())) return;
  }
  // Depth first, this object first; inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitSubtree(includeInactive, [&](const GameObject* go) {
      if (!found) found = go->GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitSubtree(includeInactive, [&](const GameObject* go) {
      for (T* t : go->GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object or the nearest ancestor carrying a T.
  template <class T>
  T* GetComponentInParent() const;

  // Every object below this one (itself first), depth first in child order; visit returns false
  // to stop.
  template <class F>
  bool VisitSubtree(bool includeInactive, F&& visit) const;

  bool IsDestroying() const { return mDestroying; }
  // Whether the object belongs to an asset's tree (a template loaded from a bundle): such trees
  // sit in no scene and run no life-cycle callbacks; Instantiate makes scene objects of them.
  bool IsAsset() const;

  // The hierarchy seen from objects (the Transform has the full interface).
  GameObject* parentObject() const;
  int childObjectCount() const;
  GameObject* childObject(int index) const;

 protected:
  void DestroyObject() override;

 private:
  friend class Transform;
  friend class RectTransform;
  friend class Component;
  friend class World;
  friend class TemplateBuilder;
  friend class TreeBuild;
  friend GameObject* Instantiate(const GameObject*, Transform*, bool);
  friend void NotifyParentChange(GameObject* root, bool before);

  static std::shared_ptr<GameObject> MakeDetached(std::string name);
  static std::shared_ptr<GameObject> CopyTree(const GameObject* src, ObjectRemap& remap);
  static void RemapTree(GameObject* root, const ObjectRemap& remap);
  void RegisterTree(World& world);
  // Tells the components of this object and its active descendants of an activation change.
  void PropagateActive(bool active);
  void RemoveComponent(Component* component);

  std::vector<std::shared_ptr<Component>> mComponents;
  Transform* mTransform = nullptr;
  int mScene = 0;  // the scene handle; meaningful on root objects
  bool mActiveSelf = true;
  bool mDestroying = false;
  bool mAssetRoot = false;
  int mLayer = 0;
  std::string mTag = "Untagged";
};

// A copy of the object and its subtree (names, flags, transforms and every component that can
// copy itself), "(Clone)" appended to the copy's name; null when an Awake of the copy destroyed it. Without a
// parent the copy is a root of the active scene placed where the original is in the world; with one it keeps
// the original's local placement under it unless instantiateInWorldSpace.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool instantiateInWorldSpace = false);

}  // namespace engine

namespace engine {

template <class F>
bool GameObject::VisitSubtree(bool includeInactive, F&& visit) const {
  if (!includeInactive && !activeInHierarchy()) return true;
  if (!visit(this)) return false;
  for (int i = 0; i < childObjectCount(); ++i) {
    if (!childObject(i)->VisitSubtree(includeInactive, visit)) return false;
  }
  return true;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* go = this; go; go = go->parentObject()) {
    if (T* found = go->template GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return mGameObject ? mGameObject->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return mGameObject ? mGameObject->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return mGameObject ? mGameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return mGameObject ? mGameObject->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine

// Scene objects are used with their transforms.
#include "engine/Transform.h"
