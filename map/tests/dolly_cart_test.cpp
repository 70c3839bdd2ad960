// The camera dolly on a path of length 100: target moves by speed and by time, the way round a
// loop, constant motion, and the look-at that copies a camera's facing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/AssetBundle.h"
#include "engine/Camera.h"
#include "engine/CameraPath.h"
#include "engine/Ease.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "map/XMapBundleTypes.h"
#include "map/XSceneLookAtCam.h"
#include "map/XSceneMotions.h"
#include "map/XTralvoDollyCart.h"

namespace {

using Move = XTralvoDollyCart::XDollyMoveType;

// Members are initialised in declaration order, so the world exists before the path object is
// created. The cart stays null until a test calls Build.
struct DollyCart : ::testing::Test {
  engine::World world;
  engine::CameraPath* path = engine::GameObject::Create("path")->AddComponent<engine::CameraPath>();
  XTralvoDollyCart* cart = nullptr;

  // Along z: a loop out to 50 and back (length 100), or an open run to 100.
  void Build(bool looped) {
    // On the loop the way back counts as well, so two points 50 apart give a length of 100, and
    // distances 10 and 90 are the same place on opposite legs.
    path->set_looped(looped);
    path->set_waypoints(looped ? std::vector<engine::Vector3>{{0, 0, 0}, {0, 0, 50}}
                               : std::vector<engine::Vector3>{{0, 0, 0}, {0, 0, 100}});
    engine::GameObject* go = engine::GameObject::Create("rig");
    // The rig is inactive while the cart is added and given its path, so enabling happens only
    // when a test activates it. By then the path is set and a test may already have placed the
    // cart.
    go->SetActive(false);
    cart = go->AddComponent<XTralvoDollyCart>();
    cart->dollyPath = path;
  }
  // Steps until the move ends (or a frame budget runs out); answers the frames taken.
  int RunMove(float dt, int budget = 10000) {
    int frames = 0;
    // The budget keeps a move that never ends from hanging the test; callers then check
    // dollyMoving() or the frame count.
    while (cart->dollyMoving() && frames < budget) {
      world.Step(dt);
      ++frames;
    }
    return frames;
  }
};

TEST_F(DollyCart, EnablingPlacesTheCartOnItsPathOnce) {
  Build(false);
  cart->SetDollyCartPosition(30);  // placed: the enable does not place again
  cart->gameObject()->SetActive(true);
  EXPECT_TRUE(cart->awakeInit());
  EXPECT_NEAR(cart->transform()->position().z, 30, 0.05);
  cart->SetDollyCartPosition(150);
  EXPECT_NEAR(cart->dollyPosition(), 100, 1e-3);  // clamped on an open path
}

TEST_F(DollyCart, OnALoopTheShorterWayRoundRunsBackwardsAndEndsOnTheTarget) {
  Build(true);
  EXPECT_NEAR(path->PathLength(), 100, 1e-3);
  cart->gameObject()->SetActive(true);
  cart->SetDollyCartPosition(10);
  // From 10 to 90 is 80 forwards but only 20 backwards across the start of the loop, hence
  // direction -1.
  cart->dollyMoveToPos = 90;
  cart->dollyMoveSpeed = 7;  // steps far wider than the near window
  cart->DollyCartMove();
  EXPECT_EQ(cart->dollyMoveDir(), -1);
  world.Step(0.5f);
  // One step is 7 * 0.5 = 3.5, so 10 becomes 6.5.
  EXPECT_NEAR(cart->dollyPosition(), 6.5f, 1e-4);
  EXPECT_LT(RunMove(0.5f), 10);
  EXPECT_FALSE(cart->dollyMoving());
  // Steps of 3.5 do not divide the way of 20: the sixth would carry the cart 21 units back, to 89.
  // The exact comparison demands that it is set on the target instead of being left past it.
  EXPECT_EQ(cart->dollyPosition(), 90);
}

TEST_F(DollyCart, AnOpenPathNeverSendsTheCartAwayFromItsTarget) {
  Build(false);
  cart->gameObject()->SetActive(true);
  cart->SetDollyCartPosition(10);
  cart->dollyMoveToPos = 250;  // cut to the length first
  cart->dollyMoveSpeed = 40;
  cart->DollyCartMove();
  // The cut value is written back to the public field, so what a caller reads after the start may
  // differ from what it set.
  EXPECT_EQ(cart->dollyMoveToPos, 100);
  EXPECT_EQ(cart->dollyMoveDir(), 1);
  RunMove(0.1f, 100);
  EXPECT_FALSE(cart->dollyMoving());
  EXPECT_EQ(cart->dollyPosition(), 100);
  EXPECT_NEAR(cart->transform()->position().z, 100, 1e-3);
}

TEST_F(DollyCart, ATimedMoveFollowsTheOutQuadraticEaseAndEndsOnTheTarget) {
  // Bundles store the ease as a number, as the rig test below does with 1 for Linear, so
  // renumbering the enum would change the motion of stored rigs.
  EXPECT_EQ(static_cast<int>(engine::Ease::OutQuad), 6);
  Build(false);
  cart->gameObject()->SetActive(true);
  cart->SetDollyCartPosition(20);
  cart->dollyMoveType = Move::MoveByTime;
  cart->dollyMoveToPos = 60;
  cart->DollyCartMove();
  EXPECT_EQ(cart->dollyMoveRange(), 40);
  EXPECT_EQ(cart->dollyMoveEase, engine::Ease::OutQuad);
  world.Step(0.5f);  // eased at p = 0: still at the start
  EXPECT_NEAR(cart->dollyPosition(), 20, 1e-4);
  world.Step(0.5f);  // p = 0.25 of 2 s: 40 * 0.25 * 1.75
  EXPECT_NEAR(cart->dollyPosition(), 20 + 40 * 0.4375f, 1e-3);
  // The remaining frames are eased at p = 0.5, 0.75 and 1. As the first frame is spent at p = 0, a
  // move of 2 s takes five steps of 0.5 s, not four.
  EXPECT_EQ(RunMove(0.5f), 3);
  EXPECT_EQ(cart->dollyPosition(), 60);
  EXPECT_NEAR(cart->transform()->position().z, 60, 1e-3);
}

TEST_F(DollyCart, ATimedMoveWithoutDurationEndsAtOnceOnItsTarget) {
  Build(true);
  cart->gameObject()->SetActive(true);
  cart->SetDollyCartPosition(10);
  cart->dollyMoveType = Move::MoveByTime;
  // Neither duration can serve as a divisor for the progress: 0 would give an infinite or
  // undefined value, -1 a negative one. One step must still finish the move with a finite
  // position.
  for (float duration : {0.0f, -1.0f}) {
    cart->dollyMoveDuration = duration;
    // The first pass goes from 10 to 90 and the second from 90 back to 10, so both have a real way
    // to go and both cross the start of the loop.
    cart->dollyMoveToPos = cart->dollyPosition() < 50 ? 90 : 10;  // the way round the loop
    cart->DollyCartMove();
    world.Step(0.02f);
    EXPECT_FALSE(cart->dollyMoving());
    EXPECT_EQ(cart->dollyPosition(), cart->dollyMoveToPos);
    EXPECT_TRUE(std::isfinite(cart->transform()->position().z));
    EXPECT_NEAR(cart->transform()->position().z, 10, 1e-3);  // 90 and 10 are one place on this loop
  }
}

TEST_F(DollyCart, AutoSpeedMovesTwoUnitsASecondInTheLastDirectionAndNeverEnds) {
  Build(true);
  cart->gameObject()->SetActive(true);
  cart->SetDollyCartPosition(10);
  cart->dollyMoveToPos = 90;
  cart->DollyCartMove();  // direction -1
  // The speed is set after DollyCartMove because that call chooses the direction which the
  // constant motion then keeps. At 2 units a second a step of 0.5 s is one unit, so ten steps lead
  // from 10 to 0 and the next one wraps to 99.
  cart->dollyMoveAutoSpeed = 2;
  for (int i = 0; i < 10; ++i) world.Step(0.5f);
  EXPECT_NEAR(cart->dollyPosition(), 0, 1e-3);
  world.Step(0.5f);
  EXPECT_NEAR(cart->dollyPosition(), 99, 1e-3);  // wrapped
  EXPECT_TRUE(cart->dollyMoving());
}

TEST(SceneLookAtCam, TheObjectFacesTheCameraWayWhenItStarts) {
  engine::World world;
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  cam->transform()->set_eulerAngles({30, 45, 0});
  auto* look = engine::GameObject::Create("board")->AddComponent<XSceneLookAtCam>();
  look->camToLook = cam;
  world.Step(0.02f);
  // The two forward vectors are compared, not the direction from the board to the camera: the
  // object turns parallel to the camera's view.
  const engine::Vector3 f = look->transform()->forward(), c = cam->transform()->forward();
  EXPECT_NEAR(f.x, c.x, 1e-5);
  EXPECT_NEAR(f.y, c.y, 1e-5);
  EXPECT_NEAR(f.z, c.z, 1e-5);
}

}  // namespace

