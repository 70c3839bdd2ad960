// The view visibility components: which objects count as seen by the world map, a city camera
// and a seeker's camera, what they switch and park, and when the scripts hear of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/script/ScriptState.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "map/XCityViewVisible.h"
#include "map/XMapViewVisible.h"
#include "map/XViewSeeker.h"
#include "map/XWorldMap.h"

namespace {

using engine::Vector3;

// A script function that records its boolean argument in the global list `seen`.
struct ScriptLog {
  script::State state;
  lua_State* L = state.L();
  ScriptLog() { state.DoString("seen = {}; function onSeen(v) seen[#seen + 1] = v end"); }
  script::LuaFunctionPtr Function(const char* name = "onSeen") {
    lua_getglobal(L, name);
    auto f = state.ToFunction(L, -1);
    lua_pop(L, 1);
    return f;
  }
  std::vector<bool> Seen() {
    std::vector<bool> out;
    lua_getglobal(L, "seen");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
      lua_rawgeti(L, -1, i);
      out.push_back(lua_toboolean(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return out;
  }
};

struct MapViewVisibleTest : ::testing::Test {
  engine::World world;
  ScriptLog log;
  XWorldMap* map = nullptr;
  engine::GameObject* obj = nullptr;
  XMapViewVisible* vis = nullptr;
  engine::MeshRenderer* renderer = nullptr;

  MapViewVisibleTest() {
    auto* cam = engine::GameObject::Create("MapCamera")->AddComponent<engine::Camera>();
    cam->transform()->set_position({0, 30, -40});
    cam->transform()->set_eulerAngles({50, 0, 0});
    map = engine::GameObject::Create("WorldMap")->AddComponent<XWorldMap>();
    map->mapCamera = cam;
    map->isMapActive = true;
    world.Step(0.02);  // the first view
    obj = engine::GameObject::Create("Unit");
    auto* child = engine::GameObject::Create("Body");
    child->transform()->SetParent(obj->transform(), false);
    renderer = child->AddComponent<engine::MeshRenderer>();
    vis = obj->AddComponent<XMapViewVisible>();
    vis->mapWorld = map;
    vis->behavMask = 8;  // mesh renderers
    vis->onMapViewVisible = log.Function();
  }
  Vector3 Seen() const { return {map->mapViewCenter.x, 0, map->mapViewCenter.z}; }
};

TEST_F(MapViewVisibleTest, ParksUnseenObjectsAndCorrectsOthersMoves) {
  obj->transform()->set_position({1000, 0, 1000});
  world.Step(0.02);  // the first answer is always applied
  EXPECT_EQ(log.Seen(), std::vector<bool>{false});
  EXPECT_FLOAT_EQ(obj->transform()->position().y, 5000);
  EXPECT_FALSE(renderer->enabled());
  world.StepFrames(3, 0.02);
  EXPECT_EQ(log.Seen().size(), 1u);  // no change, no call

  // Someone else brings it down while it should be hidden: parked again, told again.
  obj->transform()->set_position({1000, 0, 1000});
  world.Step(0.02);
  EXPECT_EQ(log.Seen(), (std::vector<bool>{false, false}));
  EXPECT_FLOAT_EQ(obj->transform()->position().y, 5000);

  obj->transform()->set_position(Seen() + Vector3(0, 5000, 0));
  world.Step(0.02);
  EXPECT_EQ(log.Seen(), (std::vector<bool>{false, false, true}));
  EXPECT_FLOAT_EQ(obj->transform()->position().y, 0);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_TRUE(vis->isVisible);

  vis->DisableMapViewVisible();
  world.Step(0.02);
  EXPECT_FALSE(vis->enabled());
  EXPECT_FLOAT_EQ(obj->transform()->position().y, 5000);
  EXPECT_EQ(log.Seen().size(), 3u);
}

TEST_F(MapViewVisibleTest, ALineCountsWhenItCrossesTheViewCircle) {
  vis->isLine = true;
  obj->transform()->set_position({1000, 0, 1000});  // the object's own place does not count
  vis->lineBegin = Seen() + Vector3(-5000, 0, 0);
  vis->lineEnd = Seen() + Vector3(5000, 0, 0);
  world.Step(0.02);
  EXPECT_EQ(log.Seen(), std::vector<bool>{true});
  vis->lineBegin = Seen() + Vector3(-5000, 0, 3000);
  vis->lineEnd = Seen() + Vector3(5000, 0, 3000);
  world.Step(0.02);
  EXPECT_EQ(log.Seen(), (std::vector<bool>{true, false}));
}

TEST_F(MapViewVisibleTest, AScriptDestroyingTheObjectInsideTheCallIsSafe) {
  log.state.DoString("function onKill(v) seen[#seen + 1] = v; Kill() end");
  lua_pushlightuserdata(log.L, obj);
  lua_pushcclosure(
      log.L,
      [](lua_State* L) {
        engine::DestroyImmediate(static_cast<engine::GameObject*>(lua_touserdata(L, lua_upvalueindex(1))));
        return 0;
      },
      1);
  lua_setglobal(log.L, "Kill");
  vis->onMapViewVisible = log.Function("onKill");
  obj->transform()->set_position({1000, 0, 1000});
  world.StepFrames(2, 0.02);
  EXPECT_EQ(log.Seen(), std::vector<bool>{false});
}

// ---- the city camera

struct CityViewVisibleTest : ::testing::Test {
  engine::World world;
  ScriptLog log;
  engine::Camera* cam = nullptr;
  engine::GameObject* obj = nullptr;
  XCityViewVisible* city = nullptr;

  CityViewVisibleTest() {
    engine::Screen::SetSize(800, 600);
    cam = engine::GameObject::Create("CityCamera")->AddComponent<engine::Camera>();
    cam->set_orthographic(true);
    cam->set_orthographicSize(300);  // one unit per pixel, the screen centred on the origin
    obj = engine::GameObject::Create("Building");
    obj->transform()->set_position({0, 0, 10});
    city = obj->AddComponent<XCityViewVisible>();
    city->cityCamera = cam;
    city->onMapViewVisible = log.Function();
  }
  // World x of the screen's pixel column px.
  static float WorldX(float px) { return px - 400; }
};

TEST_F(CityViewVisibleTest, TheScreenWidenedBy100PixelsCountsAsSeen) {
  world.Step(0.02);  // the camera is sampled after the test: nothing yet
  EXPECT_TRUE(log.Seen().empty());
  EXPECT_TRUE(city->cityCameraVisible);
  EXPECT_FLOAT_EQ(city->screenRect().x, -100);
  EXPECT_FLOAT_EQ(city->screenRect().width, 1000);

  struct Case {
    float px;
    bool seen;
  } cases[] = {{-100, true}, {-101, false}, {400, true}, {899, true}, {900, false}};
  std::vector<bool> want;
  for (const Case& c : cases) {
    obj->transform()->set_position({WorldX(c.px), 0, 10});
    world.Step(0.02);
    if (want.empty() || want.back() != c.seen) want.push_back(c.seen);
    EXPECT_EQ(city->isVisible, c.seen) << "pixel " << c.px;
  }
  EXPECT_EQ(log.Seen(), want);
}

TEST_F(CityViewVisibleTest, ACameraSwitchedOnIsUsedFromTheNextFrameAndTheLastAnswerStaysWhileItIsOff) {
  world.Step(0.02);
  world.Step(0.02);
  EXPECT_EQ(log.Seen(), std::vector<bool>{true});
  cam->set_enabled(false);
  obj->transform()->set_position({5000, 0, 10});
  world.Step(0.02);  // still sampled as on: the camera is off, so nothing is seen
  EXPECT_EQ(log.Seen(), (std::vector<bool>{true, false}));
  obj->transform()->set_position({0, 0, 10});
  world.StepFrames(3, 0.02);
  EXPECT_EQ(log.Seen().size(), 2u);  // off: the last answer stays
  cam->set_enabled(true);
  world.Step(0.02);
  EXPECT_EQ(log.Seen().size(), 2u);  // the one-frame lag
  world.Step(0.02);
  EXPECT_EQ(log.Seen(), (std::vector<bool>{true, false, true}));
}

TEST_F(CityViewVisibleTest, AMandatoryAnswerHoldsUntilTheNextTest) {
  obj->transform()->set_position({5000, 0, 10});
  world.StepFrames(2, 0.02);
  EXPECT_EQ(log.Seen(), std::vector<bool>{false});
  city->SetVisibleMandatory(true);
  EXPECT_TRUE(city->isVisible);
  EXPECT_EQ(log.Seen(), (std::vector<bool>{false, true}));
  world.Step(0.02);
  EXPECT_EQ(log.Seen(), (std::vector<bool>{false, true, false}));
}

// ---- the seeker

struct ViewSeekerTest : ::testing::Test {
  engine::World world;
  engine::Camera* cam = nullptr;
  engine::GameObject* obj = nullptr;
  XViewSeeker* seeker = nullptr;
  std::vector<std::string> calls;

  ViewSeekerTest() {
    cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    obj = engine::GameObject::Create("Seeker");
    obj->transform()->set_position({0, 0, 10});
    seeker = obj->AddComponent<XViewSeeker>();
    seeker->SetSeeker(cam, 35);
    seeker->onBecameVisible = XViewSeeker::OnBecameVisible::Native(
        [this](bool v) { calls.push_back(v ? "became true" : "became false"); });
    seeker->onRunVisible = XViewSeeker::OnRunVisible::Native([this] { calls.push_back("in"); });
    seeker->onRunInVisible = XViewSeeker::OnRunInVisible::Native([this] { calls.push_back("out"); });
  }
  // The point of smallest world x whose viewport x is still at least vx (y 0.5, 10 in front):
  // the border itself, as near as floats reach it.
  Vector3 AtViewportX(float vx) {
    Vector3 p = cam->ViewportToWorldPoint({vx, 0.5f, 10});
    while (cam->WorldToViewportPoint(p).x < vx) p.x = std::nextafter(p.x, 1e9f);
    for (Vector3 q = p; cam->WorldToViewportPoint(q).x >= vx; q.x = std::nextafter(q.x, -1e9f)) p = q;
    EXPECT_NEAR(cam->WorldToViewportPoint(p).x, vx, 1e-6);
    return p;
  }
};

TEST_F(ViewSeekerTest, InViewTable) {
  EXPECT_TRUE(seeker->IsInView(AtViewportX(-0.1f)));
  EXPECT_FALSE(seeker->IsInView(AtViewportX(-0.1001f)));
  EXPECT_FALSE(seeker->IsInView(AtViewportX(1.1001f) + Vector3(1e-3f, 0, 0)));
  EXPECT_TRUE(seeker->IsInView(AtViewportX(1.1f)));
  // Behind the camera the viewport point lies mid-screen, but the side decides.
  EXPECT_NEAR(cam->WorldToViewportPoint({0, 0, -10}).x, 0.5f, 1e-4);
  EXPECT_FALSE(seeker->IsInView({0, 0, -10}));
  // The distance is the seeker's own, whatever the point.
  obj->transform()->set_position({0, 0, 35});
  EXPECT_FALSE(seeker->IsInView({0, 0, 10}));
  obj->transform()->set_position({0, 0, 34.99f});
  EXPECT_TRUE(seeker->IsInView({0, 0, 10}));
  seeker->SetDistance(30);
  EXPECT_FALSE(seeker->IsInView({0, 0, 10}));
}

TEST_F(ViewSeekerTest, RaisesTheChangeOnceAndTheRunCallbackEveryFrame) {
  world.StepFrames(2, 0.02);
  obj->transform()->set_position({0, 0, -10});
  world.StepFrames(2, 0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"became true", "in", "in", "became false", "out", "out"}));
  // An inactive camera object stops the tests.
  calls.clear();
  cam->gameObject()->SetActive(false);
  world.Step(0.02);
  EXPECT_TRUE(calls.empty());
  // Overwriting the state raises nothing and makes the next frame a change.
  cam->gameObject()->SetActive(true);
  seeker->SetVisible(true);
  world.Step(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"became false", "out"}));
}

TEST_F(ViewSeekerTest, ACallbackThatDestroysTheSeekerEndsTheFrameForIt) {
  seeker->onBecameVisible = XViewSeeker::OnBecameVisible::Native([this](bool) {
    calls.push_back("became");
    engine::DestroyImmediate(obj);
  });
  world.StepFrames(2, 0.02);
  EXPECT_EQ(calls, std::vector<std::string>{"became"});
}

}  // namespace
