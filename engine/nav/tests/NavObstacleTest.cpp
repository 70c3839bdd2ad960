/*
 * Checks that an obstacle cuts its footprint out of a navigation mesh, that paths and a walking
 * agent go round the cut, and that the cut follows, closes or outlives a rebuild. The fixture puts
 * the obstacle across the straight line from z = -5 to z = 5 at x = -5, so a path of two corners
 * means the way is open and three or more mean a detour. Changes to the obstacle reach the mesh
 * through a world step.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/tests/NavTestKit.h"

namespace {

using engine::NavMesh;
using engine::NavMeshPath;
using engine::Vector3;

constexpr double kDt = 1.0 / 30;

// A path's corners all clear of the box |x - cx| < hx, |z| < hz.
bool ClearOf(const NavMeshPath& path, float cx, float hx, float hz) {
  // A path of fewer than two corners has no segment and counts as clear, so the corner count is
  // checked separately.
  for (size_t i = 1; i < path.corners.size(); ++i) {
    const Vector3 a = path.corners[i - 1], b = path.corners[i];
    // Samples 21 points per segment, ends included: a segment 10 long is tested every 0.5.
    for (int k = 0; k <= 20; ++k) {
      const Vector3 p = a + (b - a) * (k / 20.0f);
      if (std::fabs(p.x - cx) < hx && std::fabs(p.z) < hz) return false;
    }
  }
  return true;
}

struct Carving : ::testing::Test {
  // Declared first, so the world exists before the other members and is destroyed after them.
  engine::World world;
  navtest::FloorWithWall scene;
  std::shared_ptr<engine::NavMeshData> data;
  engine::NavMeshObstacle* obstacle = nullptr;

  void SetUp() override {
    auto s = NavMesh::GetSettingsByID(0);
    s.overrideTileSize = true;
    s.tileSize = 32;  // tiles of 5.33: a carve rebuilds only some of them
    // Only the floor is built, not the wall, so nothing but the obstacle can bend a path.
    data = engine::NavMeshBuilder::BuildNavMeshData(s, {scene.Sources()[0]}, scene.box, {}, {});
    ASSERT_TRUE(data);
    NavMesh::AddNavMeshData(data);
    auto* go = engine::GameObject::Create("obstacle");
    go->transform()->set_position({-5, 0, 0});
    obstacle = go->AddComponent<engine::NavMeshObstacle>();
    obstacle->size = {8, 2, 1};
  }
  NavMeshPath Path() {
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    return path;
  }
};

TEST_F(Carving, ACarvingObstacleCutsItsFootprintAndThePathGoesRound) {
  world.Step(kDt);
  EXPECT_EQ(Path().corners.size(), 2u);  // not carving: straight through
  obstacle->carving = true;
  obstacle->carveOnlyStationary = false;
  world.Step(kDt);
  ASSERT_TRUE(obstacle->carved());
  const NavMeshPath round = Path();
  EXPECT_GE(round.corners.size(), 3u);
  EXPECT_TRUE(ClearOf(round, -5, 4, 0.5f));
  // Moved within the threshold: the cut stays; past it: the cut follows.
  obstacle->transform()->set_position({-5.05f, 0, 0});
  world.Step(kDt);
  EXPECT_EQ(obstacle->carved()->center, Vector3(-5, 0, 0));
  obstacle->transform()->set_position({4, 0, 0});
  world.Step(kDt);
  EXPECT_EQ(obstacle->carved()->center, Vector3(4, 0, 0));
  // At x = 4 the footprint spans x from 0 to 8, which leaves the line at x = -5 free.
  EXPECT_EQ(Path().corners.size(), 2u);
  // Switched off: the hole closes.
  obstacle->transform()->set_position({-5, 0, 0});
  world.Step(kDt);
  EXPECT_GE(Path().corners.size(), 3u);
  obstacle->set_enabled(false);
  world.Step(kDt);
  EXPECT_EQ(Path().corners.size(), 2u);
}

TEST_F(Carving, AStationaryOnlyObstacleCarvesOnceStillAndNotWhileMoving) {
  obstacle->carving = true;
  obstacle->carvingTimeToStationary = 0.2f;
  // Three frames make 0.1 s, short of the 0.2 s needed; five more make about 0.27 s.
  world.StepFrames(3, kDt);
  EXPECT_FALSE(obstacle->carved());
  world.StepFrames(5, kDt);
  ASSERT_TRUE(obstacle->carved());
  EXPECT_GE(Path().corners.size(), 3u);
  // A shift of 0.01 is enough to drop the cut here, though 0.05 left it standing without
  // carveOnlyStationary.
  obstacle->transform()->set_position({-5, 0, 0.01f});
  world.Step(kDt);
  EXPECT_FALSE(obstacle->carved());
  EXPECT_EQ(Path().corners.size(), 2u);
}

TEST_F(Carving, AWalkingAgentIsReRoutedByANewCut) {
  auto* go = engine::GameObject::Create("walker");
  go->transform()->set_position({-5, 0, -5});
  auto* agent = go->AddComponent<engine::NavMeshAgent>();
  agent->SetDestination({-5, 0, 5});
  // Lets the agent set out on the straight path before the cut appears.
  world.StepFrames(5, kDt);
  obstacle->carving = true;
  obstacle->carveOnlyStationary = false;
  Vector3 last = go->transform()->position();
  for (int i = 0; i < 300; ++i) {
    world.Step(kDt);
    const Vector3 now = go->transform()->position();
    EXPECT_FALSE(std::fabs(now.x + 5) < 4 && std::fabs(now.z) < 0.5f) << i;
    last = now;
  }
  EXPECT_NEAR(last.z, 5, 0.05f);
}

// The builds of data carry the cuts that stand, so a rebuild keeps the hole.
TEST_F(Carving, ARebuildKeepsTheCutsThatStand) {
  obstacle->carving = true;
  obstacle->carveOnlyStationary = false;
  world.Step(kDt);
  auto s = NavMesh::GetSettingsByID(0);
  ASSERT_TRUE(engine::NavMeshBuilder::UpdateNavMeshData(*data, s, {scene.Sources()[0]}, scene.box));
  // No world step comes between, so the hole must be in the rebuilt data itself.
  EXPECT_GE(Path().corners.size(), 3u);
}

}  // namespace
