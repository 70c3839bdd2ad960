/*
 * Checks a camera's conversions between viewport, screen and world space, then the order in which
 * cameras render. The first test places one camera looking straight down, so the expected points
 * can be worked out by hand, and switches it from perspective to orthographic. The second records
 * camera names from pre-render callbacks during one world step and follows the tag lookup for the
 * main camera.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Vector3;

TEST(Cameras, ViewportAndScreenPointsRoundTrip) {
  engine::World world;
  engine::Screen::SetSize(1920, 1080);
  GameObject* go = GameObject::Create("cam");
  go->transform()->set_position({0, 10, 0});
  go->transform()->set_eulerAngles({90, 0, 0});  // looking straight down
  auto* cam = go->AddComponent<Camera>();

  // The z of a viewport point is its distance in front of the camera: 10 below y = 10 is the
  // origin.
  EXPECT_EQ(cam->ViewportToWorldPoint({0.5f, 0.5f, 10}), Vector3(0, 0, 0));
  for (Vector3 v : {Vector3(0, 0, 5), Vector3(1, 1, 20), Vector3(0.25f, 0.75f, 1)}) {
    EXPECT_EQ(cam->WorldToViewportPoint(cam->ViewportToWorldPoint(v)), v) << v;
  }
  // Half of 1920 by 1080 is (960, 540); the depth passes through unchanged.
  EXPECT_EQ(cam->ViewportToScreenPoint({0.5f, 0.5f, 3}), Vector3(960, 540, 3));
  engine::Ray ray = cam->ScreenPointToRay({960, 540, 0});
  EXPECT_EQ(ray.direction, Vector3::down());

  cam->set_orthographic(true);
  // The size is half the view's height: the top right corner is 5 up and 5 * 1920 / 1080 across,
  // and depth 2 below y = 10 gives y = 8.
  cam->set_orthographicSize(5);
  // The top of the view is the camera's up, world +z when looking down.
  EXPECT_EQ(cam->ViewportToWorldPoint({1, 1, 2}), Vector3(5 * 1920.0f / 1080.0f, 8, 5));
}

TEST(Cameras, RenderByDepthAndMainByTag) {
  engine::World world;
  std::vector<std::string> order;
  auto make = [&](const char* name, float depth) {
    auto* c = GameObject::Create(name)->AddComponent<Camera>();
    c->set_depth(depth);
    c->onPreRender() += engine::Callback<void(Camera*)>(
        engine::CallbackKey::Token(c, 1),
        [&order](Camera* cam) { order.push_back(cam->gameObject()->name()); });
    return c;
  };
  Camera* ui = make("UICamera", 10);
  Camera* mainCam = make("Main Camera", -1);
  make("Overlay", 10);  // equal depths keep the order the cameras started running in
  Camera* off = make("Off", 0);
  off->set_enabled(false);
  mainCam->gameObject()->set_tag("MainCamera");
  EXPECT_EQ(Camera::main(), mainCam);
  world.Step(0.1);
  EXPECT_EQ(order, (std::vector<std::string>{"Main Camera", "UICamera", "Overlay"}));
  EXPECT_EQ(ui->renderCount(), 1);
  EXPECT_EQ(off->renderCount(), 0);
  // With its object gone the tag lookup finds nothing. The count of 2 is UICamera and Overlay, as
  // the disabled camera is left out.
  engine::DestroyImmediate(mainCam->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCamerasCount(), 2);
}

}  // namespace
