/*
 * Implements the sky parts: each binds to a named child of the dome, moves or turns it per frame,
 * and writes authored values to its material on request. Updates and applies begin with the base
 * activity check, and code after it uses the dome and part transform without testing them again.
 * Many values are curves sampled by the height of the sun or moon, which is read from the planet's
 * rotation, so applying depends on the planets having been placed. The nearspace part also renders
 * the moon into a texture that its own material samples.
 */
#include "render/XSkyDomeParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Graphics.h"
#include "engine/GameObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Time.h"
#include "foundation/XUtility.h"
#include "render/XShaderUtility.h"
#include "render/XSkyDomeEnviron.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

engine::Vector4 Vec4(engine::Vector3 v, float w = 0) { return {v.x, v.y, v.z, w}; }

// h and t of the sun or moon (see the header).
float HeightOf(const XSkyDomePPlanet& planet) { return 1 - planet.planetDir().y; }

}  // namespace

// ---- utility ----

engine::Vector3 XSkyDomeUtility::SphericalToCartesian(float theta, float pi, float rad) {
  // The radius is at least 0.5, so a missing or zero-sized dome still yields a usable position.
  // Theta is measured from straight up and pi turns around the vertical axis from +z: theta 0
  // gives (0, r, 0), and theta of a quarter turn with pi 0 gives (0, 0, r).
  const float r = std::max(0.5f, rad);
  return {r * std::sin(theta) * std::sin(pi), r * std::cos(theta), r * std::sin(theta) * std::cos(pi)};
}

// Brings an angle into 0 up to but excluding 360: 370 becomes 10 and -30 becomes 330. A NaN or
// infinite input restarts at 0, so it cannot stay in an angle that is accumulated frame by frame.
float XSkyDomeUtility::WrapDegrees(float x) {
  if (!std::isfinite(x)) return 0;
  float r = x - 360.0f * std::floor(x / 360.0f);
  // A tiny negative x floors to -1 and rounds r up to 360 itself.
  return r >= 360.0f || r < 0.0f ? 0.0f : r;
}

// ---- base part ----

void XSkyDomeBasePart::ToDestroy() {
  // Only the property block is released; the bound references stay, unlike in Unbind.
  if (_partMatBlock) _partMatBlock->Clear();
  _partMatBlock.reset();
}

void XSkyDomeBasePart::Unbind() {
  _skyDome.Reset();
  partTrans.Reset();
  _partMeshFilter.Reset();
  _partRender.Reset();
  _partMatBlock.reset();
}

bool XSkyDomeBasePart::AwakeInit(XSkyDomeEnviron* dome, const std::string& tag) {
  _skyDome = engine::Ref<XSkyDomeEnviron>(dome);
  _partTag = tag;
  // Old references are dropped before the search, so a failed binding leaves no link to a previous
  // child.
  partTrans.Reset();
  _partMeshFilter.Reset();
  _partRender.Reset();
  engine::Transform* domeTrans = dome ? dome->transform() : nullptr;
  if (!domeTrans) return false;
  engine::Transform* found = nullptr;
  // Only direct children are searched, and the first one with the name wins.
  for (int i = 0; i < domeTrans->childCount() && !found; ++i) {
    engine::Transform* child = domeTrans->GetChild(i);
    if (child && engine::IsAlive(child->gameObject()) && child->gameObject()->name() == tag) found = child;
  }
  if (!found) return false;
  partTrans = engine::Ref<engine::Transform>(found);
  // Neither component is required for success. Without one, partMesh or partMaterial returns null
  // and callers have to cope.
  _partMeshFilter = engine::Ref<engine::MeshFilter>(found->gameObject()->GetComponent<engine::MeshFilter>());
  _partRender = engine::Ref<engine::MeshRenderer>(found->gameObject()->GetComponent<engine::MeshRenderer>());
  return true;
}

// Needs both ends: the part's object active in the hierarchy and the dome component enabled. This
// is what lets callers use partTrans and dome() unchecked afterwards.
bool XSkyDomeBasePart::IsActiveAndEnable() {
  engine::Transform* t = partTrans.Get();
  XSkyDomeEnviron* d = _skyDome.Get();
  return t && t->gameObject()->activeInHierarchy() && d && d->isActiveAndEnabled();
}

bool XSkyDomeBasePart::UpdateSkyDomePart(float) { return IsActiveAndEnable(); }
bool XSkyDomeBasePart::ApplySkyDomePart() { return IsActiveAndEnable(); }

