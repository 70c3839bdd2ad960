// The sky dome: planet placement, the per-frame turning of stars and clouds, the moon's own
// render and the nearspace draw, and the values written into the part materials at the heights
// of the sun and moon.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/RenderLog.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "render/XSkyDomeEnviron.h"

namespace {

using engine::GameObject;
using engine::Vector3;
constexpr float kPi = std::numbers::pi_v<float>;

// These names are reused with a suffix or prefix: SkyMoon also gives the mesh SkyMoonMesh and the
// material QV/SkyMoon. The draw test compares against the mesh names, so a rename has to be made
// there too.
const char* const kParts[] = {"SkySun", "SkyMoon", "SkyGalaxy", "SkyStars", "SkyNearspace", "SkyAtmosphere", "SkyCloud"};

// The dome with its seven parts, each with a mesh and a material named after it, and a main
// camera; the dome component is added (and starts) by Start().
struct SkyScene {
  // Parents the parts before the component exists, because the dome looks for them while it is
  // being added and switches itself off if one is missing.
  SkyScene() {
    domeObj = GameObject::Create("Sky");
    for (const char* name : kParts) {
      GameObject* part = GameObject::Create(name);
      part->transform()->SetParent(domeObj->transform(), false);
      auto mesh = std::make_shared<engine::Mesh>();
      mesh->set_name(std::string(name) + "Mesh");
      part->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
      auto mat = engine::Material::Create(std::string("QV/") + name);
      part->AddComponent<engine::MeshRenderer>()->set_sharedMaterials({mat});
    }
    moonRT = std::make_shared<engine::RenderTexture>(8, 8, 0, engine::RenderTextureFormat::ARGB32);
    moonRT->set_name("MoonRT");
    GameObject::Create("Main")->AddComponent<engine::Camera>();
  }
  XSkyDomeEnviron* Start() {
    dome = domeObj->AddComponent<XSkyDomeEnviron>();
    return dome;
  }
  // Works only while the named part is a child of the dome; a test that detaches a part has to
  // keep its own pointer.
  GameObject* Part(const char* name) const { return domeObj->transform()->Find(name)->gameObject(); }
  engine::Material* MaterialOf(const char* name) const {
    return Part(name)->GetComponent<engine::MeshRenderer>()->sharedMaterial();
  }

  engine::World world;
  GameObject* domeObj = nullptr;
  XSkyDomeEnviron* dome = nullptr;
  std::shared_ptr<engine::RenderTexture> moonRT;
};

// The scene is separate from the fixture so that the moon test can build a fresh one for each of
// its cases.
struct Sky : ::testing::Test, SkyScene {};

bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }

TEST_F(Sky, PlanetsStandOnTheDomesSphereAndLookAtItsCentre) {
  struct Case {
    float radius, altitude, azimuth;
    Vector3 expected;
  };
  // Altitude is measured down from the zenith, and azimuth turns from +z towards +x: altitude 0 is
  // straight up, π/2 is on the horizon. Radii below 0.5, negative ones included, are raised to
  // 0.5.
  for (Case c : {Case{100, 0, 0, {0, 100, 0}}, Case{100, kPi / 2, 0, {0, 0, 100}}, Case{100, kPi / 2, kPi / 2, {100, 0, 0}},
                 Case{0.2f, 0, 0, {0, 0.5f, 0}}, Case{-3, kPi / 2, 0, {0, 0, 0.5f}}}) {
    EXPECT_TRUE(Near(XSkyDomeUtility::SphericalToCartesian(c.altitude, c.azimuth, c.radius), c.expected)) << c.radius;
  }
  Start();
  ASSERT_TRUE(dome->awakeInited());
  dome->domeRadius = 0.2f;
  dome->domeSun.planetAltitude = kPi / 4;  // half way down towards +z
  dome->domeMoon.planetAltitude = kPi / 2;
  dome->domeMoon.planetAzimuth = kPi / 2;  // on the horizon towards +x
  world.Step(0.02);
  // The radius of 0.2 set above counts as 0.5, and at 45 degrees it splits evenly into y and z,
  // about 0.354 each.
  const float s = 0.5f * std::sqrt(0.5f);
  engine::Transform* sunT = Part("SkySun")->transform();
  engine::Transform* moonT = Part("SkyMoon")->transform();
  EXPECT_TRUE(Near(sunT->localPosition(), {0, s, s}));
  EXPECT_TRUE(Near(dome->domeSun.planetDir(), Vector3(0, 1, 1).normalized()));
  EXPECT_TRUE(Near(dome->domeMoon.planetDir(), {1, 0, 0}));
  // The sun's up leans to world +z, the moon's to world down.
  EXPECT_NEAR(Vector3::Dot(sunT->up(), sunT->forward()), 0, 1e-5f);
  // The sun looks along (0, -1, -1). Taking the part of +z along that direction out of +z leaves
  // (0, -0.5, 0.5), which normalises to the expected up.
  EXPECT_TRUE(Near(sunT->up(), Vector3(0, -1, 1).normalized()));
  EXPECT_TRUE(Near(moonT->up(), {0, -1, 0}));
  const engine::Vector4 sun = engine::Shader::GetGlobalVector("_SkyDome_SunWorldDir");
  EXPECT_TRUE(Near({sun.x, sun.y, sun.z}, Vector3(0, 1, 1).normalized()));
  EXPECT_EQ(sun.w, 0.0f);
}

