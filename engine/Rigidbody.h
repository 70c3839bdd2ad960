#pragma once
// A body that the physics step moves: each fixed step its velocity takes the forces added since
// the last step (divided by its mass), then its object moves by the velocity (semi-implicit
// Euler). A kinematic body is not moved by the step; forces added to it are dropped. It takes
// part while its object is active; colliders on the object and its children are attached to it.
// No gravity and no drag: the map's bodies are steered, not thrown.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector.h"

namespace engine {

class Rigidbody : public Component {
 public:
  float mass() const { return mMass; }
  // Kept above a tiny positive floor, as the engine keeps masses.
  void set_mass(float m) { mMass = m >= 1e-7f ? m : 1e-7f; }
  Vector3 velocity() const { return mVelocity; }
  void set_velocity(Vector3 v) { mVelocity = v; }
  bool isKinematic() const { return mIsKinematic; }
  void set_isKinematic(bool k) { mIsKinematic = k; }
  // A force (mass times acceleration) acting through the next fixed step.
  void AddForce(Vector3 force) { mForce += force; }
  Vector3 accumulatedForce() const { return mForce; }

  // The physics step's share for the bodies: integrates every body of an active object.
  static void IntegrateAll(float dt);

 protected:
  bool TakesActivation() const override { return true; }
  void EngineSetActive(bool activeInHierarchy) override;
  void EngineDestroy() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  void Integrate(float dt);

  float mMass = 1;
  Vector3 mVelocity;
  Vector3 mForce;
  bool mIsKinematic = false;
};

}  // namespace engine
