// The view visibility components and the march mover as the scripts see them: exactly the
// listed names, a march the script drives on a real line, and the seeker's callback types.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "map/XMapLineMover.h"
#include "map/XViewSeeker.h"
#include "map/XWorldMap.h"

namespace {

using wrapstest::Words;

// The name test turns rows of words into a map from member to access code and compares it with
// what the probe finds. The other two tests put components into Lua globals, let a chunk install
// callbacks that append to a heard list, and step the world so that the callbacks run in real
// frames. The list is joined into one string at the end, which checks the order and the number of
// calls as well as their arguments. Callbacks are installed before the frames that fire them, or
// the first entries would be missing.
struct MapMotionWraps : wrapstest::ScriptWrapsFixture {
  MapMotionWraps() : ScriptWrapsFixture("mapmotionwraps") {}
  // Sets a Lua global, whereas the inherited Global with one argument reads one. Declaring this
  // overload hides the inherited name, so the using line below is needed for the reads in the
  // tests to compile.
  void Global(const char* name, engine::Component* c) {
    script::Push(L, c);
    lua_setglobal(L, name);
  }
  using ScriptWrapsFixture::Global;
};

TEST_F(MapMotionWraps, ExactlyTheListedNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
    const char* constants;
  };
  // Adjacent literals join without a separator, so a list broken over two lines needs the blank at
  // the end of the first. Without it SetSceneMoveLeftTime and SceneMoveSpeedUp would become one
  // name that no class offers.
  for (const Listed& l : {
           Listed{"XMapViewVisible", "DisableMapViewVisible SetMapViewVisible SetWorldPosition",
                  "onMapViewVisible mapWorld behavMask debugTag isLine lineBegin lineEnd isVisible", ""},
           Listed{"XCityViewVisible", "SetBehavMask SetMapViewFunc SetVisibleMandatory",
                  "onMapViewVisible cityCamera isVisible cityCameraVisible", ""},
           Listed{"XViewSeeker", "SetSeeker IsInView SetVisible SetDistance OnRunInVisible OnRunVisible OnBecameVisible",
                  "onBecameVisible onRunVisible onRunInVisible targetCamera", ""},
           Listed{"XMapLineMover",
                  "SetMapCamFollow DisableMapLineMover ApplySceneMoveLinePos TestSceneMove SetSceneMoveLeftTime "
                  "SceneMoveSpeedUp ApplySceneMove ApplyMovePos ApplyMoveCross",
                  "onMapViewVisible onMapLineMoveStatus onMapLineMoveSpeedUp param mapWorld behavMask "
                  "moveNearEndTime moveNearEndDistance isMoveBack isUseCurPos moveTotalTime moveLeftTime isWorking "
                  "isMoving isVisible isSlowDown movePastTime realMovePastTime moveState _button1 _startPos _toPos",
                  "MapLineMoveStatus_End=0 MapLineMoveStatus_NearEnd=1"},
           Listed{"BirdAction", "SetActive", "rigid target flyType maxSpeed maxTurnSpeed isActive", ""},
       }) {
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    // A constant is checked with its value: "MapLineMoveStatus_NearEnd=1" gives the key
    // MapLineMoveStatus_NearEnd with the code "c=1".
    for (const std::string& c : Words(l.constants)) expected[c.substr(0, c.find('='))] = "c" + c.substr(c.find('='));
    // Comparing whole maps fails on a missing member, on an extra one and on one with the wrong
    // access.
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
}

TEST_F(MapMotionWraps, AScriptMarchesOverACrossingAndHearsEveryStep) {
  auto* cam = engine::GameObject::Create("MapCamera")->AddComponent<engine::Camera>();
  // The camera stands over (0, 10) and is pitched straight down, so the middle of the march line,
  // where the crossing lies, is right below it.
  cam->transform()->set_position({0, 200, 10});
  cam->transform()->set_eulerAngles({90, 0, 0});
  auto* map = engine::GameObject::Create("WorldMap")->AddComponent<XWorldMap>();
  map->mapCamera = cam;
  map->isMapActive = true;
  // The map gets one frame with its camera before the march exists.
  world.Step(0.5);
  auto* march = engine::GameObject::Create("March");
  engine::GameObject::Create("Model")->transform()->SetParent(march->transform(), false);
  Global("mover", march->AddComponent<XMapLineMover>());
  Global("map", map);
  state.DoString(R"(
    heard = {}
    local V = Engine.Vector3
    mover.mapWorld = map
    mover.onMapViewVisible = function(v) heard[#heard + 1] = "view " .. tostring(v) end
    mover.onMapLineMoveSpeedUp = function(s)
      heard[#heard + 1] = "slow " .. tostring(s)
      -- near end counts down the stretch under way: asked for on the last one
      if not s then mover.moveNearEndTime = 1 end
    end
    mover.onMapLineMoveStatus = function(s)
      heard[#heard + 1] = (s == Tovrin.XMapLineMover.MapLineMoveStatus_NearEnd and "near " or "end ") .. mover.realMovePastTime
    end
    mover:ApplyMovePos(false, false, V.New(-50, 0, 10), V.New(50, 0, 10))
    mover:ApplySceneMoveLinePos(V.New(-50, 0, 10), V.New(50, 0, 10))
    mover:ApplyMoveCross(true, V.New(0, 0, 10), V.New(0, 0, 0))
    mover:SetSceneMoveLeftTime(20)
    mover:ApplySceneMove(true, 20, 20, 0, 0)
    mover:SetMapCamFollow(true)
  )");
  // Twelve frames of 0.5 make six seconds. The line is 100 units long with the crossing at x = 0,
  // halfway, so the mover is still on its first stretch here.
  world.StepFrames(12, 0.5);
  state.DoString(R"(at = mover._toPos.x .. " " .. mover.moveLeftTime .. " " .. mover.movePastTime)");
  // movePastTime is one frame short of the six seconds stepped. The text also relies on whole
  // numbers printing without a fraction, while a Lua that keeps floats apart would print 18.0.
  EXPECT_EQ(Global("at"), "0 18 5.5");  // the slow stretch to the crossing
  // Forty more frames bring the total to 26 seconds, past the 20 the march was given, so the end
  // must have been reported by then.
  world.StepFrames(40, 0.5);
  state.DoString("heard = table.concat(heard, ', ')");
  // Each event is heard once and in this order. realMovePastTime is already back at 0 when the end
  // callback reads it, so a script that needs the travel time has to take it at the near-end call.
  EXPECT_EQ(Global("heard"), "view true, slow true, slow false, near 19.5, end 0");
}

TEST_F(MapMotionWraps, SeekerCallbacksAreMadeFromScriptFunctions) {
  auto* cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  auto* seekerObject = engine::GameObject::Create("Seeker");
  seekerObject->transform()->set_position({0, 0, 10});
  Global("seeker", seekerObject->AddComponent<XViewSeeker>());
  Global("camera", cam);
  state.DoString(R"(
    heard = {}
    local S = Tovrin.XViewSeeker
    seeker:SetSeeker(camera, 35)
    seeker.onBecameVisible = S.OnBecameVisible(function(v) heard[#heard + 1] = "became " .. tostring(v) end)
    seeker.onRunVisible = S.OnRunVisible(function() heard[#heard + 1] = "in" end)
    seeker.onRunInVisible = function() heard[#heard + 1] = "out" end
    inView = tostring(seeker:IsInView(Engine.Vector3.New(0, 0, 20))) .. " " .. tostring(seeker:IsInView(Engine.Vector3.New(0, 0, -20)))
  )");
  // The object is at z = 10, in front of the camera, for two frames and at z = -10, behind it, for
  // the third. Each frame brings one run callback, "in", "in" and "out", and a change of
  // visibility is reported just before the run callback of its frame.
  world.StepFrames(2, 0.1);
  seekerObject->transform()->set_position({0, 0, -10});
  world.Step(0.1);
  state.DoString("heard = table.concat(heard, ', ')");
  // The camera stays in the pose it was created with and looks along positive z, so the point at z
  // = 20 is in view and the one at z = -20 is not.
  EXPECT_EQ(Global("inView"), "true false");
  EXPECT_EQ(Global("heard"), "became true, in, in, became false, out");
}

}  // namespace
