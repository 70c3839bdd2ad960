/*
 * Steers a bird by turning a chosen behaviour into a force on its rigid body. Start looks up the
 * body and the birds under the same parent; Update then calls the force function that flyType
 * selects, trims the result and applies it. The force functions mostly work out a wanted velocity
 * and subtract the present one, and several build on Seek by choosing a different point to aim at.
 * The last force is kept in steeringForce between frames.
 */
#include "map/BirdAction.h"

#include <cmath>

#include "engine/Random.h"
#include "engine/Transform.h"

using engine::Vector3;

namespace {

// Shortens v to the given length and keeps its direction; shorter vectors pass unchanged.
// Comparing squares spares a square root. (6, 0, 8) cut to 5 gives (3, 0, 4).
Vector3 CutTo(Vector3 v, float length) {
  return v.sqrMagnitude() > length * length ? v.normalized() * length : v;
}

Vector3 PositionOf(const engine::GameObject* go) { return go->transform()->position(); }

}  // namespace

Vector3 BirdAction::Position() const { return transform()->position(); }

Vector3 BirdAction::Velocity() const {
  const engine::Rigidbody* rb = rigid.Get();
  return rb ? rb->velocity() : Vector3::zero();
}

Vector3 BirdAction::VelocityOf(const engine::GameObject* go) {
  const auto* rb = go ? go->GetComponent<engine::Rigidbody>() : nullptr;
  return rb ? rb->velocity() : Vector3::zero();
}

// With maxSpeed 3 and x straight along the x axis, a resting bird gets (3, 0, 0), and one already
// flying at (3, 0, 0) gets no force.
Vector3 BirdAction::Seek(Vector3 x) const { return (x - Position()).normalized() * maxSpeed - Velocity(); }

// Splits the offset to x into a part along the heading and a part across it, each with its own
// cap. Heading along x with an offset of (10, 0, 4) gives (3, 0, 0) + (0, 0, 4) at the default
// limits. It also caps the body's speed, which is why it is not const.
Vector3 BirdAction::CustomSeek(Vector3 x) {
  const Vector3 d = x - Position();
  const Vector3 u = Velocity().normalized();
  const float along = Vector3::Dot(d, u);
  Vector3 a = CutTo(u * along, maxSpeed);
  const Vector3 b = CutTo(d - u * along, maxTurnSpeed);
  if (along < 0) a = a * 0.5f;
  if (engine::Rigidbody* rb = rigid.Get(); rb && rb->velocity().sqrMagnitude() > maxSpeed * maxSpeed)
    rb->set_velocity(rb->velocity().normalized() * maxSpeed);
  return a + b;
}

// The wanted speed shrinks with the distance: at maxSpeed 3 slowing starts 4.5 units out, and at
// 1.5 units the bird wants speed 1.
Vector3 BirdAction::Arrive(Vector3 x) const {
  const Vector3 d = x - Position();
  const float distance = d.magnitude();
  if (distance <= 0) return Vector3::zero();
  return d.normalized() * std::min(maxSpeed, distance / 1.5f) - Velocity();
}

// Acts only within 3 units of x; there the wanted velocity is full speed directly away from it.
Vector3 BirdAction::Flee(Vector3 x) const {
  const Vector3 d = x - Position();
  if (d.magnitude() > 3) return Vector3::zero();
  return -Velocity() - d.normalized() * maxSpeed;
}

// Aims one unit ahead plus a random unit offset, drawn again on every call, so the path wavers but
// tends forward.
Vector3 BirdAction::Wander() const {
  return Seek(Position() + transform()->forward() + engine::Random::onUnitSphere());
}

// Estimates the time to close the gap as distance over relative speed, then aims where the evader
// will be by then. At 10 units and relative speed 2 that is 5 seconds ahead. The evader must not
// be null.
Vector3 BirdAction::Persuit(const engine::GameObject* evader) const {
  const Vector3 at = PositionOf(evader), velocity = VelocityOf(evader);
  const float closing = (Velocity() - velocity).magnitude();
  if (!(closing > 0)) return Seek(at);
  const float t = (at - Position()).magnitude() / closing;
  return Seek(at + velocity * t);
}

// Each push is weighted by 1 / distance: a member 2 units away counts 0.5, one 4 units away 0.25.
Vector3 BirdAction::Separation(const std::vector<engine::Ref<engine::GameObject>>& list) const {
  const Vector3 p = Position();
  Vector3 sum;
  for (const auto& member : list) {
    const engine::GameObject* go = member.Get();
    if (!go) continue;
    const Vector3 away = p - PositionOf(go);
    const float distance = away.magnitude();
    if (distance > 0) sum = sum + away.normalized() / distance;
  }
  return sum;
}

