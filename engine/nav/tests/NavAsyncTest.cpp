#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/AsyncOperation.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavWorker.h"
#include "engine/nav/tests/NavTestKit.h"

namespace {

using engine::NavMesh;
using engine::NavMeshPath;
using engine::Quaternion;
using engine::Vector3;

// Steps frames until the operation is done; the number of frames it took (or -1 past the limit).
int FramesUntilDone(engine::World& world, engine::AsyncOperation& op, int limit = 500) {
  for (int frames = 1; frames <= limit; ++frames) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    world.Step(1.0 / 60);
    if (op.isDone()) return frames;
  }
  return -1;
}

TEST(NavAsync, AnAsynchronousBuildRunsOnTheWorkerAndIsSwappedInAtTheNavigationStep) {
  engine::World world;
  navtest::FloorWithWall scene;
  auto data = std::make_shared<engine::NavMeshData>();
  EXPECT_TRUE(NavMesh::AddNavMeshData(data).valid());
  auto op = engine::NavMeshBuilder::UpdateNavMeshDataAsync(data, NavMesh::GetSettingsByID(0), scene.Sources(),
                                                           scene.box);
  ASSERT_TRUE(op);
  // However fast the worker is, nothing changes before a navigation step.
  engine::NavWorker::WaitIdle();
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(data->polygonCount(), 0);
  world.Step(1.0 / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_GT(data->polygonCount(), 0);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_GE(path.corners.size(), 3u);

  // A second build without the wall replaces the data within a bounded number of frames.
  std::vector<engine::NavMeshBuildSource> floorOnly = {scene.Sources()[0]};
  auto again = engine::NavMeshBuilder::UpdateNavMeshDataAsync(data, NavMesh::GetSettingsByID(0), floorOnly, scene.box);
  ASSERT_TRUE(again);
  const int frames = FramesUntilDone(world, *again);
  EXPECT_GT(frames, 0);
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.corners.size(), 2u);
}

TEST(NavAsync, DataDestroyedDuringTheBuildDropsTheResult) {
  engine::World world;
  navtest::FloorWithWall scene;
  auto data = std::make_shared<engine::NavMeshData>();
  auto op = engine::NavMeshBuilder::UpdateNavMeshDataAsync(data, NavMesh::GetSettingsByID(0), scene.Sources(),
                                                           scene.box);
  ASSERT_TRUE(op);
  engine::DestroyImmediate(data.get());
  data.reset();  // nothing but the job's weak handle is left
  EXPECT_GT(FramesUntilDone(world, *op), 0);
  EXPECT_FALSE(static_cast<engine::NavMeshBuildOperation&>(*op).applied());
}

TEST(NavAsync, RefusedSettingsStartNoBuild) {
  engine::World world;
  engine::LogCapture log;
  navtest::FloorWithWall scene;
  auto data = std::make_shared<engine::NavMeshData>();
  auto s = NavMesh::GetSettingsByID(0);
  s.overrideVoxelSize = true;
  s.voxelSize = 0;
  EXPECT_FALSE(engine::NavMeshBuilder::UpdateNavMeshDataAsync(data, s, scene.Sources(), scene.box));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "voxel size"));
  EXPECT_EQ(engine::NavWorker::PendingCount(), 0u);
}

TEST(NavAsync, ThePreUpdateEventIsRaisedOncePerFrameBeforeAgentsMove) {
  engine::World world;
  int raised = 0;
  auto handler = engine::Event<>::Handler(engine::CallbackKey::Token(&raised, 1), [&] { ++raised; });
  NavMesh::onPreUpdate().Add(handler);
  world.StepFrames(3, 1.0 / 60);
  EXPECT_EQ(raised, 3);
  NavMesh::onPreUpdate().Remove(handler);
  world.Step(1.0 / 60);
  EXPECT_EQ(raised, 3);
}

TEST(NavAsync, PosedInstancesAnswerAtTheirPoseAndDoNotJoin) {
  engine::World world;
  navtest::FloorWithWall scene;
  auto data = scene.Build();
  ASSERT_TRUE(data);
  // Moved 100 along x and turned a quarter about y: the wall now runs along x = 100, from z = 10
  // to z = -5, and the way round it passes z < -5.
  const Quaternion turn = Quaternion::Euler(0, 90, 0);
  auto instance = NavMesh::AddNavMeshData(data, {100, 0, 0}, turn);
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));  // nothing at the origin
  const Vector3 from = Vector3{100, 0, 0} + turn * Vector3{-5, 0, -5};
  const Vector3 to = Vector3{100, 0, 0} + turn * Vector3{-5, 0, 5};
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
  EXPECT_GE(path.corners.size(), 3u);
  EXPECT_LT(Vector3::Distance(path.corners.front(), from), 0.1f);  // y within a voxel
  // Back in the data's own space the corners go round the wall's end.
  const Quaternion back = Quaternion::Inverse(turn);
  for (size_t i = 1; i < path.corners.size(); ++i)
    EXPECT_FALSE(navtest::ThroughWall(back * (path.corners[i - 1] - Vector3{100, 0, 0}),
                                      back * (path.corners[i] - Vector3{100, 0, 0})));
  // A second instance of the same data at the origin: each answers on its own; no path between.
  EXPECT_TRUE(NavMesh::AddNavMeshData(data).valid());
  EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, from, NavMesh::AllAreas, path) &&
               path.status == engine::NavMeshPathStatus::PathComplete);
  instance.Remove();
  EXPECT_FALSE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
}

}  // namespace
