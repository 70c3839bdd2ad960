#pragma once
// A component hangs on one scene object for its whole life; the object owns it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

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
  // The component is being destroyed (before it is marked destroyed).
  virtual void EngineDestroy() {}
  // A copy for Instantiate, or null when the component is not copied.
  virtual std::shared_ptr<Component> Clone() const { return nullptr; }

  void DestroyObject() override;

 private:
  friend class GameObject;
  friend class Transform;
  GameObject* mGameObject = nullptr;
  bool mDestroying = false;
};

}  // namespace engine

// The template members above need the full scene object.
#include "engine/GameObject.h"
