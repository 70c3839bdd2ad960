// The world map view: where the map camera's view meets the ground, what the scripts are told
// and when, following, and which points and lines count as seen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/script/ScriptState.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/bundle/JetWriter.h"
#include "engine/World.h"
#include "foundation/XMath.h"
#include "map/XMapBundleTypes.h"
#include "map/XWorldMap.h"

namespace {

using engine::Vector3;
using Numbers = std::vector<float>;

// The script function stores the arguments of each view update as one table in the global list
// calls. Tests place the camera, step the world, then read how often the scripts were called and
// with which numbers. The map is left inactive here so that a test can place its camera before the
// first view.
struct WorldMapView : ::testing::Test {
  engine::World world;
  script::State state;
  lua_State* L = state.L();
  engine::Camera* cam = nullptr;
  XWorldMap* map = nullptr;

  WorldMapView() {
    state.DoString("calls = {}; function onView(...) calls[#calls + 1] = {...} end");
    auto* camObj = engine::GameObject::Create("MapCamera");
    cam = camObj->AddComponent<engine::Camera>();
    cam->set_fieldOfView(60);
    map = engine::GameObject::Create("WorldMap")->AddComponent<XWorldMap>();
    map->mapCamera = cam;
    lua_getglobal(L, "onView");
    // The function is taken from the top of the stack, and the pop after it leaves the stack
    // level.
    map->onMapViewUpdate = state.ToFunction(L, -1);
    lua_pop(L, 1);
  }