TEST_F(Sky, MoonPhaseMultiplierRunsFromZeroTogetherToOneOpposite) {
  Start();
  struct Case {
    float sunAltitude, moonAltitude, expected;
  };
  // Sun and moon a quarter turn apart give 0.45, not 0.5, so the multiplier is not simply
  // proportional to the angle between them.
  for (Case c : {Case{0.3f, 0.3f, 0}, Case{0, kPi, 1}, Case{kPi / 2, 0, 0.45f}}) {
    dome->domeSun.planetAltitude = c.sunAltitude;
    dome->domeMoon.planetAltitude = c.moonAltitude;
    world.Step(0.02);
    EXPECT_NEAR(dome->moonPhasesIntensityMultiplier(), c.expected, 1e-4f) << c.sunAltitude << " " << c.moonAltitude;
  }
  // Both angles lie beyond the horizon at π/2, about 1.571, so day outlasts the sun's setting: 1.7
  // is still day and 1.71 is night. No Step comes between the checks, so the answer follows the
  // altitude directly.
  dome->domeSun.planetAltitude = -1.7f;
  EXPECT_TRUE(dome->IsDomeInDay());
  dome->domeSun.planetAltitude = 1.71f;
  EXPECT_FALSE(dome->IsDomeInDay());
}

TEST_F(Sky, TheZenithReadsGradientsAndCurvesAtZeroTheNadirGradientsAtTwoAndCurvesAtOne) {
  Start();
  XSkyDomePAtmosphere& a = dome->domeAtmosphere;
  // The last colour key sits at 1, so a gradient read at 2 returns that key's white.
  a.dayColor.SetKeys({{engine::Color(0, 0, 0, 1), 0}, {engine::Color(1, 1, 1, 1), 1}}, {});
  a.dayBrightness = engine::AnimationCurve::Linear(0, 2, 1, 10);
  a.mieConst = 0.5f;
  struct Case {
    float sunAltitude;
    engine::Color dayColor;
    float brightness;
  };
  for (Case c : {Case{0, engine::Color(0, 0, 0, 1), 2}, Case{kPi, engine::Color(1, 1, 1, 1), 10}}) {
    dome->domeSun.planetAltitude = c.sunAltitude;
    world.Step(0.02);
    dome->ApplySkyDomeEnviron();
    engine::Material* m = MaterialOf("SkyAtmosphere");
    EXPECT_EQ(m->GetColor("_Atmosphere_DayColor"), c.dayColor) << c.sunAltitude;
    // The brightness curve is multiplied by mieConst: 2 * 0.5 = 1 with the sun at the zenith and
    // 10 * 0.5 = 5 at the nadir.
    EXPECT_NEAR(m->GetFloat("_Atmosphere_kKmESun"), c.brightness * 0.5f, 1e-4f) << c.sunAltitude;
  }
  engine::Material* m = MaterialOf("SkyAtmosphere");
  EXPECT_NEAR(m->GetFloat("_Atmosphere_kKm4PI"), 0.5f * 4 * kPi, 1e-5f);
  EXPECT_NEAR(m->GetFloat("_Atmosphere_kKr4PI"), 0.005f * 4 * kPi, 1e-6f);  // constant scatter 1
  EXPECT_NEAR(m->GetVector("_Atmosphere_InvWavelength").x, 1 / std::pow(0.65f, 4.0f), 1e-4f);
  // The terms fit a single g of 0.85: (1 - g²) / (2 + g²), 1 + g² and 2g, with g² = 0.7225.
  EXPECT_EQ(m->GetVector("_Atmosphere_SunMiePhase"), engine::Vector4((1 - 0.7225f) / 2.7225f, 1.7225f, 1.7f, 0));
  EXPECT_EQ(Part("SkyAtmosphere")->transform()->localScale(), Vector3(100, 100, 100));
  EXPECT_FALSE(m->IsKeywordEnabled("ATMOSPHERE_NIGHT_RAYLEIGH"));
  dome->domeAtmosphere.nightRayleighMode = NightRayleighMode::Moon;
  // The mode reaches the material only when the dome is applied again.
  dome->ApplySkyDomeEnviron();
  EXPECT_TRUE(m->IsKeywordEnabled("ATMOSPHERE_NIGHT_RAYLEIGH"));
  EXPECT_EQ(m->GetInt("_Atmosphere_NightRayleighMode"), 1);
}

