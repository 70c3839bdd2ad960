// Camera paths: the curve runs through its waypoints, positions convert between path units,
// distance and the normalised fraction, and standardising wraps a loop and clamps an open path.
#include <gtest/gtest.h>

#include "engine/CameraPath.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using engine::PathPositionUnits;
using engine::Vector3;

// Compares each axis on its own within an absolute tolerance, so a failure shows which component
// is off. The slack is needed because points found by distance along the curve carry rounding
// error.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Gives each test a fresh world. GameObject::Create takes no world argument, so the world member
// has to exist before Make is called.
struct CameraPaths : ::testing::Test {
  engine::World world;
  engine::CameraPath* Make(std::vector<Vector3> points, bool looped) {
    auto* path = engine::GameObject::Create("path")->AddComponent<engine::CameraPath>();
    path->set_waypoints(std::move(points));
    path->set_looped(looped);
    return path;
  }
};

TEST_F(CameraPaths, AnOpenPathRunsThroughItsWaypointsInEveryUnitAndClampsOutside) {
  engine::CameraPath* path = Make({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false);
  // The waypoints lie at y = 0 and the path's object at y = 5; the points expected below have y =
  // 5, so waypoints are relative to the object's transform.
  path->transform()->set_position({0, 5, 0});
  EXPECT_NEAR(path->PathLength(), 20, 1e-3);
  // Path units count segments: an open path of three waypoints has two, so its last waypoint sits
  // at 2.
  EXPECT_EQ(path->MaxUnit(PathPositionUnits::PathUnits), 2);
  EXPECT_EQ(path->MaxUnit(PathPositionUnits::Normalized), 1);
  // One point named three ways: path unit 1 is the second waypoint, which is 10 of 20 along the
  // path and so the fraction 0.5.
  for (auto [pos, units] : {std::pair{1.0f, PathPositionUnits::PathUnits}, std::pair{10.0f, PathPositionUnits::Distance},
                            std::pair{0.5f, PathPositionUnits::Normalized}})
    ExpectNear(path->EvaluatePositionAtUnit(pos, units), {10, 5, 0});
  // The orientation's forward axis follows the direction of travel, here +x.
  ExpectNear(path->EvaluateOrientationAtUnit(5, PathPositionUnits::Distance) * Vector3::forward(), {1, 0, 0});
  EXPECT_EQ(path->StandardizeUnit(-5, PathPositionUnits::Distance), 0);
  EXPECT_NEAR(path->StandardizeUnit(25, PathPositionUnits::Distance), 20, 1e-3);
  ExpectNear(path->EvaluatePositionAtUnit(99, PathPositionUnits::Distance), {20, 5, 0});
  // Distance to path units and back must return the same 13, so the two conversions have to stay
  // inverses of each other.
  EXPECT_NEAR(path->FromPathUnits(path->ToPathUnits(13, PathPositionUnits::Distance), PathPositionUnits::Distance), 13,
              1e-3);
}

TEST_F(CameraPaths, ALoopedPathWrapsAndItsEndMeetsItsStart) {
  engine::CameraPath* path = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
  // The loop's closing segment from the last waypoint to the first counts too, so four waypoints
  // give a maximum of 4, not 3.
  EXPECT_EQ(path->MaxUnit(PathPositionUnits::PathUnits), 4);
  // Wrapping goes by whole laps of 4: 5.5 - 4 = 1.5, and below zero -0.5 + 4 = 3.5.
  EXPECT_NEAR(path->StandardizeUnit(5.5f, PathPositionUnits::PathUnits), 1.5f, 1e-6);
  EXPECT_NEAR(path->StandardizeUnit(-0.5f, PathPositionUnits::PathUnits), 3.5f, 1e-6);
  const float length = path->PathLength();
  EXPECT_GT(length, 40);  // through every corner, bowing out between them
  EXPECT_LT(length, 44);
  EXPECT_NEAR(path->StandardizeUnit(length + 1, PathPositionUnits::Distance), 1, 1e-3);
  ExpectNear(path->EvaluatePositionAtUnit(2, PathPositionUnits::PathUnits), {10, 0, 10});
  // The full length wraps to distance 0, which is the first waypoint.
  ExpectNear(path->EvaluatePositionAtUnit(length, PathPositionUnits::Distance), {0, 0, 0});
  // The corners form a square, so the four segments are equally long and three quarters of the
  // length ends at the fourth waypoint.
  ExpectNear(path->EvaluatePositionAtUnit(0.75f, PathPositionUnits::Normalized), {0, 0, 10});
  // Through the last waypoint the loop runs back towards the first.
  ExpectNear(path->EvaluateOrientationAtUnit(3.5f, PathPositionUnits::PathUnits) * Vector3::forward(), {0, 0, -1});
}

TEST_F(CameraPaths, TooFewWaypointsGiveAnEmptyPath) {
  // A looped path of length 0 has no lap to wrap by: every distance becomes 0 and evaluates to the
  // single waypoint.
  engine::CameraPath* path = Make({{1, 2, 3}}, true);
  EXPECT_EQ(path->PathLength(), 0);
  EXPECT_EQ(path->StandardizeUnit(7, PathPositionUnits::Distance), 0);
  ExpectNear(path->EvaluatePositionAtUnit(7, PathPositionUnits::Distance), {1, 2, 3});
}

}  // namespace
