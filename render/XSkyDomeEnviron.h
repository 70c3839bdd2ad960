#pragma once
// XSkyDomeEnviron: the procedural sky. Enabling binds the seven parts to the dome's children
// ("SkySun", "SkyMoon", "SkyGalaxy", "SkyStars", "SkyNearspace", "SkyAtmosphere", "SkyCloud");
// a missing child switches the dome off. Each frame, after the other per-frame work, it places
// the sun and moon on the dome's sphere, publishes their directions to all shaders, turns the
// star noise and the clouds, and queues the nearspace mesh for every camera and the moon for its
// own camera, which renders at once into the moon's texture. ApplySkyDomeEnviron pushes the
// authored values into the part materials when invoked. Not visible to the scripts.

#include <memory>

#include "engine/MonoBehaviour.h"
#include "render/XSkyDomeParts.h"

class XSkyDomeEnviron : public engine::MonoBehaviour {
 public:
  float domeRadius = 100;
  XSkyDomePPlanet domeSun;
  XSkyDomePPlanet domeMoon;
  XSkyDomePGalaxy domeGalaxy;
  XSkyDomePStars domeStars;
  XSkyDomePNearspace domeNearspace;
  XSkyDomePAtmosphere domeAtmosphere;
  XSkyDomePCloud domeCloud;

  engine::Vector3 domeScale() const { return {domeRadius, domeRadius, domeRadius}; }
  // While the sun stands at most 1.7 radians from the zenith.
  bool IsDomeInDay() const;
  // 0.45 minus the dot of the sun's and moon's directions, clamped to 0..1: 0 with both in one
  // direction, 1 with them opposite.
  float moonPhasesIntensityMultiplier() const;

  bool AwakeInit();
  void OnWorkUpdate(float deltaTime);
  void ApplySkyDomeEnviron();
  void ToDestroy();
  bool awakeInited() const { return _awakeInit; }

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  void PlacePlanet(XSkyDomePPlanet& planet, engine::Vector3 up, const char* dirName);

  bool _awakeInit = false;
};
