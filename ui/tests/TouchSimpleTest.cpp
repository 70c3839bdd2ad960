// The free-look touch camera: pans move or rotate it, pinches and the wheel move it along its view.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "foundation/XMath.h"
#include "ui/tests/TouchTestKit.h"
#include "ui/touch/XTouchSimple.h"

namespace {

struct TouchCamera : touchtest::TouchWorld {
  TouchCamera() {
    auto* go = engine::GameObject::Create("viewer");
    camera = go->AddComponent<engine::Camera>();
    go->AddComponent<XTouchKit>();
    // looking straight down from 10 units up
    go->transform()->set_position({0, 10, 0});
    go->transform()->set_eulerAngles({90, 0, 0});
    simple = go->AddComponent<XTouchSimple>();
  }
  engine::Vector3 Position() const { return camera->transform()->position(); }
  engine::Camera* camera = nullptr;
  XTouchSimple* simple = nullptr;
};

TEST_F(TouchCamera, AddsItsPanAndPinchUnderItsTagWhileEnabled) {
  XTouchKit* kit = simple->xToucher();
  EXPECT_EQ(kit->GetTouchCountByTag("XTouchSimple"), 2);
  simple->set_enabled(false);
  EXPECT_EQ(kit->GetTouchCountByTag("XTouchSimple"), 0);
  EXPECT_TRUE(this->kit->_gestureRecognizers.empty());
}

TEST_F(TouchCamera, APanKeepsTheGroundPointUnderTheFinger) {
  const engine::Vector3 ground0 = XMath::CalcScreenToPlaneYCrossPoint(*camera, 540, 960);
  Play("1 0 Began 540 960\n2 0 Moved 640 960\n3 0 Moved 740 960\n");
  // the ground point first touched is under the finger again
  const engine::Vector3 under = XMath::CalcScreenToPlaneYCrossPoint(*camera, 740, 960);
  EXPECT_NEAR(under.x, ground0.x, 1e-3);
  EXPECT_NEAR(under.z, ground0.z, 1e-3);
  EXPECT_NEAR(Position().y, 10, 1e-4);
  EXPECT_LT(Position().x, 0);
}

TEST_F(TouchCamera, ZWithXRotatesAboutXOnlyAndAZeroDifferenceMovesInstead) {
  engine::Input::InjectKeyDown(engine::KeyCode::Z);
  engine::Input::InjectKeyDown(engine::KeyCode::X);
  const engine::Vector3 before = Position();
  Play("1 0 Began 540 960\n2 0 Moved 640 960\n3 0 Moved 740 960\n");
  EXPECT_TRUE(simple->isHoldKeyCodeX);
  EXPECT_FALSE(simple->isHoldKeyCodeY);
  EXPECT_EQ(Position(), before);
  const engine::Vector3 euler = camera->transform()->eulerAngles();
  EXPECT_NE(euler.x, 90.0f);
  EXPECT_NEAR(euler.y, 0, 1e-3);
  EXPECT_NEAR(euler.z, 0, 1e-3);

  // X alone picks the y axis, on which ground points never differ: the camera moves
  engine::Input::InjectKeyUp(engine::KeyCode::Z);
  camera->transform()->set_eulerAngles({90, 0, 0});
  Play("1 0 Ended 740 960\n2 0 Began 540 960\n3 0 Moved 640 960\n4 0 Moved 740 960\n");
  EXPECT_TRUE(simple->isHoldKeyCodeY);
  EXPECT_LT(Position().x, before.x);
}

TEST_F(TouchCamera, TheWheelAndPinchesMoveAlongTheView) {
  engine::Input::InjectAxis("Mouse ScrollWheel", 0.1f);
  world.Step(0.1);
  EXPECT_NEAR(Position().y, 60, 1e-3);  // 100 * 0.1 * 5 units backwards
  // spreading fingers (a positive step) move it back by pinchDelta per event, closing ones forward;
  // the first move only begins the pinch
  Play("1 0 Began 400 960\n1 1 Began 600 960\n2 1 Moved 700 960\n3 1 Moved 800 960\n4 1 Moved 900 960\n");
  EXPECT_NEAR(Position().y, 70, 1e-3);
  Play("1 1 Moved 800 960\n1 0 Stationary 400 960\n");
  EXPECT_NEAR(Position().y, 65, 1e-3);
}

TEST_F(TouchCamera, APanOverTheHorizonMovesNothing) {
  camera->transform()->set_eulerAngles({0, 0, 0});  // looking along the ground
  const engine::Vector3 before = Position();
  Play("1 0 Began 540 900\n2 0 Moved 540 960\n3 0 Moved 540 1000\n");
  EXPECT_TRUE(std::isfinite(Position().x) && std::isfinite(Position().y) && std::isfinite(Position().z));
  EXPECT_EQ(Position(), before);
}

TEST_F(TouchCamera, WithoutItsCompanionsItDoesNothingAndSaysSoOnce) {
  engine::LogCapture log;
  auto* lonely = engine::GameObject::Create("lonely")->AddComponent<XTouchSimple>();
  engine::Input::InjectAxis("Mouse ScrollWheel", 0.1f);
  world.Step(0.1);
  engine::Input::InjectAxis("Mouse ScrollWheel", 0.1f);
  world.Step(0.1);
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            (touchtest::Names{"XTouchSimple | lonely | needs a camera and an XTouchKit on its object"}));
  EXPECT_EQ(lonely->transform()->position(), engine::Vector3(0, 0, 0));
}

}  // namespace
