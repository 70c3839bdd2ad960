// Map lines: route strips and crossings placed, stretched and tiled between two points, the
// crossing's material swap, the sprite line's scroll and the grid overlay's lines.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "map/XMapArea.h"
#include "map/XMapCrossLine.h"
#include "map/XMapGridLines.h"
#include "map/XMapLine.h"
#include "map/XMapLineBySprite.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Places map lines between two points on a quad and reads back the transform and the mesh data
// they wrote. Strip adds the mesh filter and renderer before the line component, so both are
// present when it draws. Route and crossing tests set the arguments first and then call the draw
// method, which does the work at once. The sprite scroll and the grid overlay act per frame
// instead, so their tests step the world and then inspect the material or the recorded lines.
template <class T>
T* Strip(const char* name) {
  auto* go = engine::GameObject::Create(name);
  go->AddComponent<engine::MeshFilter>()->set_sharedMesh(XMapAreaMesh::CreateQuad("strip", false));
  go->AddComponent<engine::MeshRenderer>();
  return go->AddComponent<T>();
}

// Allows for rounding in values that pass through rotations or parent transforms; values expected
// to be exact are compared with EXPECT_EQ instead.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(MapLines, ARouteIsStretchedTiledAndTurnedBetweenItsPoints) {
  engine::World world;
  // Running both directions with the same points shows that the flag turns the strip round and
  // leaves its size, tiling and middle alone.
  for (bool back : {false, true}) {
    XMapLine* line = Strip<XMapLine>("route");
    line->SetSceneLineArgs({0, 4, 0}, {0, 4, 20}, engine::Color::red(), 1, back);
    // The scale factor and sorting fields must be set before drawing, since DrawSceneLine applies
    // them.
    line->scaleFactor = 2;
    line->sortingLayer = XSortingLayer::MapTile;
    line->sortingOrderId = 7;
    line->DrawSceneLine();
    const engine::Mesh& mesh = *line->GetComponent<engine::MeshFilter>()->sharedMesh();
    // Each of the quad's four vertices carries the same tiling: length 20 over factor 2 is 10, and
    // width 1 over 2 is 0.5.
    EXPECT_EQ(mesh.uv3(), std::vector<Vector2>(4, Vector2(10, 0.5f)));
    EXPECT_EQ(mesh.colors(), std::vector<engine::Color>(4, engine::Color::red()));
    // Width goes to local x and length to local y.
    EXPECT_EQ(line->transform()->localScale(), Vector3(1, 20, 1));
    // The middle, with the local height forced to 0.
    ExpectNear(line->transform()->position(), {0, 0, 10});
    // The strip's length (local y) runs from the first point to the second, or back.
    ExpectNear(line->transform()->up(), {0, 0, back ? -1.0f : 1.0f});
    auto* renderer = line->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->sortingOrder(), 7);
  }
}

TEST(MapLines, AStageLineIsPlacedInItsParent) {
  engine::World world;
  auto* parent = engine::GameObject::Create("stage");
  parent->transform()->set_position({100, 0, 0});
  XStageLine* line = Strip<XStageLine>("link");
  line->transform()->SetParent(parent->transform());
  line->SetSceneLineArgs({0, 0, 0}, {4, 0, 0}, engine::Color::white(), 1, false);
  line->DrawSceneLine();
  // The middle (2, 0, 0) is taken as a local position; in the world it is at x 102 because of the
  // parent.
  ExpectNear(line->transform()->localPosition(), {2, 0, 0});
}

TEST(MapLines, ACrossingStretchesAlongEitherAxis) {
  engine::World world;
  XMapCrossLine* cross = Strip<XMapCrossLine>("cross");
  struct Case {
    bool heightY;
    Vector3 scale;
    Vector2 uv;
  };
  // Length 12 over width 3 gives 4 tiles. The flag decides whether local y or x takes the length
  // and the 4; the other axis keeps the width and a single tile. One object serves both cases, so
  // the second draw must overwrite the first.
  for (const Case& c : {Case{true, {3, 12, 3}, {1, 4}}, Case{false, {12, 3, 3}, {4, 1}}}) {
    cross->SetCrossLineArgs({0, 0, 0}, {12, 0, 0}, 3, c.heightY);
    cross->DrawCrossLine();
    EXPECT_EQ(cross->transform()->localScale(), c.scale);
    EXPECT_EQ(cross->GetComponent<engine::MeshFilter>()->sharedMesh()->uv3(), std::vector<Vector2>(4, c.uv));
    EXPECT_EQ(cross->transform()->position(), Vector3(6, 0, 0));
  }
}