  // Camera at pos, pitched down by `pitch` degrees and turned by `yaw`.
  void Place(Vector3 pos, float pitch, float yaw = 0) {
    cam->transform()->set_position(pos);
    cam->transform()->set_eulerAngles({pitch, yaw, 0});
  }
  int Calls() {
    lua_getglobal(L, "calls");
    int n = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    return n;
  }
  // The index i counts from 1, as in Lua. The call's table stays on top of the stack through the
  // loop because each number is popped once read; the last pop removes both that table and the
  // list.
  Numbers Call(int i) {
    Numbers out;
    lua_getglobal(L, "calls");
    lua_rawgeti(L, -1, i);
    for (int k = 1; k <= static_cast<int>(lua_objlen(L, -1)); ++k) {
      lua_rawgeti(L, -1, k);
      out.push_back(static_cast<float>(lua_tonumber(L, -1)));
      lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return out;
  }
  // With no calls yet this reads calls[0], which is nil and has length 0, so the result is empty
  // and must not be indexed.
  Numbers Last() { return Call(Calls()); }

  // Where a pinhole camera at pos with no yaw, pitched down by `pitch`, sees viewport point
  // (u, v) on the ground: worked out here from the field of view and aspect alone.
  Vector3 Expected(Vector3 pos, float pitch, float u, float v) const {
    // t is half the height of the view at distance 1: for a field of view of 60 it is tan(30),
    // about 0.577.
    const float th = pitch * engine::Mathf::Deg2Rad, t = std::tan(cam->fieldOfView() * 0.5f * engine::Mathf::Deg2Rad);
    const Vector3 forward(0, -std::sin(th), std::cos(th)), up(0, std::cos(th), std::sin(th)), right(1, 0, 0);
    // Viewport 0 to 1 becomes -1 to 1, so (0.5, 0.5) leaves just the forward ray. The aspect
    // widens the sideways part only, since the field of view is vertical.
    const Vector3 d = forward + right * ((2 * u - 1) * cam->aspect() * t) + up * ((2 * v - 1) * t);
    // Scales the ray so that its drop equals the camera's height, which puts y at 0. With height
    // 30 and d.y = -0.5 it goes 60 times d. The ray has to point down: d.y = 0 would divide by
    // zero, and a positive one would give a point behind the camera.
    return pos - d * (pos.y / d.y);
  }
};

void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

TEST_F(WorldMapView, ATiltedCameraSeesATrapezoidWidenedByTheGridUnitAndTheExtraMargin) {
  const Vector3 pos(20, 30, -40);
  const float pitch = 50;
  Place(pos, pitch);
  map->isMapActive = true;
  // Corners run far left, far right, near right, near left. With pitch 50 and a field of view of
  // 60 the edge rays go down at 20 and 80 degrees, so the far edge lies at z = -40 + 30 / tan(20),
  // about 42.4, and the near edge at about -34.7.
  const Vector3 corner[4] = {Expected(pos, pitch, 0, 1), Expected(pos, pitch, 1, 1), Expected(pos, pitch, 1, 0),
                             Expected(pos, pitch, 0, 0)};
  // Far edge wider than the near edge.
  ASSERT_GT(corner[1].x - corner[0].x, corner[2].x - corner[3].x + 1);
  // The centre is where the forward ray lands, not the middle of the four corners: z = -40 + 30 /
  // tan(50), about -14.8.
  const Vector3 centre = pos - Vector3(0, -std::sin(pitch * engine::Mathf::Deg2Rad), std::cos(pitch * engine::Mathf::Deg2Rad)) *
                                   (pos.y / -std::sin(pitch * engine::Mathf::Deg2Rad));

  // The margin is 10 without any extra. An extra of (5, 3) adds 5 sideways and 3 in depth, giving
  // 15 and 13.
  struct Case {
    engine::Vector2Int extra;
    float side, depth;  // how far the seen area reaches past the camera corners
  } cases[] = {{{0, 0}, 10, 10}, {{5, 3}, 15, 13}};
  for (const Case& c : cases) {
    map->mapViewExtraSize = c.extra;
    // The camera stands still between the two cases, so the second one needs the request to get
    // its update.
    map->isMapForceUpdate = true;
    world.Step(0.02);
    const std::string what = "extra (" + std::to_string(c.extra.x) + ", " + std::to_string(c.extra.y) + ")";
    ExpectNear(map->mapViewCenter, centre, what + " centre");
    for (int i = 0; i < 4; ++i) ExpectNear(map->camViewCorners()[i], corner[i], what + " corner " + std::to_string(i));
    // b runs along the slanted left edge towards the camera, and r along the far edge to the
    // right. Both serve all four corners, so the right corners are also moved parallel to the left
    // edge, not along their own.
    const Vector3 b = (corner[3] - corner[0]).normalized(), r = (corner[1] - corner[0]).normalized();
    const Vector3 seen[4] = {corner[0] - b * c.depth - r * c.side, corner[1] - b * c.depth + r * c.side,
                             corner[2] + b * c.depth + r * c.side, corner[3] + b * c.depth - r * c.side};
    for (int i = 0; i < 4; ++i) ExpectNear(map->mapViewCorners()[i], seen[i], what + " seen " + std::to_string(i));
    // Only the two far corners count for the radius.
    const float radius = std::max(Vector3::Distance(centre, seen[0]), Vector3::Distance(centre, seen[1]));
    EXPECT_NEAR(map->mapViewCircleRadius(), radius, 1e-3) << what;
    // The scripts get ten numbers: the centre, the circle's radius, the distance moved by
    // following (0 here), then seen corners 0, 1 and 3 as x and z. Corner 2 is not sent.
    const Numbers want{centre.x, centre.z, radius, 0, seen[0].x, seen[0].z, seen[1].x, seen[1].z, seen[3].x, seen[3].z};
    const Numbers got = Last();
    ASSERT_EQ(got.size(), 10u) << what;
    for (std::size_t k = 0; k < 10; ++k) EXPECT_NEAR(got[k], want[k], 1e-3) << what << " number " << k + 1;
  }
  EXPECT_EQ(Calls(), 2);
}

TEST_F(WorldMapView, AnOrthographicCameraSeesOnlyItsCentre) {
  cam->set_orthographic(true);
  cam->set_orthographicSize(20);
  Place({5, 40, -35}, 45, 30);
  map->isMapActive = true;
  // Even with an extra margin, all four seen corners are expected on the centre and the radius is
  // 0.
  map->mapViewExtraSize = {5, 3};
  world.Step(0.02);
  const Vector3 f = cam->transform()->forward();
  // f.y is negative, so subtracting moves forward along the ray until the height of 40 is used up.
  const Vector3 centre = Vector3(5, 40, -35) - f * (40 / f.y);
  ExpectNear(map->mapViewCenter, centre, "centre");
  for (int i = 0; i < 4; ++i) ExpectNear(map->mapViewCorners()[i], centre, "corner " + std::to_string(i));
  const Numbers want{centre.x, centre.z, 0, 0, centre.x, centre.z, centre.x, centre.z, centre.x, centre.z};
  const Numbers got = Last();
  ASSERT_EQ(got.size(), 10u);
  for (std::size_t k = 0; k < 10; ++k) EXPECT_NEAR(got[k], want[k], 1e-3) << "number " << k + 1;
  // Coinciding corners let every point pass.
  EXPECT_TRUE(map->IsWorldPosInCamView({1000, 0, -1000}, 0));
}

TEST_F(WorldMapView, TheScriptsAreCalledOnlyAfterAMoveOrARequest) {
  Place({0, 30, -30}, 50);
  world.Step(0.02);
  EXPECT_EQ(Calls(), 0);  // not active
  map->isMapActive = true;
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Calls(), 1);  // the first view, then a still camera

