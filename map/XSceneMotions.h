#pragma once
// Scene objects that move on their own each frame: a spin with a nod, a bob along a direction,
// and a test turner that feeds a matching light direction to its material. Time is the game's
// time since it started.

#include <memory>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/Vector.h"

class XSimpleRotation : public engine::MonoBehaviour {
 public:
  float rotateSpeed = 20;  // degrees of yaw per second
  float pitchSpeed = 0.1f;
  float pitchAmount = 60;  // degrees

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
};

class XMotionOscillator : public engine::MonoBehaviour {
 public:
  float amplitude = 0.3f;
  float period = 1;  // seconds
  engine::Vector3 direction = engine::Vector3::up();
  engine::Vector3 startPosition;  // taken on the first frame
  bool isInit = false;

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
};

class TestLightDirRotate : public engine::MonoBehaviour {
 public:
  static inline const char* kDirLightAngle = "_DirLightAngle";

  bool transRotateAuto = false;
  bool transRotateClockwise = false;
  float transRotateSpeed = 1;  // degrees per second
  bool lightRotateAuto = false;
  float lightDirRangeX = 10;
  float lightDirRangeZ = 3;
  engine::Vector3 transAngle;
  bool lightDirEnable = false;
  engine::Vector4 lightDirPos{1, 1, 1, 1};
  bool awakeInit = false;
  std::vector<engine::MeshRenderer*> meshRenders;

  // The light direction's x and z for a local yaw in degrees.
  static engine::Vector2 LightDirForYaw(float yaw, float rangeX, float rangeZ);

 protected:
  void OnEnable() override;
  void OnDisable() override { awakeInit = false; }
  void Update() override;
  // The settings; the copy collects its own renderers when enabled.
  std::shared_ptr<engine::Component> Clone() const override;
};