engine::Mesh* XSkyDomeBasePart::partMesh() const {
  engine::MeshFilter* f = _partMeshFilter.Get();
  return f ? f->sharedMesh() : nullptr;
}

engine::Material* XSkyDomeBasePart::partMaterial() const {
  engine::MeshRenderer* r = _partRender.Get();
  return r ? r->sharedMaterial() : nullptr;
}

XSkyDomeEnviron* XSkyDomeBasePart::dome() const { return _skyDome.Get(); }

int XSkyDomeBasePart::Id(int& cache, const char* name) { return XShaderUtility::GetShaderPropId(cache, name); }

// ---- planet ----

engine::Vector3 XSkyDomePPlanet::planetDir() const {
  // PlacePlanet turns the planet to face the dome, so its forward points inwards and the negative
  // points from the dome out to the planet. The unbound fallback, straight down, makes HeightOf
  // return 2, the same as a planet at the lowest point.
  engine::Transform* t = partTrans.Get();
  return t ? -t->forward() : engine::Vector3(0, -1, 0);
}

engine::Vector3 XSkyDomePPlanet::planetPos() const {
  const XSkyDomeEnviron* d = dome();
  return XSkyDomeUtility::SphericalToCartesian(planetAltitude, planetAzimuth, d ? d->domeRadius : 0.0f);
}

// ---- atmosphere ----

engine::Vector3 XSkyDomePAtmosphere::PartialHenyeyGreenstein(float g, bool HQ) {
  // Precomputes the terms of the phase function that depend only on g. For g = 0.5 the result is
  // (0.333, 1.25, 1) with HQ and (0.75, 1.25, 1) without; HQ changes only the first term.
  const float g2 = g * g;
  return {HQ ? (1 - g2) / (2 + g2) : 1 - g2, 1 + g2, 2 * g};
}

bool XSkyDomePAtmosphere::IsActiveAndEnable() { return XSkyDomeBasePart::IsActiveAndEnable() && partRender(); }

bool XSkyDomePAtmosphere::ApplySkyDomePart() {
  if (!XSkyDomeBasePart::ApplySkyDomePart()) return false;
  XSkyDomeEnviron* d = dome();
  partTrans->set_localScale(d->domeScale());
  engine::Material* m = partMaterial();
  // Still true without a material, since the scale has been applied.
  if (!m) return true;
  // h runs from 0 overhead through 1 at the horizon to 2 straight below; t is the same height on a
  // 0 to 1 scale. Curves here are authored for one or the other, so the two must not be swapped.
  const float h = HeightOf(d->domeSun), t = h * 0.5f;
  const float hm = HeightOf(d->domeMoon), tm = hm * 0.5f;
  const float phases = d->moonPhasesIntensityMultiplier();

  m->SetColor(Id(mSunMieColor, "_Atmosphere_SunMieColor"), mieSunColor.Evaluate(h));
  m->SetVector(Id(mSunMiePhase, "_Atmosphere_SunMiePhase"), Vec4(PartialHenyeyGreenstein(mieSunAnisotropy, true)));
  m->SetFloat(Id(mSunMieScatter, "_Atmosphere_SunMieScatter"), mieSunScatter.Evaluate(t));
  m->SetColor(Id(mMoonMieColor, "_Atmosphere_MoonMieColor"), mieMoonColor.Evaluate(hm));
  m->SetVector(Id(mMoonMiePhase, "_Atmosphere_MoonMiePhase"), Vec4(PartialHenyeyGreenstein(mieMoonAnisotropy, false)));
  // The phase factor moves the point at which the curve is sampled and does not scale its result:
  // at factor 0 the curve is read at 0 whatever the moon's height.
  m->SetFloat(Id(mMoonMieScatter, "_Atmosphere_MoonMieScatter"), mieMoonScatter.Evaluate(tm * phases));
  m->SetColor(Id(mDayColor, "_Atmosphere_DayColor"), dayColor.Evaluate(h));

  const engine::Color night = nightColor * nightBrightness;
  // The two active modes share one keyword and are told apart by the integer. Moon mode also dims
  // the night colour by the phase factor, so it turns black when sun and moon lie in one
  // direction.
  switch (nightRayleighMode) {
    case NightRayleighMode::OppositeSun:
      m->EnableKeyword("ATMOSPHERE_NIGHT_RAYLEIGH");
      m->SetInt("_Atmosphere_NightRayleighMode", 0);
      m->SetColor(Id(mNightColor, "_Atmosphere_NightColor"), night);
      break;
    case NightRayleighMode::Moon:
      m->EnableKeyword("ATMOSPHERE_NIGHT_RAYLEIGH");
      m->SetInt("_Atmosphere_NightRayleighMode", 1);
      m->SetColor(Id(mNightColor, "_Atmosphere_NightColor"), night * phases);
      break;
    default:
      m->DisableKeyword("ATMOSPHERE_NIGHT_RAYLEIGH");
      m->SetColor(Id(mNightColor, "_Atmosphere_NightColor"), night);
      break;
  }

  m->SetFloat(Id(mExposure, "_Atmosphere_Exposure"), atmosphereExposure);
  m->SetFloat(Id(mExponentFade, "_Atmosphere_ExponentFade"), atmosphereExponentFade);
  m->SetFloat(Id(mSamples, "_Atmosphere_kSamples"), static_cast<float>(atmosphereSamples));

  // Day brightness scales the two sun terms only; the 4 pi terms below are left without it.
  const float b = dayBrightness.Evaluate(t);
  m->SetFloat(Id(mKm4PI, "_Atmosphere_kKm4PI"), mieConst * 4 * kPi);
  m->SetFloat(Id(mKmESun, "_Atmosphere_kKmESun"), b * mieConst);
  // A curve value of 1 gives kr = 0.005, and so about 0.0628 for the 4 pi term.
  const float kr = rayleighScatter.Evaluate(t) * 0.0025f * 2;
  m->SetFloat(Id(mKr4PI, "_Atmosphere_kKr4PI"), kr * 4 * kPi);
  m->SetFloat(Id(mKrESun, "_Atmosphere_kKrESun"), b * kr);

  // Scattering grows with the inverse fourth power of wavelength, taken here in micrometres: 650
  // nm gives about 5.6 and 475 nm about 19.6. The wavelength must not be 0, which would give
  // infinity.
  auto inv4 = [](float nm) { return 1.0f / std::pow(nm * 0.001f, 4.0f); };
  m->SetVector(Id(mInvWavelength, "_Atmosphere_InvWavelength"),
               {inv4(rayleighWavelengthR), inv4(rayleighWavelengthG), inv4(rayleighWavelengthB), 0});
  return true;
}

