// Particle systems drawn by the UI: an effect root gathering its systems and their trails, the
// bake converted into each component's rectangle, the texture it hands over, and the switches.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "ui/XUIParticle.h"

namespace {

using engine::GameObject;
using engine::Vector3;

struct UIParticles : ::testing::Test {
  engine::World world;
  engine::Camera* uiCamera = GameObject::Create("UICamera")->AddComponent<engine::Camera>();
  GameObject* canvas = GameObject::Create("canvas");
  GameObject* fx = GameObject::Create("fx");
  // Two systems below the effect: "a" plain, "b" with trails; one particle each, 20 wide, at
  // (110, 0, 0) with a trail from (100, 0, 0).
  engine::ParticleSystem* a = System("a", false);
  engine::ParticleSystem* b = System("b", true);
  XUIParticle* root = nullptr;

  UIParticles() {
    canvas->AddComponent<engine::Canvas>()->set_renderMode(engine::RenderMode::WorldSpace);
    canvas->transform()->set_localScale({0.01f, 0.01f, 0.01f});
    fx->transform()->SetParent(canvas->transform(), false);
  }
  engine::ParticleSystem* System(const char* name, bool trails) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(fx->transform(), false);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->trails().enabled = trails;
    engine::Particle p;
    p.position = {100, 0, 0};
    p.velocity = {100, 0, 0};
    p.startSize = 20;
    ps->SetParticles(std::span<const engine::Particle>(&p, 1));
    ps->Simulate(0.1f);
    go->AddComponent<engine::ParticleSystemRenderer>();
    return ps;
  }
  // The effect's root component, stored with its UI camera: made while its object is inactive.
  XUIParticle* MakeRoot() {
    fx->SetActive(false);
    root = fx->AddComponent<XUIParticle>();
    root->uiCamera = uiCamera;
    fx->SetActive(true);
    return root;
  }
  static XUIParticle* Of(engine::ParticleSystem* ps) { return ps->gameObject()->GetComponent<XUIParticle>(); }
  static XUIParticle* TrailOf(engine::ParticleSystem* ps) {
    engine::Transform* t = ps->transform()->Find("trails");
    return t ? t->gameObject()->GetComponent<XUIParticle>() : nullptr;
  }
  // The centre of the first quad the component drew, in its rectangle's space.
  static Vector3 Centre(const XUIParticle* p) {
    const auto& v = p->mesh().vertices();
    return v.size() < 3 ? Vector3(-1, -1, -1) : (v[0].position + v[2].position) * 0.5f;
  }
};

TEST_F(UIParticles, TheRootGathersItsSystemsAndTheirTrailsAndSwitchesTheirRenderersOff) {
  MakeRoot();
  XUIParticle* pa = Of(a);
  XUIParticle* pb = Of(b);
  ASSERT_TRUE(pa && pb);
  XUIParticle* trail = TrailOf(b);
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(TrailOf(a), nullptr);
  EXPECT_TRUE(trail->isTrailParticle);
  EXPECT_EQ(trail->uiParticleSystem.Get(), b);
  EXPECT_EQ(trail->gameObject()->layer(), 5);
  EXPECT_EQ(pb->trailParticle.Get(), trail);
  ASSERT_EQ(root->childParticleList.size(), 3u);
  for (const auto& c : root->childParticleList) EXPECT_EQ(c->parentParticle.Get(), root);
  EXPECT_FALSE(a->gameObject()->GetComponent<engine::ParticleSystemRenderer>()->enabled());
  // The bake camera: below the UI camera, switched off, without HDR or multi-sampling.
  engine::Transform* bake = uiCamera->transform()->Find("XUIParticleBake");
  ASSERT_NE(bake, nullptr);
  EXPECT_EQ(root->bakeCamera.Get(), bake->gameObject()->GetComponent<engine::Camera>());
  EXPECT_FALSE(root->bakeCamera->enabled());
  EXPECT_FALSE(root->bakeCamera->allowHDR());
  EXPECT_FALSE(root->bakeCamera->allowMSAA());
  EXPECT_FALSE(root->raycastTarget());
}

