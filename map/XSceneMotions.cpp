/*
 * Drives transforms from the clock each frame. The spin and the bob compute their pose directly
 * from the total game time, so frame rate does not make them drift. The test turner instead adds a
 * small step per frame, then derives a light direction from the resulting yaw and writes it to a
 * material found when it was enabled.
 */
#include "map/XSceneMotions.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Material.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void XSimpleRotation::Update() {
  // Yaw at 20 degrees per second reaches 180 at 9 seconds. The pitch speed is in radians per
  // second, so 0.1 takes about 63 seconds for one full nod.
  const float t = engine::Time::time();
  transform()->set_localEulerAngles({std::sin(pitchSpeed * t) * pitchAmount, rotateSpeed * t, 0});
}

void XMotionOscillator::Update() {
  if (!isInit) {
    isInit = true;
    startPosition = transform()->position();
  }
  const float t = engine::Time::time();
  // Offsets are measured from the stored start, not the current position. With amplitude 0.3 and
  // period 1, a time of 0.25 gives the full 0.3 along the direction.
  transform()->set_position(startPosition + direction * (amplitude * std::sin(t * 6.2831855f / period)));
}

engine::Vector2 TestLightDirRotate::LightDirForYaw(float a, float rangeX, float rangeZ) {
  auto l = [](float f, float k) { return f * engine::Mathf::Clamp01(k); };
  // The four quarters fade between zero and full range. With ranges 10 and 3, a yaw of 45 gives
  // (-5, -1.5), 180 gives (10, 3) and 270 gives zero.
  if (a > 0 && a <= 90) return {-l(rangeX, 1 - a / 90), -l(rangeZ, 1 - a / 90)};
  if (a > 90 && a <= 180) return {l(rangeX, (a - 90) / 90), l(rangeZ, (a - 90) / 90)};
  if (a > 180 && a <= 270) return {l(rangeX, 1 - (a - 180) / 90), l(rangeZ, 1 - (a - 180) / 90)};
  if (a > 270 && a <= 360) return {-l(rangeX, (a - 270) / 90), -l(rangeZ, (a - 270) / 90)};
  return {0, 0};
}

void TestLightDirRotate::OnEnable() {
  // OnDisable resets this flag, so renderers are collected again on each enable.
  if (awakeInit) return;
  awakeInit = true;
  transAngle = transform()->localEulerAngles();
  meshRenders = gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true);
  const engine::Material* mat = meshRenders.empty() ? nullptr : meshRenders[0]->sharedMaterial();
  if (mat && mat->HasProperty(kDirLightAngle)) {
    lightDirEnable = true;
    lightDirPos = mat->GetVector(kDirLightAngle);
  }
}

void TestLightDirRotate::Update() {
  engine::Transform* t = transform();
  transAngle = t->localEulerAngles();
  if (transRotateAuto) {
    // Scaling by frame time keeps the speed steady: 30 degrees per second over 0.02 seconds turns
    // 0.6 degrees.
    const float deg = transRotateSpeed * engine::Time::deltaTime() * (transRotateClockwise ? 1.0f : -1.0f);
    t->set_localRotation(engine::Quaternion::AngleAxis(deg, engine::Vector3::up()) * t->localRotation());
  }
  if (!lightRotateAuto || !lightDirEnable || meshRenders.empty()) return;
  // The yaw is read again after the turn, so the light matches this frame's pose. The y and w
  // parts keep their values.
  const engine::Vector2 xz = LightDirForYaw(t->localEulerAngles().y, lightDirRangeX, lightDirRangeZ);
  lightDirPos = {xz.x, lightDirPos.y, xz.y, lightDirPos.w};
  if (engine::Material* mat = meshRenders[0]->sharedMaterial()) mat->SetVector(kDirLightAngle, lightDirPos);
}

std::shared_ptr<engine::Component> XSimpleRotation::Clone() const {
  auto copy = std::make_shared<XSimpleRotation>();
  copy->rotateSpeed = rotateSpeed;
  copy->pitchSpeed = pitchSpeed;
  copy->pitchAmount = pitchAmount;
  return copy;
}

std::shared_ptr<engine::Component> XMotionOscillator::Clone() const {
  // The start position is left out, so the copy bobs around its own place.
  auto copy = std::make_shared<XMotionOscillator>();
  copy->amplitude = amplitude;
  copy->period = period;
  copy->direction = direction;
  return copy;
}

std::shared_ptr<engine::Component> TestLightDirRotate::Clone() const {
  auto copy = std::make_shared<TestLightDirRotate>();
  copy->transRotateAuto = transRotateAuto;
  copy->transRotateClockwise = transRotateClockwise;
  copy->transRotateSpeed = transRotateSpeed;
  copy->lightRotateAuto = lightRotateAuto;
  copy->lightDirRangeX = lightDirRangeX;
  copy->lightDirRangeZ = lightDirRangeZ;
  copy->lightDirPos = lightDirPos;
  return copy;
}