// ---- cloud ----

bool XSkyDomePCloud::UpdateSkyDomePart(float deltaTime) {
  if (!XSkyDomeBasePart::UpdateSkyDomePart(deltaTime)) return false;
  const float r = dome()->domeRadius;
  engine::Transform* t = partTrans.Get();
  // Set on each update, so a changed dome radius or height factor shows without an apply call.
  t->set_localScale({r, r * cloudScaleSizeY, r});
  // At speed 0 the rotation is left alone, which keeps an angle set in the scene.
  if (cloudRotateSpeed != 0) {
    // The angle is accumulated in the part and not read back from the transform, so the first turn
    // starts from the stored value. Wrapping keeps it small enough to stay precise over long runs;
    // x and z are kept as found.
    _cloudAngleY = XSkyDomeUtility::WrapDegrees(_cloudAngleY + cloudRotateSpeed * engine::Time::deltaTime());
    const engine::Vector3 e = t->localEulerAngles();
    t->set_localEulerAngles({e.x, _cloudAngleY, e.z});
  }
  return true;
}

bool XSkyDomePCloud::ApplySkyDomePart() {
  if (!XSkyDomeBasePart::ApplySkyDomePart()) return false;
  engine::Material* m = partMaterial();
  if (!m) return true;
  // Sampled on the 0 to 1 height scale, so 0.5 is a sun on the horizon. The atmosphere's colours
  // use the 0 to 2 scale instead.
  const float t = HeightOf(dome()->domeSun) * 0.5f;
  m->SetColor(Id(mColor, "_CloudColor"), cloudColor.Evaluate(t));
  m->SetTextureScale("_CloudTex", cloudTexScale);
  m->SetTextureOffset("_CloudTex", cloudTexOffset);
  m->SetFloat(Id(mIntensity, "_CloudIntensity"), cloudIntensity);
  m->SetFloat(Id(mCoverage, "_CloudCoverage"), cloudCoverage);
  m->SetFloat(Id(mDensity, "_CloudDensity"), cloudDensity);
  return true;
}

// ---- galaxy ----

