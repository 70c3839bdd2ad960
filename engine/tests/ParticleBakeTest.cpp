// Particles as the drawing sees them: simulated with trails, baked through a camera into
// camera-facing quads and trail strips, and meshes combined through matrices.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/tests/AllocCounter.h"
#include "engine/ui/Image.h"

namespace {

using engine::Vector3;

// Compares each component within 1e-4, since positions that went through a rotation, a matrix or
// repeated float steps rarely come out exact. Colours, indices and texture coordinates are
// compared exactly instead.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Members are built in declaration order and destroyed in reverse: the world exists before the
// first object is created in it, and it goes last. The particle system and its renderer must share
// one object, because the bake reads that object's particles and transform.
struct Fx {
  engine::World world;
  engine::Camera* camera = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  engine::GameObject* go = engine::GameObject::Create("fx");
  engine::ParticleSystem* ps = go->AddComponent<engine::ParticleSystem>();
  engine::ParticleSystemRenderer* renderer = go->AddComponent<engine::ParticleSystemRenderer>();
  std::shared_ptr<engine::Mesh> mesh = engine::Mesh::Create();

  // Replaces the whole particle set with a single particle; fields not set here keep the defaults
  // of Particle. The red start colour gives the tests a value to look for in the baked vertices.
  void One(Vector3 position, float size, engine::Vector3 velocity = {}) {
    engine::Particle p;
    p.position = position;
    p.velocity = velocity;
    p.startSize = size;
    p.startColor = engine::Color::red();
    ps->SetParticles(std::span<const engine::Particle>(&p, 1));
  }
};

TEST(Particles, SimulatingMovesAgesDropsTheDeadAndRecordsBoundedTrails) {
  Fx fx;
  fx.ps->main().maxParticles = 3;
  // The cap cuts the burst: of 5 asked for, 3 are made.
  fx.ps->Emit(5);
  EXPECT_EQ(fx.ps->particleCount(), 3);

  std::array<engine::Particle, 2> ps{};
  ps[0].velocity = {10, 0, 0};
  ps[0].remainingLifetime = 0.25f;  // dies in the third step
  ps[1].velocity = {0, 10, 0};
  fx.ps->SetParticles(ps);
  fx.ps->trails().enabled = true;
  // Particle 0 has 0.25 s left, so steps at 0.1 s leave 0.15, 0.05 and then less than nothing.
  // Particle 1 moves 10 * 0.1 = 1 unit a step and stands at y 3 afterwards.
  for (int i = 0; i < 3; ++i) fx.ps->Simulate(0.1f);
  ASSERT_EQ(fx.ps->particleCount(), 1);
  ExpectNear(fx.ps->particles()[0].position, {0, 3, 0});
  // The survivor moved down into the first slot with its own trail.
  std::array<Vector3, 16> trail{};
  // The trail holds where the particle was before each step, not where it is now: y 0, 1 and 2
  // while the particle itself is at 3. The buffer of 16 is larger than a full trail, so the
  // returned count is the trail's own length.
  ASSERT_EQ(fx.ps->GetTrail(0, trail), 3);
  ExpectNear(trail[0], {0, 0, 0});
  ExpectNear(trail[2], {0, 2, 0});
  // A full trail drops its oldest points.
  for (int i = 0; i < 10; ++i) fx.ps->Simulate(0.1f);
  ASSERT_EQ(fx.ps->GetTrail(0, trail), engine::ParticleSystem::kTrailCapacity);
  // After 13 steps the points y 0 to 12 have been recorded. The oldest one left is 5, so the trail
  // now runs from 5 to 12, the last position before the current one.
  ExpectNear(trail[0], {0, 5, 0});
}

// A particle at (1, 0, 0) of size 1 on an object turned a quarter about z, scaled 2 under a
// parent scaled 3, seen by an unturned camera: the quad's centre is the turned, scaled position
// and its corners follow the camera's axes at the scaling mode's scale.
TEST(Particles, TheBakeFacesTheCameraWithTheScaleOfTheScalingMode) {
  struct Case {
    engine::ParticleSystemScalingMode mode;
    bool useTransform;
    float scale;  // 0: not transformed
  };
  // Hierarchy multiplies both scales, 3 * 2 = 6; Local takes only the object's own 2; Shape takes
  // neither. In the last row the transform is not applied, so the mode has no say.
  const Case cases[] = {
      {engine::ParticleSystemScalingMode::Hierarchy, true, 6},
      {engine::ParticleSystemScalingMode::Local, true, 2},
      {engine::ParticleSystemScalingMode::Shape, true, 1},
      {engine::ParticleSystemScalingMode::Hierarchy, false, 0},
  };
  for (const Case& c : cases) {
    // A new world for each case, so no parent, scale or mode carries over from the case before.
    Fx fx;
    engine::GameObject* parent = engine::GameObject::Create("parent");
    parent->transform()->set_localScale({3, 3, 3});
    fx.go->transform()->SetParent(parent->transform(), false);
    fx.go->transform()->set_localScale({2, 2, 2});
    fx.go->transform()->set_localEulerAngles({0, 0, 90});
    fx.ps->main().scalingMode = c.mode;
    fx.One({1, 0, 0}, 1);
    fx.renderer->BakeMesh(*fx.mesh, fx.camera, c.useTransform);
    const auto& v = fx.mesh->vertices();
    ASSERT_EQ(v.size(), 4u);
    const float s = c.scale;
    if (s > 0) {
      // For s = 6 the quarter turn takes (1, 0, 0) to (0, 1, 0) and the scale to (0, 6, 0); with 3
      // to each side, corner 0 is (-3, 3, 0) and corner 2 is (3, 9, 0). The corners themselves are
      // not turned with the object, or corner 0 would lie at (3, 3, 0).
      ExpectNear(v[0], {-s / 2, s / 2, 0});
      ExpectNear(v[2], {s / 2, 3 * s / 2, 0});
      ExpectNear(fx.mesh->bounds().center, {0, s, 0});
      ExpectNear(fx.mesh->bounds().size(), {s, s, 0});
    } else {
      // Untransformed, the particle stays at x 1 with size 1, so the corners are 0.5 from (1, 0,
      // 0).
      ExpectNear(v[0], {0.5f, -0.5f, 0});
      ExpectNear(v[2], {1.5f, 0.5f, 0});
    }
    // The four corners run round the quad and both triangles share the diagonal from 0 to 2. That
    // makes corners 0 and 2 opposite ones, enough to fix the quad's place and size.
    EXPECT_EQ(fx.mesh->triangles(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(fx.mesh->colors()[3], engine::Color::red());
  }
  // Nothing to see it through: nothing baked.
  Fx fx;
  fx.One({1, 0, 0}, 1);
  fx.renderer->BakeMesh(*fx.mesh, nullptr, true);
  EXPECT_EQ(fx.mesh->vertexCount(), 0);
}

TEST(Particles, TextureCoordinatesFollowTheSheetFrameOfTheParticlesAge) {
  Fx fx;
  engine::Particle p;
  p.startLifetime = 1;
  // The frame follows from the age, (1 - 0.4) / 1 = 0.6, times the number of frames, rounded down:
  // 0.6 * 4 = 2.4 gives frame 2 in the grid, 0.6 * 2 = 1.2 gives frame 1 of two sprites.
  p.remainingLifetime = 0.4f;  // 60% through its life
  fx.ps->SetParticles(std::span<const engine::Particle>(&p, 1));
  auto& sheet = fx.ps->textureSheetAnimation();
  // Bakes anew on each call, so a change to the sheet between two calls shows in the second.
  auto uvOf = [&fx](int corner) {
    fx.renderer->BakeMesh(*fx.mesh, fx.camera, true);
    return fx.mesh->uv()[static_cast<std::size_t>(corner)];
  };
  EXPECT_EQ(uvOf(2), engine::Vector2(1, 1));
  // A 2 x 2 grid: the third frame is the bottom row's first tile.
  sheet.enabled = true;
  sheet.numTilesX = sheet.numTilesY = 2;
  // Frames count from the top row while v grows upwards, so frame 2 covers 0 to 0.5 in both
  // directions.
  EXPECT_EQ(uvOf(0), engine::Vector2(0, 0));
  EXPECT_EQ(uvOf(2), engine::Vector2(0.5f, 0.5f));
  // Two sprites: the second one's rectangle.
  auto tex = engine::Texture2D::Create(8, 8);
  sheet.mode = engine::ParticleSystemAnimationMode::Sprites;
  sheet.AddSprite(engine::Sprite::Create(tex, {0, 0, 4, 8}));
  sheet.AddSprite(engine::Sprite::Create(tex, {4, 0, 4, 8}));
  // The second sprite covers texels 4 to 8 of 8 across and the full height: u from 0.5 to 1, v
  // from 0 to 1.
  EXPECT_EQ(uvOf(0), engine::Vector2(0.5f, 0));
  EXPECT_EQ(uvOf(2), engine::Vector2(1, 1));
}

TEST(Particles, TrailsBakeIntoAStripAcrossTheView) {
  Fx fx;
  fx.ps->trails().enabled = true;
  // The width is a factor on the particle's size: 2 * 0.5 = 1, half of it on each side of the
  // line.
  fx.ps->trails().widthOverTrail = 2;
  fx.One({0, 0, 0}, 0.5f, {10, 0, 0});
  fx.ps->Simulate(0.1f);
  fx.ps->Simulate(0.1f);
  fx.renderer->BakeTrailsMesh(*fx.mesh, fx.camera, true);
  // Points at x 0, 1 and 2 (the last the particle's own), 0.5 either side of the line.
  const auto& v = fx.mesh->vertices();
  ASSERT_EQ(v.size(), 6u);
  // Each point gives two vertices, the even one above the line and the odd one below it.
  for (int k = 0; k < 3; ++k) {
    ExpectNear(v[2 * k], {static_cast<float>(k), 0.5f, 0});
    ExpectNear(v[2 * k + 1], {static_cast<float>(k), -0.5f, 0});
  }
  // Three points make two segments. Segment k uses vertices 2k to 2k + 3, so neighbouring segments
  // share the pair between them.
  EXPECT_EQ(fx.mesh->triangles(), (std::vector<int>{0, 1, 3, 3, 2, 0, 2, 3, 5, 5, 4, 2}));
  // Vertex 3 is the lower one of the middle point: halfway along the trail, at the far side of its
  // width.
  EXPECT_EQ(fx.mesh->uv()[3], engine::Vector2(0.5f, 1));
  // A particle with no trail yet adds nothing.
  fx.One({0, 0, 0}, 0.5f);
  // The mesh still holds the six vertices of the strip, so an empty bake has to clear it rather
  // than leave it alone.
  fx.renderer->BakeTrailsMesh(*fx.mesh, fx.camera, true);
  EXPECT_EQ(fx.mesh->vertexCount(), 0);
}

TEST(Meshes, CombiningPlacesEachSourceThroughItsMatrixAndLeavesBadSourcesOut) {
  engine::World world;
  engine::LogCapture log;
  auto a = engine::Mesh::Create(), b = engine::Mesh::Create(), out = engine::Mesh::Create();
  a->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  a->set_triangles({0, 1, 2});
  a->set_colors({engine::Color::red(), engine::Color::red(), engine::Color::red()});
  b->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b->set_triangles({2, 1, 0});
  // The second source names a sub-mesh that does not exist and the third is the destination
  // itself, which cannot be read while it is written. Each is left out with one error, and the
  // sources after it are still combined.
  const engine::CombineInstance sources[] = {
      {a.get(), 0, engine::Matrix4x4::Translate({10, 0, 0})},
      {b.get(), 1, engine::Matrix4x4::identity()},  // no such sub-mesh
      {out.get(), 0, engine::Matrix4x4::identity()},
      {b.get(), 0, engine::Matrix4x4::Scale({2, 2, 2})},
  };
  // The flags ask for one sub-mesh per source and for the matrices to be applied.
  out->CombineMeshes(sources, false, true);
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 2u);
  ASSERT_EQ(out->vertexCount(), 6);
  // Vertex 1 of the first source moves from x 1 to 11. The last source's vertices start at 3, so
  // its (0, 1, 0) is vertex 5, doubled to y 2.
  ExpectNear(out->vertices()[1], {11, 0, 0});
  ExpectNear(out->vertices()[5], {0, 2, 0});
  // The bounds span both placed triangles: x from 0 to 11, y from 0 to 2.
  ExpectNear(out->bounds().center, {5.5f, 1, 0});
  ExpectNear(out->bounds().size(), {11, 2, 0});
  EXPECT_EQ(out->colors()[0], engine::Color::red());
  // The last source has no colours of its own; as another source has some, its vertices are filled
  // in with white.
  EXPECT_EQ(out->colors()[3], engine::Color::white());
  ASSERT_EQ(out->subMeshCount(), 2);
  // A source left out takes up no sub-mesh, so number 1 is the last source. Its indices 2, 1, 0
  // move up by the 3 vertices before them and keep their order.
  EXPECT_EQ(out->GetTriangles(1), (std::vector<int>{5, 4, 3}));
  // Now all sources join in one sub-mesh and the matrices are ignored, so vertex 1 is back at x 1.
  out->CombineMeshes(sources, true, false);
  EXPECT_EQ(out->subMeshCount(), 1);
  EXPECT_EQ(out->triangles(), (std::vector<int>{0, 1, 2, 5, 4, 3}));
  ExpectNear(out->vertices()[1], {1, 0, 0});
}

TEST(Particles, BakingAndCombiningAgainAtTheSameSizeAllocatesNothing) {
  Fx fx;
  fx.ps->main().maxParticles = 100;
  fx.ps->Emit(100);
  auto combined = engine::Mesh::Create();
  const engine::CombineInstance one[] = {{fx.mesh.get(), 0, engine::Matrix4x4::Scale({2, 2, 2})}};
  // The combine reads the mesh through the pointer in its source list, so it sees each new bake
  // without the list being rebuilt.
  auto frame = [&] {
    fx.ps->Simulate(0.01f);
    fx.renderer->BakeMesh(*fx.mesh, fx.camera, true);
    combined->CombineMeshes(one, false, true);
  };
  // The first frame may allocate while the buffers grow; only the second, with the same 100
  // particles, is counted.
  frame();
  alloccount::Start();
  frame();
  EXPECT_EQ(alloccount::Stop(), 0);
  EXPECT_EQ(combined->vertexCount(), 400);
}

// The bake, the combine and the canvas renderer's copy each keep what did not change since the
// last frame. After every kind of change, what they hold must be what fresh meshes and a fresh
// graphic make of the same particles.
TEST(Particles, ReusedMeshesAndTheCanvasCopyFollowEveryChange) {
  Fx fx;
  std::vector<engine::Particle> particles(3);
  for (std::size_t i = 0; i < particles.size(); ++i) {
    particles[i].position = {static_cast<float>(i), 0, 0};
    particles[i].startSize = 1;
    particles[i].remainingLifetime = 0.5f;
  }
  fx.ps->SetParticles(particles);
  const engine::Matrix4x4 place = engine::Matrix4x4::Scale({2, 2, 2});
  auto* graphic = engine::GameObject::Create("drawn")->AddComponent<engine::Image>();
  auto combined = engine::Mesh::Create();
  const engine::CombineInstance one[] = {{fx.mesh.get(), 0, place}};
  // The order matters: each stage reads what the one before it has just written.
  auto frame = [&] {
    fx.renderer->BakeMesh(*fx.mesh, fx.camera, true);
    combined->CombineMeshes(one, false, true);
    graphic->SetCanvasMesh(*combined);
  };
  // Compares exactly, without a tolerance: reused and fresh meshes come from the same arithmetic
  // on the same input.
  auto expectSame = [](const engine::Mesh& got, const engine::Mesh& want) {
    EXPECT_EQ(got.vertices(), want.vertices());
    EXPECT_EQ(got.colors(), want.colors());
    EXPECT_EQ(got.uv(), want.uv());
    EXPECT_EQ(got.triangles(), want.triangles());
  };
  auto expectFresh = [&] {
    // New meshes and a new graphic hold nothing from earlier frames, so they show the full result.
    auto bake = engine::Mesh::Create(), comb = engine::Mesh::Create();
    fx.renderer->BakeMesh(*bake, fx.camera, true);
    const engine::CombineInstance fresh[] = {{bake.get(), 0, place}};
    comb->CombineMeshes(fresh, false, true);
    auto* other = engine::GameObject::Create("fresh")->AddComponent<engine::Image>();
    other->SetCanvasMesh(*comb);
    expectSame(*fx.mesh, *bake);
    expectSame(*combined, *comb);
    const auto& got = graphic->mesh().vertices();
    const auto& want = other->mesh().vertices();
    // Stops this check on a size mismatch, before the loop would index past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].position, want[i].position) << i;
      EXPECT_EQ(got[i].color, want[i].color) << i;
      EXPECT_EQ(got[i].uv0, want[i].uv0) << i;
    }
    EXPECT_EQ(graphic->mesh().indices(), other->mesh().indices());
  };
  // The changes build on each other in this order: the particle count goes from 3 to 4 and then to
  // 2, and the sheet stays on once enabled.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"the particles move", [&] { fx.ps->Simulate(0.1f); }},
      {"a colour",
       [&] {
         particles[1].startColor = engine::Color::blue();
         fx.ps->SetParticles(particles);
       }},
      {"more particles",
       [&] {
         // The added particle brings the bake from 12 vertices to 16, so kept indices and
         // coordinates have to be extended too.
         particles.push_back(particles[0]);
         fx.ps->SetParticles(particles);
       }},
      {"fewer particles",
       [&] {
         particles.resize(2);
         fx.ps->SetParticles(particles);
       }},
      {"sheet frames",
       [&] {
         fx.ps->textureSheetAnimation().enabled = true;
         fx.ps->textureSheetAnimation().numTilesX = 2;
       }},
      {"triangles set on the baked mesh", [&] { fx.mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0); }},
      {"colours set on the combined mesh",
       [&] { combined->set_colors(std::vector<engine::Color>(8, engine::Color::green())); }},
      {"coordinates set on the baked mesh", [&] { fx.mesh->set_uv(std::vector<engine::Vector2>(8)); }},
      {"a trail bake into the same mesh",
       [&] {
         fx.renderer->BakeTrailsMesh(*fx.mesh, fx.camera, true);
         combined->CombineMeshes(one, false, true);
       }},
      {"the graphic's own rebuild", [&] { graphic->Rebuild(); }},
      {"the mesh cleared", [&] { combined->Clear(); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // The first frame fills what is kept, the change then makes it stale, and the second frame
    // must notice that.
    frame();
    change();
    frame();
    expectFresh();
  }
}

}  // namespace