// The canvas is scaled 0.01: converted back into the rectangle, a particle at 110 sits at
// 110 times the scale value, whichever scaling mode baked it, and the conversion in place
// gives the same mesh as the combine.
TEST_F(UIParticles, TheBakeIsDrawnInTheRectanglesSpaceAtTheScaleOfTheRootUnlessParentIgnored) {
  a->main().scalingMode = engine::ParticleSystemScalingMode::Hierarchy;
  MakeRoot();
  root->particleScale = 2;
  Of(b)->isIgnoreParent = true;
  Of(b)->particleScale = 3;
  // The scale matrix is computed at each switch-on.
  root->set_enabled(false);
  root->set_enabled(true);
  engine::Canvas::ForceUpdateCanvases();
  auto near = [](Vector3 got, Vector3 want) { return (got - want).magnitude() < 1e-3f; };
  EXPECT_TRUE(near(Centre(Of(a)), {220, 0, 0})) << Centre(Of(a));
  EXPECT_TRUE(near(Centre(Of(b)), {330, 0, 0})) << Centre(Of(b));
  const auto& quad = Of(a)->mesh().vertices();
  EXPECT_NEAR(quad[2].position.x - quad[0].position.x, 40, 1e-3f);
  // The trail, made at run time, draws through the root's bake camera with the root's scale.
  const auto& strip = TrailOf(b)->mesh().vertices();
  ASSERT_EQ(strip.size(), 4u);
  EXPECT_TRUE(near(strip[0].position, {200, 20, 0})) << strip[0].position;
  EXPECT_TRUE(near(strip[3].position, {220, -20, 0})) << strip[3].position;

  const std::vector<engine::UIVertex> combined = Of(a)->mesh().vertices();
  Of(a)->bLoop = true;
  engine::Canvas::ForceUpdateCanvases();
  ASSERT_EQ(Of(a)->mesh().vertices().size(), combined.size());
  for (std::size_t i = 0; i < combined.size(); ++i)
    EXPECT_TRUE(near(Of(a)->mesh().vertices()[i].position, combined[i].position)) << i;
}

TEST_F(UIParticles, AWorldSpaceSystemSwitchesItsComponentOffWithTheErrorAndDrawsNothing) {
  engine::LogCapture log;
  a->main().simulationSpace = engine::ParticleSystemSimulationSpace::World;
  MakeRoot();
  // When it was added, and again when the root switched it on.
  const std::vector<std::string> errors = log.Texts(engine::LogType::Error);
  ASSERT_FALSE(errors.empty());
  for (const std::string& e : errors) EXPECT_EQ(e, "only support simulationSpace.Local");
  EXPECT_FALSE(Of(a)->enabled());
  engine::Canvas::ForceUpdateCanvases();
  EXPECT_EQ(Of(a)->vertexCount(), 0);
  EXPECT_GT(Of(b)->vertexCount(), 0);
}

TEST_F(UIParticles, TheTextureComesFromTheSpriteSheetThenTheMaterialElseWhite) {
  MakeRoot();
  XUIParticle* pa = Of(a);
  auto* renderer = a->gameObject()->GetComponent<engine::ParticleSystemRenderer>();
  EXPECT_EQ(pa->material(), nullptr);
  EXPECT_EQ(pa->mainTexture(), XUIParticle::whiteTexture().get());
  auto plain = engine::Material::Create(engine::Shader::Create("Plain"));
  pa->set_material(plain);
  EXPECT_EQ(renderer->sharedMaterial(), plain.get());
  EXPECT_EQ(pa->mainTexture(), XUIParticle::whiteTexture().get());
  auto tex = engine::Texture2D::Create(4, 4);
  auto textured = engine::Material::Create(engine::Shader::Create("Tex"));
  textured->set_mainTexture(tex);
  pa->set_material(textured);
  EXPECT_EQ(pa->mainTexture(), tex.get());
  engine::Canvas::ForceUpdateCanvases();
  EXPECT_EQ(pa->canvasTexture(), tex.get());
  auto sheetTex = engine::Texture2D::Create(8, 8);
  auto& sheet = a->textureSheetAnimation();
  sheet.enabled = true;
  sheet.mode = engine::ParticleSystemAnimationMode::Sprites;
  sheet.AddSprite(engine::Sprite::Create(sheetTex, {0, 0, 8, 8}));
  EXPECT_EQ(pa->mainTexture(), sheetTex.get());
  // A trail component draws with the trail material.
  auto trailMat = engine::Material::Create(engine::Shader::Create("Trail"));
  b->gameObject()->GetComponent<engine::ParticleSystemRenderer>()->set_trailMaterial(trailMat);
  EXPECT_EQ(TrailOf(b)->material(), trailMat);
}

TEST_F(UIParticles, SwitchingTheRootSwitchesEveryGatheredComponentAndTrail) {
  MakeRoot();
  root->set_enabled(false);
  for (XUIParticle* p : {Of(a), Of(b), TrailOf(b)}) EXPECT_FALSE(p->enabled());
  engine::Canvas::ForceUpdateCanvases();
  EXPECT_EQ(Of(a)->vertexCount(), 0);
  root->set_enabled(true);
  for (XUIParticle* p : {Of(a), Of(b), TrailOf(b)}) EXPECT_TRUE(p->enabled());
}

TEST_F(UIParticles, DestroyingTheRootDestroysTheComponentsAndTrailsItMadeSkippingThoseGone) {
  MakeRoot();
  engine::DestroyImmediate(Of(a));
  engine::DestroyImmediate(root);
  world.Step(1.0 / 30);
  EXPECT_EQ(Of(b), nullptr);
  EXPECT_EQ(b->transform()->Find("trails"), nullptr);
  // The objects stay, with their systems.
  EXPECT_TRUE(engine::IsAlive(b->gameObject()));
  EXPECT_TRUE(engine::IsAlive(a->gameObject()));
}

}  // namespace