  map->isMapForceUpdate = true;
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Calls(), 2);
  EXPECT_FALSE(map->isMapForceUpdate);

  // Setting the position counts as a request even when nothing moves, so one more call is
  // expected.
  map->SetCameraPosition(0, 30, -30);  // where it already is
  EXPECT_TRUE(map->isMapActive);
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Calls(), 3);

  // With no yaw the view centre has the camera's x, so the first number sent becomes 10.
  map->SetCameraPosition(10, 30, -30);
  world.StepFrames(2, 0.02);
  EXPECT_EQ(Calls(), 4);
  EXPECT_NEAR(Last()[0], 10, 1e-3);

  // While the scripts are in a view update none starts.
  map->mapUpdating = true;
  map->isMapForceUpdate = true;
  world.Step(0.02);
  EXPECT_EQ(Calls(), 4);
}

TEST_F(WorldMapView, FollowingMovesTheCameraOverTheObjectAndItsEndIsReportedOnce) {
  // At 45 degrees and height 30 the view centre lies 30 ahead of the camera. For the unit at z =
  // 50 the camera therefore has to stand at z = 20.
  Place({0, 30, -30}, 45);
  map->isMapActive = true;
  world.Step(0.02);
  ASSERT_EQ(Calls(), 1);
  auto* unit = engine::GameObject::Create("Unit")->transform();
  unit->set_position({100, 0, 50});
  map->SetMapCamFollow(true, unit, false);
  world.Step(0.02);
  // The forward ray now meets the ground under the unit, at the same height.
  ExpectNear(cam->transform()->position(), {100, 30, 20}, "camera");
  EXPECT_NEAR(map->mapViewCenter.x, 100, 1e-3);
  EXPECT_NEAR(map->mapViewCenter.z, 50, 1e-3);
  // The camera goes 100 in x and 50 in z, about 111.8, and that distance is the fourth number
  // sent.
  const float moved = Vector3::Distance({0, 30, -30}, {100, 30, 20});
  EXPECT_NEAR(Last()[3], moved, 1e-3);
  ASSERT_EQ(Calls(), 2);

  // A move of 4 in x and 3 in z makes a distance of 5.
  unit->set_position({104, 0, 53});
  world.Step(0.02);
  EXPECT_NEAR(Last()[3], 5, 1e-3);
  ASSERT_EQ(Calls(), 3);

  // Stopping another object's following is ignored; the followed one's is not.
  auto* other = engine::GameObject::Create("Other")->transform();
  map->SetMapCamFollow(false, other, false);
  EXPECT_EQ(map->camFollowTrans.Get(), unit);
  map->SetMapCamFollow(false, unit, false);
  // Neither the camera nor the unit moves in this step; the end of following alone causes the
  // call.
  world.Step(0.02);
  ASSERT_EQ(Calls(), 4);
  EXPECT_EQ(Last()[3], 0);  // the end, once, with a delta of 0
  world.StepFrames(3, 0.02);
  EXPECT_EQ(Calls(), 4);

  // A followed object that goes away ends following the same way.
  map->SetMapCamFollow(true, other, false);
  other->set_position({0, 0, 0});
  world.Step(0.02);
  ASSERT_EQ(Calls(), 5);
  engine::DestroyImmediate(other->gameObject());
  world.Step(0.02);
  ASSERT_EQ(Calls(), 6);
  EXPECT_EQ(Last()[3], 0);
}

