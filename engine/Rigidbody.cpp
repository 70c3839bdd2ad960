#include "engine/Rigidbody.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {
namespace {

// Bodies of active objects, in the order they became active.
std::vector<std::weak_ptr<Rigidbody>>& Registry() {
  static std::vector<std::weak_ptr<Rigidbody>> registry;
  return registry;
}

void Unregister(const Rigidbody* body) {
  std::erase_if(Registry(), [body](const auto& w) { return w.expired() || w.lock().get() == body; });
}

}  // namespace

void Rigidbody::EngineSetActive(bool activeInHierarchy) {
  Unregister(this);
  if (activeInHierarchy) Registry().push_back(std::static_pointer_cast<Rigidbody>(shared_from_this()));
}

void Rigidbody::EngineDestroy() { Unregister(this); }

std::shared_ptr<Component> Rigidbody::Clone() const {
  auto c = std::make_shared<Rigidbody>();
  c->mMass = mMass;
  c->mIsKinematic = mIsKinematic;
  return c;
}

void Rigidbody::Integrate(float dt) {
  const Vector3 force = mForce;
  mForce = Vector3::zero();
  if (mIsKinematic) return;
  mVelocity += force * (dt / mMass);
  if (mVelocity == Vector3::zero()) return;
  if (Transform* t = transform()) t->set_position(t->position() + mVelocity * dt);
}

void Rigidbody::IntegrateAll(float dt) {
  auto& reg = Registry();
  std::erase_if(reg, [](const auto& w) { return w.expired(); });
  // Moving a transform calls out to nobody, so the list stays as it is during the pass.
  for (const auto& w : reg) {
    if (auto body = w.lock(); body && !body->IsDestroyed()) body->Integrate(dt);
  }
}

}  // namespace engine