// Averages directions, not velocities, so a fast neighbour weighs no more than a slow one and the
// result is never longer than about 1.
Vector3 BirdAction::Alignment(const std::vector<engine::Ref<engine::GameObject>>& list) const {
  if (list.empty()) return Vector3::zero();
  Vector3 sum;
  for (const auto& member : list)
    if (const engine::GameObject* go = member.Get()) sum = sum + VelocityOf(go).normalized();
  return sum / static_cast<float>(list.size());
}

Vector3 BirdAction::Cohesion(const std::vector<engine::Ref<engine::GameObject>>& list) const {
  if (list.empty()) return Vector3::zero();
  Vector3 sum;
  for (const auto& member : list)
    if (const engine::GameObject* go = member.Get()) sum = sum + PositionOf(go);
  return Seek(sum / static_cast<float>(list.size()));
}

// Rebuilds neighbours on every call from the birds closer than flockingDist, leaving out this
// bird, which OtherBirds also holds. With nobody in range both terms are zero.
Vector3 BirdAction::Flocking() {
  neighbours.clear();
  if (OtherBirds.empty()) return Vector3::zero();
  const Vector3 p = Position();
  for (const auto& other : OtherBirds) {
    const BirdAction* bird = other.Get();
    if (!bird || bird == this || !bird->gameObject()) continue;
    if (Vector3::Distance(p, bird->transform()->position()) < flockingDist) neighbours.emplace_back(bird->gameObject());
  }
  return Alignment(neighbours) + Cohesion(neighbours) * 2;
}

// Puts a bird more than 7 units from the world origin back there, and clears its velocity so that
// it does not carry on outwards.
void BirdAction::CheckResetPosition() {
  if (Position().magnitude() <= 7) return;
  transform()->set_position(Vector3::zero());
  if (engine::Rigidbody* rb = rigid.Get()) rb->set_velocity(Vector3::zero());
}

void BirdAction::Start() {
  rigid = GetComponent<engine::Rigidbody>();
  anim = GetComponent<engine::Animation>();
  OtherBirds.clear();
  // The list is taken once, inactive birds included; birds added under the parent later are not in
  // it.
  if (const engine::Transform* parent = transform()->parent())
    for (BirdAction* bird : parent->gameObject()->GetComponentsInChildren<BirdAction>(true)) OtherBirds.emplace_back(bird);
}

void BirdAction::Update() {
  engine::Rigidbody* rb = rigid.Get();
  const engine::GameObject* goal = target.Get();
  if (!goal || !isActive) {
    if (rb) rb->set_velocity(Vector3::zero());
    return;
  }
  if (!rb) return;
  const Vector3 x = PositionOf(goal);
  switch (flyType) {
    case FlyType::Seek: steeringForce = Seek(x); break;
    case FlyType::CustomSeek: steeringForce = CustomSeek(x); break;
    case FlyType::Arrive: steeringForce = Arrive(x); break;
    case FlyType::Flee: steeringForce = Flee(x); break;
    case FlyType::Wander: steeringForce = Wander(); break;
    case FlyType::Persuit:
      // Without the free bird the force of the last frame stays.
      if (const engine::GameObject* evader = engine::GameObject::Find("FreeBird")) steeringForce = Persuit(evader);
      break;
    case FlyType::Flocking: steeringForce = Flocking(); break;
    case FlyType::Flocking2: steeringForce = Flocking() + CustomSeek(x); break;
  }
  const Vector3 heading = rb->velocity().normalized();
  const float back = Vector3::Dot(steeringForce, heading);
  // The heading has unit length, so subtracting heading * back removes exactly the backward part.
  // With heading (1, 0, 0), a force of (-2, 0, 1) becomes (0, 0, 1): the bird turns instead of
  // braking.
  if (back < 0) steeringForce = steeringForce - heading * back;
  steeringForce.y = 0;
  rb->AddForce(steeringForce);
  engine::Transform* trans = transform();
  const Vector3 forward = trans->forward();
  // Moves the view a tenth of the way to the heading per frame, so the turning rate follows the
  // frame rate.
  trans->LookAt(trans->position() + (forward + (heading - forward) * 0.1f));
  if (rb->velocity().sqrMagnitude() > maxSpeed * maxSpeed) rb->set_velocity(rb->velocity().normalized() * maxSpeed);
}

// The bird list and anim are left out because Start fills them for the copy.
std::shared_ptr<engine::Component> BirdAction::Clone() const {
  auto copy = std::make_shared<BirdAction>();
  copy->rigid = rigid;
  copy->target = target;
  copy->flyType = flyType;
  copy->maxSpeed = maxSpeed;
  copy->maxTurnSpeed = maxTurnSpeed;
  copy->isActive = isActive;
  copy->flockingDist = flockingDist;
  copy->set_enabled(enabled());
  return copy;
}

// Covers the object references that Clone copies and Start may not replace in time; a reference
// newly added to Clone belongs here too.
void BirdAction::RemapReferences(const engine::ObjectRemap& map) {
  rigid = map.Remap(rigid);
  target = map.Remap(target);
}
