#pragma once
// BirdAction: flies a bird (an object with a rigid body) by classic steering: seek, a seek split
// into a forward and a turning part, arrive, flee, wander, pursuit of the bird named
// "FreeBird", and flocking with the other birds under the same parent. Each frame it works out
// the steering force of the chosen behaviour, drops any part of it that pulls against the
// velocity, adds its horizontal part to the body, turns the bird gently towards its velocity and
// caps the speed. Without a target, or switched off, the bird stops dead. Main thread only.

#include <memory>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Rigidbody.h"
#include "engine/Vector.h"

enum class FlyType : int32_t {
  Seek = 0,
  CustomSeek = 1,
  Arrive = 2,
  Flee = 3,
  Wander = 4,
  Persuit = 5,
  Flocking = 6,
  Flocking2 = 7,
};

class BirdAction : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::Animation> anim;
  engine::Ref<engine::GameObject> target;
  FlyType flyType = FlyType::Seek;
  float maxSpeed = 3;
  float maxTurnSpeed = 10;
  engine::Vector3 steeringForce;
  // Every bird under this object's parent, this one included; empty without a parent.
  std::vector<engine::Ref<BirdAction>> OtherBirds;
  bool isActive = false;
  float flockingDist = 5;
  std::vector<engine::Ref<engine::GameObject>> neighbours;

  void SetActive(bool active) { isActive = active; }

  // Steering forces (P the bird's position, V its velocity).
  engine::Vector3 Seek(engine::Vector3 x) const;
  engine::Vector3 CustomSeek(engine::Vector3 x);
  engine::Vector3 Arrive(engine::Vector3 x) const;
  engine::Vector3 Flee(engine::Vector3 x) const;
  engine::Vector3 Wander() const;
  // Seeks where the evader will be; seeks its present place when both move alike (no time to
  // close the gap in).
  engine::Vector3 Persuit(const engine::GameObject* evader) const;
  // Members at the bird's own place push in no direction and are skipped.
  engine::Vector3 Separation(const std::vector<engine::Ref<engine::GameObject>>& list) const;
  engine::Vector3 Alignment(const std::vector<engine::Ref<engine::GameObject>>& list) const;
  engine::Vector3 Cohesion(const std::vector<engine::Ref<engine::GameObject>>& list) const;
  engine::Vector3 Flocking();
  void CheckResetPosition();

 protected:
  void Start() override;
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  engine::Vector3 Position() const;
  engine::Vector3 Velocity() const;
  static engine::Vector3 VelocityOf(const engine::GameObject* go);
};
