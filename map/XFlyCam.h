#pragma once
// A free camera that flies a loop of waypoints: each frame it turns towards the current one,
// flies forward, and takes the next once near enough. WaypointCam lists the waypoints: its
// object and every object below it, in hierarchy order, shared by all fly cameras.

#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class WaypointCam : public engine::MonoBehaviour {
 public:
  static inline std::vector<engine::Ref<engine::Transform>> waypoints;

  engine::Color WaypointsColor = engine::Color::white();
  bool draw = false;

 protected:
  void Awake() override;
  std::shared_ptr<engine::Component> Clone() const override;
};

class FlyCam : public engine::MonoBehaviour {
 public:
  int32_t currentWaypoint = 0;
  float rotateSpeed = 1;
  float moveSpeed = 10;
  float magnitudeMax = 10;

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
};
