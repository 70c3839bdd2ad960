/*
 * Drives the sky parts from the component's life cycle. Enabling binds them, and only a complete
 * binding sets the flag that lets LateUpdate do the per-frame work; disabling clears it, so the
 * next enabling searches the children again. Pushing authored values into materials is a separate
 * call that the life cycle methods here do not make.
 */
#include "render/XSkyDomeEnviron.h"

#include <algorithm>
#include <cmath>

#include "engine/Shader.h"
#include "engine/Time.h"

// The horizon is at about 1.57 radians, so a sun slightly below it, at 1.6 for instance, still
// counts as day.
bool XSkyDomeEnviron::IsDomeInDay() const { return std::fabs(domeSun.planetAltitude) <= 1.7f; }

// Directions at right angles give 0.45; a dot of -0.55 or less already gives the full 1.
float XSkyDomeEnviron::moonPhasesIntensityMultiplier() const {
  return std::clamp(0.45f - engine::Vector3::Dot(domeSun.planetDir(), domeMoon.planetDir()), 0.0f, 1.0f);
}

bool XSkyDomeEnviron::AwakeInit() {
  if (_awakeInit) return true;
  const std::pair<XSkyDomeBasePart*, const char*> parts[] = {
      {&domeSun, "SkySun"},          {&domeMoon, "SkyMoon"},           {&domeGalaxy, "SkyGalaxy"},
      {&domeStars, "SkyStars"},      {&domeNearspace, "SkyNearspace"}, {&domeAtmosphere, "SkyAtmosphere"},
      {&domeCloud, "SkyCloud"},
  };
  // Stops at the first part that fails. Earlier parts stay bound, but the flag stays false, so the
  // next call binds from the start.
  for (const auto& [part, tag] : parts)
    if (!part->AwakeInit(this, tag)) return false;
  _awakeInit = true;
  return true;
}

void XSkyDomeEnviron::PlacePlanet(XSkyDomePPlanet& planet, engine::Vector3 up, const char* dirName) {
  if (engine::Transform* t = planet.partTrans.Get()) {
    t->set_localPosition(planet.planetPos());
    if (transform()) t->LookAt(transform()->position(), up);
  }
  // Read after LookAt, since planetDir comes from the rotation just set. An unbound planet
  // publishes straight down.
  const engine::Vector3 dir = planet.planetDir();
  engine::Shader::SetGlobalVector(dirName, {dir.x, dir.y, dir.z, 0});
}

void XSkyDomeEnviron::OnWorkUpdate(float deltaTime) {
  // Sun and moon are placed first because the nearspace update renders the moon with its current
  // transform.
  PlacePlanet(domeSun, engine::Vector3::forward(), "_SkyDome_SunWorldDir");
  PlacePlanet(domeMoon, engine::Vector3::down(), "_SkyDome_MoonWorldDir");
  domeGalaxy.UpdateSkyDomePart(deltaTime);
  domeStars.UpdateSkyDomePart(deltaTime);
  domeNearspace.UpdateSkyDomePart(deltaTime);
  domeAtmosphere.UpdateSkyDomePart(deltaTime);
  domeCloud.UpdateSkyDomePart(deltaTime);
}

void XSkyDomeEnviron::ApplySkyDomeEnviron() {
  domeGalaxy.ApplySkyDomePart();
  domeStars.ApplySkyDomePart();
  domeNearspace.ApplySkyDomePart();
  domeAtmosphere.ApplySkyDomePart();
  domeCloud.ApplySkyDomePart();
}

void XSkyDomeEnviron::ToDestroy() {
  domeMoon.ToDestroy();
  domeSun.ToDestroy();
  domeCloud.ToDestroy();
  domeAtmosphere.ToDestroy();
  domeNearspace.ToDestroy();
  domeStars.ToDestroy();
  domeGalaxy.ToDestroy();
}

void XSkyDomeEnviron::OnEnable() {
  if (!AwakeInit()) set_enabled(false);
}

void XSkyDomeEnviron::LateUpdate() {
  if (_awakeInit) OnWorkUpdate(engine::Time::deltaTime());
}

void XSkyDomeEnviron::OnDisable() { _awakeInit = false; }

void XSkyDomeEnviron::OnDestroy() { ToDestroy(); }

std::shared_ptr<engine::Component> XSkyDomeEnviron::Clone() const {
  auto c = std::make_shared<XSkyDomeEnviron>();
  c->domeRadius = domeRadius;
  // The parts' authored values; their bindings are made again when the copy starts.
  auto copy = [](auto& to, const auto& from) {
    // Plain assignment also copies the references to the source's children. Without Unbind the
    // copy would hold the original's objects until its own AwakeInit.
    to = from;
    to.Unbind();
  };
  copy(c->domeSun, domeSun);
  copy(c->domeMoon, domeMoon);
  copy(c->domeGalaxy, domeGalaxy);
  copy(c->domeStars, domeStars);
  copy(c->domeNearspace, domeNearspace);
  copy(c->domeAtmosphere, domeAtmosphere);
  copy(c->domeCloud, domeCloud);
  c->set_enabled(enabled());
  return c;
}