TEST(MapLines, TheCrossingsMaterialIsSwappedOnlyForAnotherName) {
  engine::World world;
  XMapCrossLine* cross = Strip<XMapCrossLine>("cross");
  auto* renderer = cross->GetComponent<engine::MeshRenderer>();
  auto road = engine::Material::Create("Test/Line");
  road->set_name("Road");
  auto sameName = engine::Material::Create("Test/Line");
  // A different material whose name differs only in case counts as the same, so the swap is
  // refused.
  sameName->set_name("ROAD");
  auto river = engine::Material::Create("Test/Line");
  river->set_name("River");
  EXPECT_TRUE(cross->SetCrossSharedMat(road));
  EXPECT_FALSE(cross->SetCrossSharedMat(sameName));
  // Comparing pointers shows the first material stayed in place, which the equal names alone could
  // not tell.
  EXPECT_EQ(renderer->sharedMaterial(), road.get());
  EXPECT_TRUE(cross->SetCrossSharedMat(river));
  EXPECT_EQ(renderer->sharedMaterial(), river.get());
  cross->ClearCrossSharedMat();
  EXPECT_TRUE(renderer->sharedMaterials().empty());
}

TEST(MapLines, ASpriteLineScrollsItsSharedMaterial) {
  engine::World world;
  auto* go = engine::GameObject::Create("sprite line");
  auto* renderer = go->AddComponent<engine::SpriteRenderer>();
  auto material = engine::Material::Create("Test/Sprite");
  renderer->set_sharedMaterial(material);
  go->AddComponent<XMapLineBySprite>()->uvSpeed = {0.5f, 0};
  for (int i = 0; i < 6; ++i) world.Step(0.25);
  // Six steps of 0.25 s at 0.5 per second give 0.75. The offset is written to the shared material
  // itself, so whatever else uses that material scrolls too.
  EXPECT_FLOAT_EQ(material->mainTextureOffset().x, 0.75f);
  for (int i = 0; i < 4; ++i) world.Step(0.25);
  // After ten steps the sum is 2.5 s times 0.5, or 1.25, which wraps to 0.25 and so stays below 1.
  EXPECT_FLOAT_EQ(material->mainTextureOffset().x, 0.25f);
}

struct GridLines : ::testing::Test {
  engine::World world;
  engine::Camera* camera;
  XMapGridLines* grid;
  GridLines() {
    // The shader is registered before the grid component is created, so a lookup by name can find
    // it from the start.
    engine::Shader::AddToEngineSet(engine::Shader::Create(XMapGridLines::kShaderName));
    auto* go = engine::GameObject::Create("map camera");
    camera = go->AddComponent<engine::Camera>();
    grid = go->AddComponent<XMapGridLines>();
  }
  // The engine's shader set is not part of this fixture's world, so the entry is taken out here to
  // keep it from reaching later tests. The world member is destroyed after this body runs.
  ~GridLines() override { engine::Shader::RemoveFromEngineSet(XMapGridLines::kShaderName); }
};

TEST_F(GridLines, TenByTenCellsGiveElevenLinesEachWayAfterTheRender) {
  world.Step(0.02);
  // Lines are recorded per camera and frame, so the query names the camera that shares its object
  // with the grid and the frame just rendered.
  const auto lines = engine::GL::LinesOf(camera->GetInstanceID(), engine::Time::frameCount());
  ASSERT_EQ(lines.size(), 22u);
  for (int i = 0; i < 11; ++i) {
    // Ten cells of 10 units centred on the origin run from -50 to 50, needing eleven lines. The
    // first eleven run along x, the next eleven along z.
    const float at = -50.0f + 10.0f * float(i);
    EXPECT_EQ(lines[i].start, Vector3(-50, 0, at));
    EXPECT_EQ(lines[i].end, Vector3(50, 0, at));
    EXPECT_EQ(lines[11 + i].start, Vector3(at, 0, -50));
    EXPECT_EQ(lines[11 + i].end, Vector3(at, 0, 50));
  }
  EXPECT_EQ(lines[0].color, engine::Color::green());
  EXPECT_NE(lines[0].materialId, 0);
}

TEST_F(GridLines, AUnitOfZeroOrLessDrawsNothingAndWarnsOnce) {
  // The capture begins before the first bad frame so that its warning is counted.
  engine::LogCapture log;
  grid->gridUnit = 0;
  world.Step(0.02);
  // A second, different bad value in a later frame must add no warning: it is given once, not per
  // value or frame.
  grid->gridUnit = -1;
  world.Step(0.02);
  EXPECT_TRUE(engine::GL::DrawnLines().empty());
  EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), 1u);
}

}  // namespace