TEST_F(WorldMapView, RaysThatDoNotMeetTheGroundKeepTheLastView) {
  Place({0, 30, -30}, 50);
  map->isMapActive = true;
  world.Step(0.02);
  ASSERT_EQ(Calls(), 1);
  // A copy, so that later updates of the map cannot change what is compared.
  const XWorldMap::Corners before = map->mapViewCorners();
  // The top rays point 30 degrees above the pitch: at 20 they already rise by 10 and never land.
  // At -30 even the bottom rays are level. The camera has moved each time, yet no call may follow
  // and the corners stay as they were.
  for (float pitch : {20.0f, 0.0f, -30.0f}) {  // top rays level or up, then all of them
    Place({0, 30, -10}, pitch);
    world.StepFrames(2, 0.02);
    EXPECT_EQ(Calls(), 1) << pitch;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map->mapViewCorners()[i], before[i]) << pitch;
    EXPECT_TRUE(std::isfinite(map->mapViewCircleRadius()));
  }
  // Following a unit with such a camera leaves it where it is.
  auto* unit = engine::GameObject::Create("Unit")->transform();
  // The camera still looks up at -30, so its forward ray has no ground point to bring over the
  // unit.
  map->SetMapCamFollow(true, unit, true);
  world.Step(0.02);
  ExpectNear(cam->transform()->position(), {0, 30, -10}, "camera");
  // At 60 degrees the top rays go down at 30, so all rays land again and updates resume.
  Place({0, 30, -10}, 60);
  world.Step(0.02);
  EXPECT_EQ(Calls(), 2);
}

TEST_F(WorldMapView, SeenPointsLieInTheWholeTrapezoidWhateverTheirHeight) {
  // Before any view every point is seen; the circle has no radius.
  EXPECT_TRUE(map->IsWorldPosInCamView({500, 0, -700}, 0));
  // The circle still has radius 0 at the origin: this line runs through that point and counts,
  // while the next one passes at a distance of 1 and does not.
  EXPECT_TRUE(map->IsWorldLineInCamCircle({-5, 3, 0}, {5, -3, 0}));
  EXPECT_FALSE(map->IsWorldLineInCamCircle({-5, 0, 1}, {5, 0, 1}));

  Place({0, 30, -30}, 40);
  map->isMapActive = true;
  // Without the grid unit's margin, points half a unit from an edge can tell inside from outside.
  map->gridUnit = 0;
  world.Step(0.02);
  const XWorldMap::Corners& c = map->mapViewCorners();
  // Just inside the near right corner, and just outside its slanted edge.
  const Vector3 inside = c[2] + (c[0] - c[2]).normalized() * 0.5f;
  // Steps 0.5 to the right of the near right corner, then 2 along the slanted right edge, so the
  // point stays 0.5 to the right of that edge.
  const Vector3 outside = c[2] + (c[2] - c[3]).normalized() * 0.5f + (c[1] - c[2]).normalized() * 2.0f;
  EXPECT_TRUE(map->IsWorldPosInCamView(inside, 0));
  EXPECT_FALSE(XMath::IsPointInWorldRect(inside, c[0], c[1], c[3]));  // what the slab test answered
  EXPECT_FALSE(map->IsWorldPosInCamView(outside, 0));
  EXPECT_FALSE(map->IsWorldPosInCamView(c[0] + (c[0] - c[2]).normalized(), 0));

  const Vector3 mid = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  for (const Vector3& p : {mid, inside, outside})
    EXPECT_EQ(map->IsWorldPosInCamView({p.x, 1000, p.z}, 0), map->IsWorldPosInCamView({p.x, 0, p.z}, 0));

  // Both ends lie far outside the circle, so the line can count only through its nearest point to
  // the centre, not through its ends.
  EXPECT_TRUE(map->IsWorldLineInCamCircle(mid + Vector3(-1000, 0, 0), mid + Vector3(1000, 0, 0)));
  EXPECT_FALSE(map->IsWorldLineInCamCircle(mid + Vector3(0, 0, 5000), mid + Vector3(10, 0, 5000)));
}

