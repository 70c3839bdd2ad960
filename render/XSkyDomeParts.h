#pragma once
// The parts of the procedural sky (XSkyDomeEnviron): plain records authored with the dome, each
// bound at initialisation to the dome's child of a fixed name with a mesh and a material. The
// sun and moon are planets placed from their angles; galaxy, stars, nearspace (the discs of sun
// and moon), atmosphere and clouds write their authored values into their shared materials,
// evaluated at the height of the sun or moon. Update and apply do nothing while a part is not
// active (its child gone or inactive, the dome off, or what its override needs missing).
//
// Heights: with sunY the y of the sun's direction, h = 1 - sunY runs from 0 (sun at the zenith)
// to 2 (at the nadir) and t = h / 2 from 0 to 1; gradients are read at h (so they clamp at 1),
// curves at t; hm and tm likewise for the moon.

#include <memory>
#include <string>

#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/Gradient.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/RenderTexture.h"
#include "engine/ShaderProperties.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"

class XSkyDomeEnviron;

class XSkyDomeUtility {
 public:
  // The point at angle theta from the zenith and azimuth pi on a sphere of radius max(0.5, rad).
  static engine::Vector3 SphericalToCartesian(float theta, float pi, float rad);
  // x wrapped into [0, 360) by the floored remainder.
  static float WrapDegrees(float x);
};

class XSkyDomeBasePart {
 public:
  virtual ~XSkyDomeBasePart() = default;

  engine::Ref<engine::Transform> partTrans;

  virtual void ToDestroy();
  // Drops the bindings to the dome and its child (a copied record binds anew).
  virtual void Unbind();
  virtual bool AwakeInit(XSkyDomeEnviron* dome, const std::string& tag);
  virtual bool IsActiveAndEnable();
  virtual bool UpdateSkyDomePart(float deltaTime);
  virtual bool ApplySkyDomePart();

  engine::Mesh* partMesh() const;
  engine::MeshRenderer* partRender() const { return _partRender.Get(); }
  engine::Material* partMaterial() const;
  const std::string& partTag() const { return _partTag; }

 protected:
  XSkyDomeEnviron* dome() const;
  // The cached property id of a name (-1 until first use).
  static int Id(int& cache, const char* name);

  engine::Ref<XSkyDomeEnviron> _skyDome;
  std::string _partTag;
  engine::Ref<engine::MeshFilter> _partMeshFilter;
  engine::Ref<engine::MeshRenderer> _partRender;
  std::shared_ptr<engine::MaterialPropertyBlock> _partMatBlock;  // nothing makes it
};

class XSkyDomePPlanet : public XSkyDomeBasePart {
 public:
  float planetAzimuth = 0;
  float planetAltitude = 0.7f;  // from the zenith, radians

  // From the dome's centre to the planet: the negated forward of its transform; (0, -1, 0)
  // without one.
  engine::Vector3 planetDir() const;
  engine::Vector3 planetPos() const;
  float planetTimeAboveHorizon() const { return 1 - planetDir().y; }
  float planetTimeFullCycle() const { return (1 - planetDir().y) * 0.5f; }
};

enum class NightRayleighMode { Off = 0, OppositeSun = 1, Moon = 2 };

class XSkyDomePAtmosphere : public XSkyDomeBasePart {
 public:
  int32_t atmosphereSamples = 4;
  float atmosphereExposure = 1.3f;
  float atmosphereExponentFade = 0.5f;
  float mieConst = 0.001f;
  engine::Gradient mieSunColor;
  engine::AnimationCurve mieSunScatter = engine::AnimationCurve::Constant(0, 1, 1);
  float mieSunAnisotropy = 0.85f;
  engine::Gradient mieMoonColor;
  engine::AnimationCurve mieMoonScatter = engine::AnimationCurve::Constant(0, 1, 1);
  float mieMoonAnisotropy = 0.85f;
  engine::AnimationCurve rayleighScatter = engine::AnimationCurve::Constant(0, 1, 1);
  float rayleighWavelengthR = 650, rayleighWavelengthG = 570, rayleighWavelengthB = 475;
  engine::AnimationCurve dayBrightness = engine::AnimationCurve::Constant(0, 1, 1);
  engine::Gradient dayColor;
  float nightBrightness = 0.15f;
  engine::Color nightColor{0, 0, 1, 1};
  NightRayleighMode nightRayleighMode = NightRayleighMode::Off;