bool XSkyDomePGalaxy::ApplySkyDomePart() {
  if (!XSkyDomeBasePart::ApplySkyDomePart()) return false;
  partTrans->set_localScale(dome()->domeScale());
  engine::Material* m = partMaterial();
  if (!m) return true;
  m->SetColor(Id(mColor, "_GalaxyColor"), galaxyColor);
  // Driven by the sun's height, not the galaxy's own rotation, so the curve decides how the galaxy
  // fades between day and night.
  m->SetFloat(Id(mIntensity, "_GalaxyIntensity"), galaxyIntensity.Evaluate(HeightOf(dome()->domeSun) * 0.5f));
  m->SetFloat(Id(mExponentFade, "_GalaxyExponentFade"), galaxyExponentFade);
  return true;
}

// ---- stars ----

bool XSkyDomePStars::UpdateSkyDomePart(float deltaTime) {
  if (!XSkyDomeBasePart::UpdateSkyDomePart(deltaTime)) return false;
  // Advances before the material test, so the angle keeps running while no material is present.
  // Only the noise matrix turns; the part's transform is not rotated.
  starsNoiseAngleX = XSkyDomeUtility::WrapDegrees(starsNoiseAngleX + starsFlashSpeed * deltaTime);
  if (engine::Material* m = partMaterial())
    m->SetMatrix(Id(mNoiseMatrix, "_StarsNoiseMatrix"),
                 engine::Matrix4x4::TRS(engine::Vector3::zero(), engine::Quaternion::Euler(starsNoiseAngleX, 0, 0),
                                        engine::Vector3::one()));
  return true;
}

bool XSkyDomePStars::ApplySkyDomePart() {
  if (!XSkyDomeBasePart::ApplySkyDomePart()) return false;
  partTrans->set_localScale(dome()->domeScale());
  engine::Material* m = partMaterial();
  if (!m) return true;
  m->SetColor(Id(mColor, "_StarsColor"), starsColor);
  // Like the galaxy, the stars fade by the sun's height: 0 is overhead, 1 straight below.
  m->SetFloat(Id(mIntensity, "_StarsIntensity"), starsIntensity.Evaluate(HeightOf(dome()->domeSun) * 0.5f));
  m->SetFloat(Id(mFlash, "_StarsFlash"), starsFlash);
  return true;
}

// ---- nearspace ----

bool XSkyDomePNearspace::IsActiveAndEnable() {
  // Drawing needs a mesh and a material, so both are part of being active here.
  return XSkyDomeBasePart::IsActiveAndEnable() && partMesh() && partMaterial();
}

void XSkyDomePNearspace::Unbind() {
  XSkyDomeBasePart::Unbind();
  // The camera belongs to the bound moon. Forgetting it makes a copied part look for one under its
  // own moon.
  moonCamera.Reset();
}

void XSkyDomePNearspace::CreateMoonCamera() {
  // A camera that is still referenced is reused, so calling this every frame is cheap.
  if (moonCamera) return;
  XSkyDomeEnviron* d = dome();
  engine::Transform* moonTrans = d ? d->domeMoon.partTrans.Get() : nullptr;
  if (!moonTrans) return;
  engine::Transform* camTrans = nullptr;
  // An existing child of that name is taken first, so binding again does not add a second one.
  for (int i = 0; i < moonTrans->childCount() && !camTrans; ++i) {
    engine::Transform* child = moonTrans->GetChild(i);
    if (child && child->gameObject()->name() == "MoonCamera") camTrans = child;
  }
  if (!camTrans) {
    camTrans = XUtility::NewGameObjectTrans("MoonCamera", moonTrans);
    if (!camTrans) return;
    // The moon's forward points at the dome's centre, so local +z is the viewer's side. From there
    // the half turn makes the camera look back at the face seen from the dome.
    camTrans->set_localPosition({0, 0, 2});
    camTrans->set_localEulerAngles({0, 180, 0});
  }
  engine::Camera* cam = camTrans->gameObject()->GetComponent<engine::Camera>();
  // Only a newly added camera is configured; one already on the child keeps its own settings.
  if (!cam) {
    cam = camTrans->gameObject()->AddComponent<engine::Camera>();
    cam->set_enabled(false);  // renders on request only
    cam->set_clearFlags(engine::CameraClearFlags::SolidColor);
    // Zero alpha leaves the texture transparent wherever the moon is not drawn.
    cam->set_backgroundColor({0, 0, 0, 0});
    // Limits the camera to the moon's layer, the same layer the update passes to DrawMesh. The two
    // must agree or the moon would not appear.
    cam->set_cullingMask(1 << moonTrans->gameObject()->layer());
    cam->set_orthographic(true);
    cam->set_orthographicSize(1.2f);
    // An orthographic view permits a negative near plane, so the range covers 5 units on both
    // sides of the camera.
    cam->set_nearClipPlane(-5);
    cam->set_farClipPlane(5);
    cam->set_targetTexture(nearspaceMoonRT);
    cam->set_allowHDR(false);
    cam->set_allowMSAA(false);
    cam->set_allowDynamicResolution(false);
  }
  moonCamera = engine::Ref<engine::Camera>(cam);
}