TEST_F(Sky, StarAndCloudAnglesStayWithinAFullTurnOverAMillionFrames) {
  Start();
  // Opposite signs exercise both ends of the range: the falling angle must not go below 0, nor the
  // rising one reach 360.
  dome->domeCloud.cloudRotateSpeed = -997.3f;
  dome->domeStars.starsFlashSpeed = 1234.5f;
  world.Step(0.7);  // the clouds turn by the engine's frame time
  for (int i = 0; i < 1000000; ++i) {
    // The parts are updated directly, which gets through a million frames without stepping the
    // whole world.
    dome->domeStars.UpdateSkyDomePart(0.7f);
    dome->domeCloud.UpdateSkyDomePart(0.7f);
    const float s = dome->domeStars.noiseAngleX(), c = dome->domeCloud.cloudAngleY();
    if (!(s >= 0 && s < 360 && c >= 0 && c < 360)) {
      ADD_FAILURE() << "frame " << i << ": stars " << s << ", clouds " << c;
      // Stops at the first bad frame, or a broken wrap could report a failure for every remaining
      // one.
      break;
    }
  }
  // Adding 360 to so small a negative number rounds to exactly 360 in float, which is outside the
  // range, so the wrap has to return 0 here.
  EXPECT_EQ(XSkyDomeUtility::WrapDegrees(-1e-9f), 0.0f);
  EXPECT_FLOAT_EQ(XSkyDomeUtility::WrapDegrees(-30), 330);
  EXPECT_FLOAT_EQ(XSkyDomeUtility::WrapDegrees(725), 5);
  EXPECT_EQ(Part("SkyCloud")->transform()->localScale(), Vector3(100, 100, 100));

  // Without a speed the cloud keeps its rotation.
  Part("SkyCloud")->transform()->set_localEulerAngles({10, 20, 30});
  dome->domeCloud.cloudRotateSpeed = 0;
  world.Step(0.5);
  EXPECT_TRUE(Near(Part("SkyCloud")->transform()->localEulerAngles(), {10, 20, 30}));
}