  static engine::Vector3 PartialHenyeyGreenstein(float g, bool HQ);

  bool IsActiveAndEnable() override;
  bool ApplySkyDomePart() override;

 private:
  int mSunMieColor = -1, mSunMiePhase = -1, mSunMieScatter = -1, mMoonMieColor = -1, mMoonMiePhase = -1,
      mMoonMieScatter = -1, mDayColor = -1, mNightColor = -1, mExposure = -1, mExponentFade = -1, mSamples = -1,
      mKm4PI = -1, mKmESun = -1, mKr4PI = -1, mKrESun = -1, mInvWavelength = -1;
};

class XSkyDomePCloud : public XSkyDomeBasePart {
 public:
  float cloudScaleSizeY = 1;
  float cloudRotateSpeed = 0;  // degrees per second
  engine::Vector2 cloudTexScale{1, 1};
  engine::Vector2 cloudTexOffset{0, 0};
  engine::Gradient cloudColor;
  float cloudIntensity = 1, cloudCoverage = 0.5f, cloudDensity = 0.3f;

  float cloudAngleY() const { return _cloudAngleY; }

  bool UpdateSkyDomePart(float deltaTime) override;
  bool ApplySkyDomePart() override;

 private:
  float _cloudAngleY = 0;  // degrees
  int mColor = -1, mIntensity = -1, mCoverage = -1, mDensity = -1;
};

class XSkyDomePGalaxy : public XSkyDomeBasePart {
 public:
  engine::Color galaxyColor{0, 0, 0, 1};
  engine::AnimationCurve galaxyIntensity = engine::AnimationCurve::Constant(0, 1, 1);
  float galaxyExponentFade = 0.3f;

  bool ApplySkyDomePart() override;

 private:
  int mColor = -1, mIntensity = -1, mExponentFade = -1;
};

class XSkyDomePStars : public XSkyDomeBasePart {
 public:
  engine::Color starsColor{1, 1, 1, 1};
  engine::AnimationCurve starsIntensity = engine::AnimationCurve::Constant(0, 1, 1);
  float starsFlash = 1;
  float starsFlashSpeed = 0.7f;  // degrees per second

  float noiseAngleX() const { return starsNoiseAngleX; }

  bool UpdateSkyDomePart(float deltaTime) override;
  bool ApplySkyDomePart() override;

 private:
  float starsNoiseAngleX = 0;  // degrees
  int mNoiseMatrix = -1, mColor = -1, mIntensity = -1, mFlash = -1;
};

class XSkyDomePNearspace : public XSkyDomeBasePart {
 public:
  bool nearspaceSun = true;
  bool nearspaceMoon = false;
  engine::Gradient nearspaceSunColor;
  engine::AnimationCurve nearspaceSunSize = engine::AnimationCurve::Constant(0, 1, 0.1f);
  float nearspaceSunIntensity = 1;
  engine::Gradient nearspaceMoonColor;
  engine::AnimationCurve nearspaceMoonSize = engine::AnimationCurve::Constant(0, 1, 0.1f);
  float nearspaceMoonIntensity = 1;
  float nearspaceMoonExponentFade = 0.5f;
  std::shared_ptr<engine::RenderTexture> nearspaceMoonRT;

  // The moon's camera ("MoonCamera" under the moon): found or made once, renders on request.
  void CreateMoonCamera();
  engine::Camera* moonCameraObject() const { return moonCamera.Get(); }
  void Unbind() override;

  bool IsActiveAndEnable() override;
  bool UpdateSkyDomePart(float deltaTime) override;
  bool ApplySkyDomePart() override;

 private:
  engine::Ref<engine::Camera> moonCamera;
  int mSunSize = -1, mSunColor = -1, mSunIntensity = -1, mMoonColor = -1, mMoonIntensity = -1,
      mMoonExponentFade = -1, mMoonSize = -1, mMoonRT = -1, mMoonMatrix = -1;
};