bool XSkyDomePNearspace::UpdateSkyDomePart(float deltaTime) {
  if (!XSkyDomeBasePart::UpdateSkyDomePart(deltaTime)) return false;
  XSkyDomeEnviron* d = dome();
  XSkyDomePPlanet& moon = d->domeMoon;
  // When one of these is missing the moon pass is skipped, but the nearspace mesh below is still
  // drawn.
  if (nearspaceMoon && moon.partMesh() && moon.partMaterial() && nearspaceMoonRT) {
    CreateMoonCamera();
    engine::Transform* moonTrans = moon.partTrans.Get();
    if (engine::Camera* cam = moonCamera.Get(); cam && moonTrans) {
      // Must be queued before Render, which draws immediately. Naming the camera keeps this draw
      // out of the other views.
      engine::Graphics::DrawMesh(moon.partMesh(), moonTrans->localToWorldMatrix(), moon.partMaterial(),
                                 moonTrans->gameObject()->layer(), cam);
      cam->Render();
    }
    if (!dome() || !partTrans) return true;  // the render's hooks took the dome or this part away
  }
  // Fetched after the moon render, because that call can destroy objects and leave an earlier
  // pointer dangling.
  engine::Transform* t = partTrans.Get();
  engine::Graphics::DrawMesh(partMesh(), t->localToWorldMatrix(), partMaterial(), t->gameObject()->layer());
  return true;
}

bool XSkyDomePNearspace::ApplySkyDomePart() {
  if (!XSkyDomeBasePart::ApplySkyDomePart()) return false;
  XSkyDomeEnviron* d = dome();
  partTrans->set_localScale(d->domeScale());
  engine::Material* m = partMaterial();
  // Sun values follow the sun's height and moon values the moon's own, both on the 0 to 2 scale.
  const float h = HeightOf(d->domeSun), hm = HeightOf(d->domeMoon);
  if (nearspaceSun) {
    m->SetFloat(Id(mSunSize, "_SunSize"), nearspaceSunSize.Evaluate(h));
    m->SetColor(Id(mSunColor, "_SunColor"), nearspaceSunColor.Evaluate(h));
    m->SetFloat(Id(mSunIntensity, "_SunIntensity"), nearspaceSunIntensity);
    m->EnableKeyword("NEARSPACE_SUN");
  } else {
    m->DisableKeyword("NEARSPACE_SUN");
  }
  // Switching the keyword off is enough; the moon properties keep their last values until the moon
  // is enabled again.
  if (!nearspaceMoon) {
    m->DisableKeyword("NEARSPACE_MOON");
    return true;
  }
  // Colour, intensity and fade go to the moon's own material, which is used when rendering into
  // the texture. Size, texture and matrix go to the nearspace material that shows the result.
  if (engine::Material* moonMat = d->domeMoon.partMaterial()) {
    moonMat->SetColor(Id(mMoonColor, "_MoonColor"), nearspaceMoonColor.Evaluate(hm));
    moonMat->SetFloat(Id(mMoonIntensity, "_MoonIntensity"), nearspaceMoonIntensity);
    moonMat->SetFloat(Id(mMoonExponentFade, "_MoonExponentFade"), nearspaceMoonExponentFade);
  }
  m->SetFloat(Id(mMoonSize, "_MoonSize"), nearspaceMoonSize.Evaluate(hm));
  m->SetTexture(Id(mMoonRT, "_MoonRT"), nearspaceMoonRT);
  // Takes world space into the moon's local space. It is a snapshot, so a moon that moves later
  // needs another apply; without a moon transform the previous matrix stays.
  if (engine::Transform* moonTrans = d->domeMoon.partTrans.Get())
    m->SetMatrix(Id(mMoonMatrix, "_MoonMatrix"), moonTrans->worldToLocalMatrix());
  m->EnableKeyword("NEARSPACE_MOON");
  return true;
}
