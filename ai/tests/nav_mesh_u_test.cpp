/*
 * Checks how navigation data is made from tagged objects and how it enters and leaves the
 * navigation system. Tags offer meshes and terrains as sources; the builder collects them, bakes
 * those in a box around its object when enabled, and can then rebuild in the background; prefabs
 * add data already baked, placed at their object's pose. The helpers set a component up on an
 * inactive object and activate it last, since enabling starts the build or the registration. Path
 * queries show whether the data is really in use.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ai/XNavMeshU.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/nav/NavWorker.h"
#include "engine/nav/tests/NavTestKit.h"

namespace {

using engine::GameObject;
using engine::NavMesh;
using engine::NavMeshPath;
using engine::Vector3;

constexpr double kDt = 1.0 / 30;

struct NavMeshScene : ::testing::Test {
  engine::World world;
  navtest::FloorWithWall meshes;

  // The mesh filter comes before the tag, because a tag takes its object's sources when it is
  // enabled. The area is set after that and must still reach the build, so it cannot be fixed at
  // the moment of enabling.
  GameObject* Tagged(const char* name, std::shared_ptr<engine::Mesh> mesh, int area = 0) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(std::move(mesh));
    go->AddComponent<XNavMeshUBuildTag>()->buildAreaId = area;
    return go;
  }
  // Enabling builds at once, so size and mode have to be set while the object is inactive. With
  // async false the result is ready on return, without a frame stepped.
  XNavMeshUBuilder* Builder(Vector3 at = {}, bool async = true) {
    GameObject* go = GameObject::Create("builder");
    go->transform()->set_position(at);
    go->SetActive(false);
    auto* b = go->AddComponent<XNavMeshUBuilder>();
    b->buildSize = {20, 6, 20};
    b->buildAsync = async;
    go->SetActive(true);
    return b;
  }
  // Steps until the builder's running asynchronous build is done; frames taken, -1 past the limit.
  int UntilBuilt(XNavMeshUBuilder* b, int limit = 500) {
    // Holding the operation found on entry ties the wait to that one build, even if the builder
    // goes on to the next. If there is none yet, the first to appear is taken.
    auto op = b->buildOperation;
    for (int frames = 1; frames <= limit; ++frames) {
      // Stepped frames take hardly any real time, so the sleep gives the background build a chance
      // to run; 500 rounds wait at least one second.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      world.Step(kDt);
      if (op && op->isDone()) return frames;
      if (!op) op = b->buildOperation;
    }
    return -1;
  }
  // A path with fewer than three corners is a straight line and cannot have gone round anything.
  // With three or more, each leg is tested against the wall by itself.
  static bool RoundTheWall(const NavMeshPath& path) {
    if (path.status != engine::NavMeshPathStatus::PathComplete || path.corners.size() < 3) return false;
    for (size_t i = 1; i < path.corners.size(); ++i)
      if (navtest::ThroughWall(path.corners[i - 1], path.corners[i])) return false;
    return true;
  }
};

TEST_F(NavMeshScene, EnablingTheBuilderBuildsTheTaggedMeshesAtOnce) {
  Tagged("ground", meshes.floor);
  Tagged("wall", meshes.wall, 3);
  XNavMeshUBuilder* b = Builder({0.5f, 0, 0.5f}, false);
  ASSERT_TRUE(b->navMeshData);
  EXPECT_EQ(b->navMeshData->name(), XNavMeshUBuilder::NavMeshBuildeName);
  EXPECT_TRUE(b->navMeshInstance.valid());
  EXPECT_EQ(b->navMeshInstance.owner(), b);
  EXPECT_EQ(b->buildSources.size(), 2u);
  EXPECT_EQ(b->buildSources[1].area, 3);
  EXPECT_GT(b->navMeshData->polygonCount(), 0);
  EXPECT_EQ(b->navMeshData->sourceBounds().center, Vector3(0, 0, 0));  // 0.5 quantised by 2
  NavMeshPath path;
  // Start and end lie on opposite sides of the wall, so the straight line is blocked and the path
  // must bend.
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_TRUE(RoundTheWall(path));
  // Disabled: the data leaves the navigation system.
  b->set_enabled(false);
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
}

TEST_F(NavMeshScene, TheBoxFollowsInStepsOfATenthOfItsSize) {
  XNavMeshUBuilder* b = Builder({}, false);
  b->buildSize = {60, 20, 60};
  struct Case {
    float x, centre;
  };
  // The step is 60 / 10 = 6 and the centre is rounded down to a multiple of it: 13 / 6 and 17.9 /
  // 6 both give 2, so 12, while 18 gives 3. For -0.5 rounding down gives -1 and so -6; cutting off
  // the fraction would give 0.
  for (const Case c : {Case{13, 12}, Case{17.9f, 12}, Case{18, 18}, Case{-0.5f, -6}}) {
    b->transform()->set_position({c.x, 0, 0});
    EXPECT_FLOAT_EQ(b->GetNavMeshBuildBounds().center.x, c.centre) << c.x;
    EXPECT_EQ(b->GetNavMeshBuildBounds().size(), Vector3(60, 20, 60));
  }
}

TEST_F(NavMeshScene, NoTagsBuildFromNoSources) {
  XNavMeshUBuilder* b = Builder({}, false);
  EXPECT_TRUE(b->buildSources.empty());
  // Even without sources a data object has to exist; it just holds no polygons.
  EXPECT_EQ(b->navMeshData->polygonCount(), 0);
  world.StepFrames(3, kDt);
}

TEST_F(NavMeshScene, AMeshAndATerrainOnOneObjectAreTwoSources) {
  GameObject* go = Tagged("both", meshes.floor);
  // Re-enable the tag once the terrain is there, so it takes both.
  auto terrainData = std::make_shared<engine::TerrainData>();
  ASSERT_TRUE(terrainData->SetHeights(3, std::vector<float>(9, 0.0f)));
  terrainData->set_size({20, 1, 20});
  go->AddComponent<engine::Terrain>()->set_terrainData(terrainData);
  // Set before the tag is enabled again, and expected in the terrain source's transform below: a
  // terrain extends from its corner, so -10 centres one of size 20 on the origin.
  go->transform()->set_position({-10, 0, -10});
  auto* tag = go->GetComponent<XNavMeshUBuildTag>();
  tag->set_enabled(false);
  tag->set_enabled(true);
  std::vector<engine::NavMeshBuildSource> sources;
  XNavMeshUBuildTag::Collect(sources);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].shape, engine::NavMeshBuildSourceShape::Mesh);
  EXPECT_EQ(sources[1].shape, engine::NavMeshBuildSourceShape::Terrain);
  EXPECT_EQ(sources[1].transform.MultiplyPoint3x4({}), Vector3(-10, 0, -10));
  tag->set_enabled(false);
  // The vector still holds the two sources from before, so an empty result also shows that Collect
  // replaces what it is given.
  XNavMeshUBuildTag::Collect(sources);
  EXPECT_TRUE(sources.empty());
}

TEST_F(NavMeshScene, ATerrainAloneIsWalkable) {
  GameObject* go = GameObject::Create("terrain");
  auto terrainData = std::make_shared<engine::TerrainData>();
  std::vector<float> heights(33 * 33);
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) heights[static_cast<size_t>(z * 33 + x)] = x * 0.01f;  // a gentle slope
  ASSERT_TRUE(terrainData->SetHeights(33, heights));
  terrainData->set_size({20, 2, 20});
  go->transform()->set_position({-10, 0, -10});
  go->AddComponent<engine::Terrain>()->set_terrainData(terrainData);
  go->AddComponent<XNavMeshUBuildTag>();
  XNavMeshUBuilder* b = Builder({}, false);
  EXPECT_GT(b->navMeshData->polygonCount(), 0);
  engine::NavMeshHit hit;
  // The query starts at height 2 and the slope there is about 0.48 high, well inside the search
  // distance of 3.
  ASSERT_TRUE(NavMesh::SamplePosition({5, 2, 0}, hit, 3, NavMesh::AllAreas));
  // x = 5 is 15 units from the terrain's edge at -10, so 15 / 20 * 32 = sample 24, with height
  // 0.24, times the terrain height of 2: 0.48.
  EXPECT_NEAR(hit.position.y, (5 + 10) / 20.0f * 32 * 0.01f * 2, 0.15f);
}

TEST_F(NavMeshScene, AnUnknownAgentTypeWarnsAndBuildsWithItsId) {
  engine::LogCapture log;
  Tagged("ground", meshes.floor);
  // Set up by hand because the Builder helper activates the object before an agent type could be
  // set.
  GameObject* go = GameObject::Create("builder");
  go->SetActive(false);
  auto* b = go->AddComponent<XNavMeshUBuilder>();
  b->buildSize = {20, 6, 20};
  b->navMeshSettings.agentTypeId = 5;
  go->SetActive(true);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "No build settings for agent type ID 5"));
  EXPECT_EQ(b->navMeshData->agentTypeID(), 5);
  EXPECT_GT(b->navMeshData->polygonCount(), 0);
}

TEST_F(NavMeshScene, RepeatedAsynchronousBuildsFollowTheObjectAndSwapIn) {
  Tagged("ground", meshes.floor);
  XNavMeshUBuilder* b = Builder();
  world.Step(kDt);  // starts the routine: its first build is asynchronous
  ASSERT_TRUE(b->buildOperation);
  ASSERT_GT(UntilBuilt(b), 0);
  EXPECT_EQ(b->navMeshData->sourceBounds().center.x, 0);
  // Moved by a tenth of the box: the next build's box moves with it.
  b->transform()->set_position({2, 0, 0});
  ASSERT_GT(UntilBuilt(b), 0);
  // Waiting twice is needed: the first operation may have fixed its box before the move, and only
  // the one after it is sure to see the new position. The step is 20 / 10 = 2, so x = 2 is just
  // enough to shift the box.
  ASSERT_GT(UntilBuilt(b), 0);
  EXPECT_EQ(b->navMeshData->sourceBounds().center.x, 2);
  EXPECT_GT(b->navMeshData->polygonCount(), 0);
}

TEST_F(NavMeshScene, ABuilderDisabledDuringAnAsynchronousBuildDropsTheResult) {
  Tagged("ground", meshes.floor);
  XNavMeshUBuilder* b = Builder();
  world.Step(kDt);
  // The operation and the data are held here so that both can still be examined after the builder
  // is disabled.
  auto op = b->buildOperation;
  ASSERT_TRUE(op);
  auto data = b->navMeshData;
  b->set_enabled(false);
  EXPECT_TRUE(data->IsDestroyed());
  // The background work is allowed to finish and a frame to pass, so the result had its chance to
  // be swapped in. The operation then counts as done but not as applied, since its data is already
  // destroyed.
  engine::NavWorker::WaitIdle();
  world.Step(kDt);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(static_cast<engine::NavMeshBuildOperation&>(*op).applied());
  // Enabled again: a new data object, built at once.
  b->set_enabled(true);
  EXPECT_NE(b->navMeshData, data);
  EXPECT_GT(b->navMeshData->polygonCount(), 0);
}

// Adds one baked floor with a wall, shared by the prefabs of a test, so that they differ only in
// tag, pose and whether they follow their object.
struct Prefabs : NavMeshScene {
  std::shared_ptr<engine::NavMeshData> data;
  void SetUp() override {
    data = meshes.Build();
    ASSERT_TRUE(data);
  }
  XNavMeshUPrefab* Prefab(const std::string& tag, bool follow, Vector3 at = {}) {
    GameObject* go = GameObject::Create("prefab");
    go->transform()->set_position(at);
    go->SetActive(false);
    auto* p = go->AddComponent<XNavMeshUPrefab>();
    p->navMeshTag = tag;
    p->updateWithTrans = follow;
    p->navMeshData = data;
    go->SetActive(true);
    return p;
  }
};

TEST_F(Prefabs, ARegisteredPrefabIsReAddedWhereItsObjectMoves) {
  XNavMeshUPrefab* p = Prefab("camp", true, {100, 0, 0});
  EXPECT_EQ(XNavMeshUPrefab::gNavMeshPrefabs.at("camp"), p);
  EXPECT_FALSE(NavMesh::onPreUpdate().empty());
  NavMeshPath path;
  // These points are (-5, 0, -5) and (-5, 0, 5) seen from the prefab at x = 100, so the same wall
  // lies between them.
  ASSERT_TRUE(NavMesh::CalculatePath({95, 0, -5}, {95, 0, 5}, NavMesh::AllAreas, path));
  const auto first = p->navMeshInstance;
  world.Step(kDt);
  EXPECT_EQ(p->navMeshInstance, first);  // still: nothing re-added
  p->transform()->set_position({200, 0, 0});
  world.Step(kDt);
  EXPECT_NE(p->navMeshInstance, first);
  // The old handle goes invalid when the data is added again, so a copy kept across a move is of
  // no further use.
  EXPECT_FALSE(first.valid());
  EXPECT_EQ(p->navMeshPrevPosition, Vector3(200, 0, 0));
  EXPECT_FALSE(NavMesh::CalculatePath({95, 0, -5}, {95, 0, 5}, NavMesh::AllAreas, path));
  ASSERT_TRUE(NavMesh::CalculatePath({195, 0, -5}, {195, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_GE(path.corners.size(), 3u);  // round the moved wall
  // Turned a quarter: re-added again.
  p->transform()->set_rotation(engine::Quaternion::Euler(0, 90, 0));
  const auto second = p->navMeshInstance;
  world.Step(kDt);
  EXPECT_NE(p->navMeshInstance, second);
}

TEST_F(Prefabs, DuplicateTagsLogAndTheSecondsRemovalDropsTheFirst) {
  engine::LogCapture log;
  XNavMeshUPrefab* a = Prefab("camp", true);
  XNavMeshUPrefab* b = Prefab("camp", true, {50, 0, 0});
  EXPECT_TRUE(log.Contains("duplication NavMeshPrefab | camp"));
  EXPECT_EQ(XNavMeshUPrefab::gNavMeshPrefabs.at("camp"), a);
  EXPECT_TRUE(b->navMeshInstance.valid());  // still adds its data
  // Removal goes by tag, not by component, so disabling the second takes the first's entry out of
  // the table.
  b->set_enabled(false);
  EXPECT_FALSE(XNavMeshUPrefab::gNavMeshPrefabs.contains("camp"));
  EXPECT_TRUE(NavMesh::onPreUpdate().empty());  // the last registration went: unsubscribed
  // a no longer follows moves.
  const auto placed = a->navMeshInstance;
  a->transform()->set_position({10, 0, 0});
  world.Step(kDt);
  // The first keeps its data in the old place, as moves are followed through the table and its
  // entry is gone.
  EXPECT_EQ(a->navMeshInstance, placed);
  // The next registration subscribes again.
  Prefab("tower", true);
  EXPECT_FALSE(NavMesh::onPreUpdate().empty());
}

TEST_F(Prefabs, UnfollowedAndUntaggedPrefabs) {
  XNavMeshUPrefab* still = Prefab("camp", false, {30, 0, 0});
  // A prefab that does not follow is left out of the table, yet its data is added and its position
  // recorded once.
  EXPECT_TRUE(XNavMeshUPrefab::gNavMeshPrefabs.empty());
  EXPECT_TRUE(still->navMeshInstance.valid());
  EXPECT_EQ(still->navMeshPrevPosition, Vector3(30, 0, 0));
  // Data is present here, so the missing tag alone makes the component switch itself off before
  // adding anything.
  XNavMeshUPrefab* untagged = Prefab("", true);
  EXPECT_FALSE(untagged->enabled());
  EXPECT_FALSE(untagged->navMeshInstance.valid());
  // Without data it only records its pose.
  data = nullptr;
  XNavMeshUPrefab* empty = Prefab("empty", false, {7, 0, 0});
  EXPECT_FALSE(empty->navMeshInstance.valid());
  EXPECT_EQ(empty->navMeshPrevPosition, Vector3(7, 0, 0));
}

TEST_F(NavMeshScene, TheAgentComponentTakesItsObjectsAgent) {
  GameObject* go = GameObject::Create("walker");
  // The engine's agent is added first, because the component looks for it when it is added itself;
  // no frame is stepped.
  auto* nav = go->AddComponent<engine::NavMeshAgent>();
  auto* agent = go->AddComponent<XNavMeshUAgent>();
  EXPECT_EQ(agent->navMeshAgent.Get(), nav);
}

}  // namespace
