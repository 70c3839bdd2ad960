/*
 * Flies cameras round a list of transforms. WaypointCam::Awake gathers the list into a static
 * vector, and each FlyCam reads it in Update, keeping only its own index. While the list is empty,
 * the fly cameras stand still.
 */
#include "map/XFlyCam.h"

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"

namespace {

// Depth first, parent before children: A with children B and C, where B has a child D, gives A, B,
// D, C.
void Collect(engine::Transform* t, std::vector<engine::Ref<engine::Transform>>& out) {
  out.emplace_back(t);
  for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), out);
}

}  // namespace

void WaypointCam::Awake() {
  // The vector is static, so a WaypointCam that awakes later replaces the list instead of adding
  // to it.
  waypoints.clear();
  Collect(transform(), waypoints);
}

void FlyCam::Update() {
  auto& list = WaypointCam::waypoints;
  if (list.empty()) return;
  // A script or scene may leave the index anywhere; it is brought back into the list.
  if (currentWaypoint < 0 || static_cast<size_t>(currentWaypoint) >= list.size()) currentWaypoint = 0;
  const engine::Transform* target = list[static_cast<size_t>(currentWaypoint)].Get();
  if (!target) return;
  engine::Transform* t = transform();
  const float dt = engine::Time::deltaTime();
  const engine::Vector3 w = target->position();
  // Taken before this frame's move, so arrival is judged from where the frame began.
  const float distance = t->InverseTransformPoint(w).magnitude();
  const engine::Vector3 to = w - t->position();
  // A zero vector has no direction to look along, so the rotation is kept when the camera stands
  // on the waypoint.
  if (to.sqrMagnitude() > 0)
    t->set_rotation(engine::Quaternion::Slerp(t->rotation(), engine::Quaternion::LookRotation(to), dt * rotateSpeed));
  t->Translate(engine::Vector3::forward() * (moveSpeed * dt));
  // The remainder closes the loop: with 4 waypoints, index 3 is followed by 0.
  if (distance < magnitudeMax) currentWaypoint = (currentWaypoint + 1) % static_cast<int32_t>(list.size());
}

std::shared_ptr<engine::Component> WaypointCam::Clone() const {
  auto copy = std::make_shared<WaypointCam>();
  copy->WaypointsColor = WaypointsColor;
  copy->draw = draw;
  return copy;
}

std::shared_ptr<engine::Component> FlyCam::Clone() const {
  auto copy = std::make_shared<FlyCam>();
  copy->currentWaypoint = currentWaypoint;
  copy->rotateSpeed = rotateSpeed;
  copy->moveSpeed = moveSpeed;
  copy->magnitudeMax = magnitudeMax;
  return copy;
}
