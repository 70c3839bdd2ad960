/*
 * Flies an object from one object's position to another's in a set time along an arc, tilting it
 * on the way. Launch works out the starting speed and the pitch, and Update adds them up frame by
 * frame. SetBulletParam stores its inputs first because Launch reads them all.
 */
#include "map/XMapBullet.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

void SetPitch(engine::Transform* t, float pitch) {
  engine::Vector3 e = t->localEulerAngles();
  e.x = pitch;
  t->set_localEulerAngles(e);
}

}  // namespace

void XMapBullet::SetBulletParam(float inTime, float inG, float inFloatRaise, engine::GameObject* inStart,
                                engine::GameObject* inEnd, std::string inRotationRoot) {
  time = inTime;
  g = inG;
  floatRaise = inFloatRaise;
  start = engine::Ref<engine::GameObject>(inStart);
  end = engine::Ref<engine::GameObject>(inEnd);
  rotationRoot = std::move(inRotationRoot);
  Launch();
}

void XMapBullet::Launch() {
  dTime = 0;
  speed = gravity = engine::Vector3::zero();
  angle = angleSpeed = 0;
  mFlying = mPitching = false;
  engine::Transform* self = transform();
  engine::Transform* rot = rotationRoot.empty() ? self : self->Find(rotationRoot);
  rotationTrans = engine::Ref<engine::Transform>(rot);

  engine::GameObject* s = start.Get();
  engine::GameObject* e = end.Get();
  // The reset above has already cleared mFlying, so without both ends the object stays where it
  // is.
  if (!s || !e) return;
  const engine::Vector3 S = s->transform()->position(), E = e->transform()->position();
  const float T = time;
  // Written this way round so that NaN also counts as no time, and the object goes straight to the
  // end.
  if (!(T > 0)) {
    self->set_position(E);
    return;
  }
  self->set_position(S);
  const engine::Vector3 d = E - S;
  // The upward part cancels the later fall: for d = (0, 0, 10), T = 2 and g = -10 it is (0, 10,
  // 5), rising 20 and falling 20 over the flight.
  speed = {d.x / T, d.y / T + T * (g * -0.5f), d.z / T};
  mFlying = std::isfinite(speed.x) && std::isfinite(speed.y) && std::isfinite(speed.z);
  if (!mFlying) {
    speed = engine::Vector3::zero();
    return;
  }
  // With those numbers the angle is atan(10 / 5), about 63.4 degrees. A z distance of 0 gives 90
  // or -90, or NaN when g is 0 too, which the check below turns into no tilt.
  angle = std::atan(g * T * -0.5f / (std::fabs(E.z - S.z) / T)) * kRadToDeg;
  mPitching = rot && std::isfinite(angle) && floatRaise > 0;
  if (!mPitching) {
    angle = 0;
    return;
  }
  // floatRaise is the share of the flight after which the pitch reaches 0: at 0.5 it goes from
  // -63.4 through 0 after 1 s to 63.4 after 2 s.
  angleSpeed = angle / (T * floatRaise);
  SetPitch(rot, -angle);
}

void XMapBullet::Update() {
  if (!mFlying) return;
  const float dt = engine::Time::deltaTime();
  dTime += dt;
  gravity.y = dTime * g;
  engine::Transform* self = transform();
  self->Translate(speed * dt, engine::Space::Self);
  self->Translate(gravity * dt, engine::Space::Self);
  if (engine::Transform* rot = mPitching ? rotationTrans.Get() : nullptr)
    SetPitch(rot, angleSpeed * dTime - angle);
}

std::shared_ptr<engine::Component> XMapBullet::Clone() const {
  auto c = std::make_shared<XMapBullet>();
  c->time = time;
  c->start = start;
  c->end = end;
  c->g = g;
  c->set_enabled(enabled());
  return c;
}
