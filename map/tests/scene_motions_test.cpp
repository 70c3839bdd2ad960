// Objects that move on their own: the bob along a direction, the spin with a nod, and the test
// turner's light direction by yaw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "map/XFlyCam.h"
#include "map/XSceneMotions.h"

namespace {

// Half a second is a quarter of the period of 2. The bob is expected 0.3 above its start there, so
// y goes from 2 to 2.3 while x stays 1. The spin is held to 20 degrees a second, which makes a yaw
// of 10.
TEST(SceneMotions, TheOscillatorBobsFromWhereItStartedAndTheRotationSpinsWithTime) {
  engine::World world;
  engine::GameObject* go = engine::GameObject::Create("bob");
  go->transform()->set_position({1, 2, 3});
  auto* bob = go->AddComponent<XMotionOscillator>();
  bob->period = 2;
  auto* spin = engine::GameObject::Create("spin")->AddComponent<XSimpleRotation>();
  spin->pitchAmount = 0;
  for (int i = 0; i < 25; ++i) world.Step(0.02f);  // 0.5 s
  EXPECT_EQ(bob->startPosition, (engine::Vector3{1, 2, 3}));
  const engine::Vector3 p = go->transform()->position();
  EXPECT_NEAR(p.y, 2.3, 1e-3);
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(spin->transform()->localEulerAngles().y, 20 * 0.5, 0.05);
}

// The expected values fit 10 * (yaw - 90) / 90 up to 180, so 45 gives -5 and 135 gives 5. Past 180
// they fall back the same way, to 5 at 225 and -10 at 360. A yaw of 0 or -10 gives zero, so 0 and
// 360 differ.
TEST(SceneMotions, TheLightDirectionFollowsTheYawQuarterByQuarter) {
  struct Case {
    float yaw, x, z;
  };
  for (const Case& c : {Case{45, -5, -1.5f}, Case{0, 0, 0}, Case{90, 0, 0}, Case{135, 5, 1.5f}, Case{180, 10, 3},
                        Case{225, 5, 1.5f}, Case{315, -5, -1.5f}, Case{360, -10, -3}, Case{-10, 0, 0}}) {
    const engine::Vector2 v = TestLightDirRotate::LightDirForYaw(c.yaw, 10, 3);
    EXPECT_NEAR(v.x, c.x, 1e-4) << c.yaw;
    // The result is a 2D vector whose y holds the light's z.
    EXPECT_NEAR(v.y, c.z, 1e-4) << c.yaw;
  }
}

TEST(SceneMotions, TheTestTurnerWritesTheLightDirectionToItsMaterial) {
  engine::World world;
  engine::GameObject* go = engine::GameObject::Create("turner");
  // Kept inactive until the material, the yaw and lightRotateAuto are set, so that activation
  // finds them in place. lightDirEnable is checked right after it, before any step.
  go->SetActive(false);
  go->transform()->set_localEulerAngles({0, 45, 0});
  auto mat = engine::Material::Create("lit");
  // The 7 and 9 must survive, as the turner replaces x and z and leaves y and w alone.
  mat->SetVector(TestLightDirRotate::kDirLightAngle, {1, 7, 1, 9});
  go->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(mat);
  auto* turner = go->AddComponent<TestLightDirRotate>();
  turner->lightRotateAuto = true;
  go->SetActive(true);
  EXPECT_TRUE(turner->lightDirEnable);
  world.Step(0.02f);
  const engine::Vector4 v = mat->GetVector(TestLightDirRotate::kDirLightAngle);
  EXPECT_NEAR(v.x, -5, 1e-3);
  EXPECT_NEAR(v.z, -1.5, 1e-3);
  EXPECT_EQ(v.y, 7);
  EXPECT_EQ(v.w, 9);
}

}  // namespace

namespace {

struct FlyCamera : ::testing::Test {
  engine::World world;
  // The waypoint list is static and outlives the test. This body runs before the world member is
  // destroyed, so the list is emptied first.
  ~FlyCamera() override { WaypointCam::waypoints.clear(); }
};

TEST_F(FlyCamera, WaypointsAreTheHolderAndItsTreeAndTheCameraFliesThemInALoop) {
  engine::GameObject* holder = engine::GameObject::Create("route");
  holder->transform()->set_position({0, 0, 100});
  engine::GameObject* a = engine::GameObject::Create("a");
  a->transform()->SetParent(holder->transform());
  a->transform()->set_position({100, 0, 100});
  engine::GameObject* b = engine::GameObject::Create("b");
  b->transform()->SetParent(a->transform());
  b->transform()->set_position({100, 0, 0});
  // Added last because the list is read straight after, with no step between: the tree has to be
  // complete by now.
  holder->AddComponent<WaypointCam>();
  ASSERT_EQ(WaypointCam::waypoints.size(), 3u);
  EXPECT_EQ(WaypointCam::waypoints[0].Get(), holder->transform());
  EXPECT_EQ(WaypointCam::waypoints[2].Get(), b->transform());

  auto* cam = engine::GameObject::Create("cam")->AddComponent<FlyCam>();
  cam->rotateSpeed = 100;  // turns fully within a frame
  world.Step(0.1f);
  const engine::Vector3 p = cam->transform()->position(), f = cam->transform()->forward();
  EXPECT_NEAR(p.z, 1, 1e-4);  // faced the first waypoint, then flew 10 x 0.1 towards it
  EXPECT_NEAR(f.z, 1, 1e-4);
  EXPECT_EQ(cam->currentWaypoint, 0);  // still far
  cam->magnitudeMax = 1e6f;  // every waypoint counts as reached
  // One waypoint is passed in each step, and after index 2 the route wraps to 0.
  for (int expected : {1, 2, 0}) {
    world.Step(0.1f);
    EXPECT_EQ(cam->currentWaypoint, expected);
  }
}

}  // namespace
