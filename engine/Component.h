#pragma once
// A component hangs on one scene object for its whole life; the object owns it.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

// Instantiate's map from the objects and components of the original tree to their copies, so
// that copied components can point at the copy's objects where they pointed inside the original.
class ObjectRemap {
 public:
  void Add(const Object* original, Object* copy) { mMap[original] = copy; }
  // The copy of an object of the original tree, or null for an object outside it.
  Object* Find(const Object* original) const {
    auto it = mMap.find(original);
    return it == mMap.end() ? nullptr : it->second;
  }
  // A reference into the original tree becomes one into the copy; any other stays.
  template <class T>
  Ref<T> Remap(const Ref<T>& ref) const {
    if (Object* copy = Find(ref.Get())) return Ref<T>(static_cast<T*>(copy));
    return ref;
  }

 private:
  std::unordered_map<const Object*, Object*> mMap;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  // The owning object; null once the component is destroyed.
  GameObject* gameObject() const { return mGameObject; }
  Transform* transform() const;
  // The owning object's name (the component's own while it has none).
  const std::string& name() const override;
  void set_name(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Whether this component's class is T itself (a class derived from T is not).
  template <class T>
  bool IsExactly() const {
    return typeid(*this) == typeid(T);
  }

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 protected:
  // Life-cycle signals from the engine; the bases do nothing.
  // The owner became active (true) or inactive (false) in the hierarchy, or the component was
  // added to an active object (true).
  virtual void EngineSetActive(bool activeInHierarchy) { (void)activeInHierarchy; }
  // Whether EngineSetActive does anything for this component (the behaviours' does).
  virtual bool TakesActivation() const { return false; }
  // The component is being destroyed (before it is marked destroyed).
  virtual void EngineDestroy() {}
  // The object, or an ancestor, is about to move (before) or has moved under another parent.
  virtual void EngineParentChanged(bool before) { (void)before; }
  // The object's rectangle (RectTransform) changed its size or its place around the pivot.
  virtual void EngineRectDimensionsChanged() {}
  // A copy for Instantiate, or null when the component is not copied.
  virtual std::shared_ptr<Component> Clone() const { return nullptr; }
  // After a copied tree is complete: points the copy's references into the copy.
  virtual void RemapReferences(const ObjectRemap& map) { (void)map; }

  void DestroyObject() override;

 private:
  friend class GameObject;
  friend class Transform;
  friend class RectTransform;
  friend class TemplateBuilder;
  friend void NotifyParentChange(GameObject* root, bool before);
  friend class TreeBuild;
  GameObject* mGameObject = nullptr;
  bool mDestroying = false;
};

}  // namespace engine

// The template members above need the full scene object.
#include "engine/GameObject.h"