namespace {

TEST(DollyCartBundle, ARigFromATemplateRidesItsOwnPath) {
  using engine::jet::WriteValue;
  engine::World world;
  // The template names its components by string, so the map types are registered before the bundle
  // is loaded.
  XMapBundleTypes::Register();
  auto v3 = [](float x, float y, float z) { return WriteValue::Floats(engine::jet::ValueType::Vector3, {x, y, z, 0}); };
  std::vector<engine::jet::WriteObject> o(2);
  o[0].name = "rig";
  // Object(1) is an index into the object list o, here the child "path"; the parent value of 0
  // further down is an index of the same kind.
  o[0].components = {engine::jet::WriteComponent{"XTralvoDollyCart",
                                                 true,
                                                 {{"dollyPath", WriteValue::Object(1)},
                                                  {"dollyMoveType", WriteValue::Int(1)},
                                                  {"dollyMoveDuration", WriteValue::Float(4)},
                                                  {"dollyMoveEase", WriteValue::Int(1)}}},
                     engine::jet::WriteComponent{"XMotionOscillator", true, {{"period", WriteValue::Float(2)}}}};
  o[1].name = "path";
  o[1].parent = 0;
  o[1].components = {engine::jet::WriteComponent{
      "CameraPath", true, {{"waypoints", WriteValue::Array({v3(0, 0, 0), v3(0, 0, 50)})}, {"looped", WriteValue::Bool(true)}}}};
  engine::jet::Writer w("map_dolly.jet");
  w.AddTemplate("assets/res/map/dolly.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("dolly");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* cart = copy->GetComponent<XTralvoDollyCart>();
  ASSERT_NE(cart, nullptr);
  auto* path = copy->transform()->Find("path")->gameObject()->GetComponent<engine::CameraPath>();
  // The reference must lead to the path inside the copy, not to the one in the prefab; otherwise
  // copies would share one path.
  EXPECT_EQ(cart->dollyPath.Get(), path);
  EXPECT_TRUE(path->looped());
  EXPECT_NEAR(path->PathLength(), 100, 1e-3);
  EXPECT_EQ(cart->dollyMoveType, Move::MoveByTime);
  EXPECT_EQ(cart->dollyMoveDuration, 4);
  EXPECT_EQ(cart->dollyMoveEase, engine::Ease::Linear);
  EXPECT_EQ(cart->dollyPosUnits, engine::PathPositionUnits::Distance);  // not stored: the default
  ASSERT_NE(copy->GetComponent<XMotionOscillator>(), nullptr);
  EXPECT_EQ(copy->GetComponent<XMotionOscillator>()->period, 2);
}

}  // namespace