TEST_F(WorldMapView, AScriptThatDestroysTheMapInItsCallIsSafe) {
  state.DoString("function onView() destroyNow() end");
  lua_pushlightuserdata(L, this);
  // A Lua C function is a plain function pointer, so the lambda cannot capture; the fixture
  // travels as an upvalue instead.
  lua_pushcclosure(
      L,
      [](lua_State* l) {
        auto* self = static_cast<WorldMapView*>(lua_touserdata(l, lua_upvalueindex(1)));
        // This runs while the map is still inside its own call to the script, so the map must not
        // touch its members once that call returns.
        engine::DestroyImmediate(self->map->gameObject());
        return 0;
      },
      1);
  lua_setglobal(L, "destroyNow");
  lua_getglobal(L, "onView");
  // The map holds the function object it was given, not the global name, so redefining onView has
  // no effect until it is fetched and assigned again.
  map->onMapViewUpdate = state.ToFunction(L, -1);
  lua_pop(L, 1);
  Place({0, 30, -30}, 45);
  map->isMapActive = true;
  engine::Ref<XWorldMap> ref(map);
  // The first step makes the call that destroys the map; the second runs the world without it.
  world.StepFrames(2, 0.02);
  EXPECT_FALSE(ref);
}

}  // namespace

namespace {

using engine::jet::WriteComponent;
using engine::jet::WriteObject;
using engine::jet::WriteValue;

TEST(WorldMapBundle, AMapFromATemplateKeepsItsSettingsAndItsOwnCamera) {
  engine::World world;
  // The template names its components by type, so the map types have to be registered before the
  // bundle is loaded.
  XMapBundleTypes::Register();
  // Positions in this list act as object numbers: mapCamera refers to object 1, whose parent is
  // object 0.
  std::vector<WriteObject> o(2);
  o[0].name = "WorldMap";
  o[0].components = {WriteComponent{"XWorldMap",
                                    true,
                                    {{"mapCamera", WriteValue::Object(1)},
                                     {"mapSize", WriteValue::Floats(engine::jet::ValueType::Vector2, {800, 600, 0, 0})},
                                     {"mapViewExtraSize", WriteValue::Floats(engine::jet::ValueType::Vector2, {5, 3, 0, 0})},
                                     {"gridUnit", WriteValue::Int(20)},
                                     {"decoTrunkSize", WriteValue::Int(12)},
                                     {"isMapActive", WriteValue::Bool(true)}}}};
  o[1].name = "MapCamera";
  o[1].parent = 0;
  o[1].components = {WriteComponent{"Camera", true, {{"fieldOfView", WriteValue::Float(40)}}}};
  engine::jet::Writer w("map_world.jet");
  w.AddTemplate("assets/res/map/world.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  // The asset is asked for by its file name, without the folder and extension it was stored under.
  auto prefab = bundle->LoadAsset<engine::GameObject>("world");
  ASSERT_TRUE(prefab);
  engine::GameObject* copy = engine::Instantiate(prefab.get());
  auto* map = copy->GetComponent<XWorldMap>();
  ASSERT_NE(map, nullptr);
  // Found through the copy's own child, so the comparison below fails if the reference still
  // points at the template's camera.
  auto* cam = copy->transform()->Find("MapCamera")->gameObject()->GetComponent<engine::Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(map->mapCamera.Get(), cam);  // the copy's own camera
  EXPECT_EQ(cam->fieldOfView(), 40);
  // Stored as floats, but read back as whole numbers.
  EXPECT_EQ(map->mapSize, engine::Vector2Int(800, 600));
  EXPECT_EQ(map->mapViewExtraSize, engine::Vector2Int(5, 3));
  EXPECT_EQ(map->gridUnit, 20);
  EXPECT_EQ(map->decoTrunkSize, 12);
  EXPECT_EQ(map->tileUnit, 100);  // not stored: the default
  EXPECT_TRUE(map->isMapActive);
}

}  // namespace