TEST(SkyMoon, RendersIntoItsTextureOnlyWhenItsFourConditionsHold) {
  struct Case {
    const char* name;
    bool moonOn, mesh, material, texture, rendered;
  };
  for (Case c : {Case{"all", true, true, true, true, true}, Case{"moon off", false, true, true, true, false},
                 Case{"no mesh", true, false, true, true, false}, Case{"no material", true, true, false, true, false},
                 Case{"no texture", true, true, true, false, false}}) {
    // A new world for each case, so a moon camera made in one case cannot be found in the next.
    SkyScene sky;
    XSkyDomeEnviron* d = sky.Start();
    d->domeNearspace.nearspaceMoon = c.moonOn;
    d->domeNearspace.nearspaceMoonRT = c.texture ? sky.moonRT : nullptr;
    GameObject* moon = sky.Part("SkyMoon");
    // The moon camera must draw only the moon's own layer, so its mask is expected to be the
    // single bit 1 << 9.
    moon->set_layer(9);
    if (!c.mesh) moon->GetComponent<engine::MeshFilter>()->set_sharedMesh(nullptr);
    if (!c.material) moon->GetComponent<engine::MeshRenderer>()->set_sharedMaterials({});
    // Marks the log's position, so that only draws from the following Step are compared.
    const long long mark = engine::RenderLog::appended();
    sky.world.Step(0.02);

    std::vector<std::string> draws;
    for (const auto* r : engine::RenderLog::Since(mark))
      if (r->kind == engine::RenderPassKind::Mesh) draws.push_back(r->camera + ":" + r->source + "->" + r->destination);
    engine::Camera* cam = d->domeNearspace.moonCameraObject();
    std::vector<std::string> expected;
    if (c.rendered) {
      ASSERT_NE(cam, nullptr) << c.name;
      EXPECT_EQ(cam->renderCount(), 1) << c.name;
      // Disabled but rendered once: the dome triggers this camera itself, and an enabled one would
      // also take part in the normal camera pass.
      EXPECT_FALSE(cam->enabled());
      EXPECT_EQ(cam->cullingMask(), 1 << 9);
      EXPECT_TRUE(cam->orthographic());
      EXPECT_EQ(cam->orthographicSize(), 1.2f);
      EXPECT_EQ(cam->targetTexture(), sky.moonRT.get());
      EXPECT_TRUE(Near(cam->transform()->localPosition(), {0, 0, 2}));
      expected.push_back("MoonCamera:SkyMoonMesh->MoonRT");
    } else {
      // The camera is created only when there is something to render, so a missing condition
      // leaves it null.
      EXPECT_EQ(cam, nullptr) << c.name;
    }
    expected.push_back("Main:SkyNearspaceMesh->BackBuffer");  // the nearspace, for every camera
    // The order counts too: the moon's texture has to be drawn before the nearspace.
    EXPECT_EQ(draws, expected) << c.name;
  }
}

TEST_F(Sky, AMissingChildSwitchesTheDomeOffUntilItsPartsAreThere) {
  GameObject* cloud = Part("SkyCloud");
  cloud->transform()->SetParent(nullptr, false);
  Start();
  EXPECT_FALSE(dome->enabled());
  EXPECT_FALSE(dome->awakeInited());
  cloud->transform()->SetParent(domeObj->transform(), false);
  // Enabling runs the search for the parts again, so the dome recovers without being recreated;
  // disabling clears the initialised state, as the last check shows.
  dome->set_enabled(true);
  EXPECT_TRUE(dome->enabled());
  EXPECT_TRUE(dome->awakeInited());
  dome->set_enabled(false);
  EXPECT_FALSE(dome->awakeInited());
}

TEST_F(Sky, NearspaceWritesTheSunAndMoonDiscs) {
  Start();
  XSkyDomePNearspace& n = dome->domeNearspace;
  n.nearspaceMoon = true;
  n.nearspaceMoonRT = moonRT;
  // The curve runs from 0 at h = 0 to 4 at h = 2, so the nadir must read its far end. Cutting h
  // off at 1 would give 2.
  n.nearspaceSunSize = engine::AnimationCurve::Linear(0, 0, 2, 4);
  dome->domeSun.planetAltitude = kPi;  // nadir: h = 2
  world.Step(0.02);
  dome->ApplySkyDomeEnviron();
  engine::Material* m = MaterialOf("SkyNearspace");
  EXPECT_NEAR(m->GetFloat("_SunSize"), 4, 1e-4f);
  EXPECT_TRUE(m->IsKeywordEnabled("NEARSPACE_SUN"));
  EXPECT_TRUE(m->IsKeywordEnabled("NEARSPACE_MOON"));
  EXPECT_EQ(m->GetTexture("_MoonRT"), moonRT.get());
  EXPECT_EQ(MaterialOf("SkyMoon")->GetFloat("_MoonExponentFade"), 0.5f);
  n.nearspaceSun = false;
  n.nearspaceMoon = false;
  // Applying again has to clear the keywords explicitly, since they were set on the same material
  // by the call above.
  dome->ApplySkyDomeEnviron();
  EXPECT_FALSE(m->IsKeywordEnabled("NEARSPACE_SUN"));
  EXPECT_FALSE(m->IsKeywordEnabled("NEARSPACE_MOON"));
}

}  // namespace
