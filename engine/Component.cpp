/*
 * Lets a component answer for its owning object's name, tag and transform, and takes it apart in a
 * fixed order when it is destroyed: callbacks first, then removal from the owner, then the
 * destroyed mark.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Transform.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return mGameObject ? mGameObject->transform() : nullptr; }

const std::string& Component::name() const { return mGameObject ? mGameObject->name() : Object::name(); }

void Component::set_name(std::string name) {
  if (mGameObject) {
    mGameObject->set_name(std::move(name));
  } else {
    Object::set_name(std::move(name));
  }
}

const std::string& Component::tag() const {
  // Static because the method returns a reference, which must outlive the call.
  static const std::string kNone;
  return mGameObject ? mGameObject->tag() : kNone;
}

bool Component::CompareTag(std::string_view tag) const { return mGameObject && mGameObject->CompareTag(tag); }

void Component::DestroyObject() {
  ENGINE_ASSERT_MAIN_THREAD();
  if (mDestroying || IsDestroyed()) return;
  GameObject* go = mGameObject;
  // A transform goes only together with its object, so this passes once the object itself is being
  // destroyed.
  if (go && go->transform() == this && !go->IsDestroying()) {
    Debug::LogError("Can't destroy the Transform component of '" + go->name() +
                    "'. Destroy the game object instead.");
    return;
  }
  // Set before the callbacks, so a nested destroy of this component returns at once.
  mDestroying = true;
  // The destroy callbacks may destroy the owning object too: both stay alive until the end.
  auto keep = shared_from_this();
  std::shared_ptr<Object> ownerKeep = go ? go->shared_from_this() : nullptr;
  EngineDestroy();
  // Asked again because the callbacks may have begun destroying the owner.
  if (go && !go->IsDestroying()) {
    go->RemoveComponent(this);
    mGameObject = nullptr;
  }
  MarkDestroyed();
}

}  // namespace engine
