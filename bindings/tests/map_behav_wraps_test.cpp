// The map behaviour, projectile, focus and HUD classes as the scripts see them: exactly the
// listed members, and scripts that start a behaviour, launch a projectile, take the paused
// seconds through a delegate they built and lay out HUD buttons.
#include <gtest/gtest.h>

#include <string>

#include "bindings/tests/InterfaceWalk.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/ScriptStack.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "map/XHudBtn.h"
#include "map/XMapBehav.h"
#include "map/XMapBullet.h"
#include "map/XMapFocus.h"

namespace {

using wrapstest::Listed;

// Two kinds of check go through the fixture's script state. The table rows, each a script path, a
// kind and a blank-separated list of names, are what the walk compares with the members the
// scripts are offered. The other tests build engine objects, hand them to Lua as globals through
// Expose, run a chunk, and then step the world or raise an event from C++. Results come back as
// Lua globals that are read as text, so a value a chunk declares local cannot be checked
// afterwards. The tests move time themselves, so the expected numbers follow from the step counts.
constexpr Listed kListed[] = {
    {"Tovrin.XHudBtn", "functions", "SetHudBtn"},
    {"Tovrin.XHudBtn", "read-write", "btnKey btnId btnTag"},
    {"Tovrin.XHudBtn", "read-only", "btnText"},
    {"Tovrin.XHudBtnRoot", "functions", "RebuildHudBtnList ApplyHudBtnWorks"},
    {"Tovrin.XHudBtnRoot", "read-write", "btnMode btnRootKey btnRootTag btnWorkSize btnWorkList hudBtnList"},
    {"Tovrin.XHudBtnRoot", "static read-only", "HudBtnName"},
    {"Tovrin.XHudBtnMode", "enum values", "None=0"},
    {"Tovrin.XHudFollow", "functions", "UpdateHudPosition"},
    {"Tovrin.XHudFollow", "read-write",
     "target targetCamera isFitTargetCollider hudCamera hudWorldPosition hudWorldOffset isFollowOnScreen "
     "hudLastLocalPosition hudLastWorldPosition"},
    {"Tovrin.XHudAnimator", "read-write",
     "moveTime moveLen moveCurve inflate inflateTime inflateCurve deflate deflateTime deflateCurve showAlpha "
     "showAlphaTime showAlphaCurve endAlpha endAlphaTime endAlphaCurve bParabola moveX topX topY"},
    {"Tovrin.XMapFocus", "functions", "SetFocusEvent"},
    {"Tovrin.XMapFocus", "read-write", "onFocusEvent"},
    {"Tovrin.XMapFocus", "delegate constructors", "OnFocusEvent"},
    {"Tovrin.XMapBehav", "functions", "EnableMapBehav SetMapBehav PlayAttackEff"},
    {"Tovrin.XMapBehav", "read-write",
     "active behavMode mapWorld behavMask totalTime moveSpeed targetPos targetDistanceMin animId csModelMeta "
     "behavPastTime isVisible isAction isMoving effPastTime fireCnt bulletCnt"},
    {"Tovrin.XMapBullet", "functions", "SetBulletParam"},
    {"Tovrin.XMapBullet", "read-write", "time start end g"},
    {"Tovrin.XMapBehav.XMapBehavMode", "enum values", "mapBehavIdle=0 mapBehavAttack=1"},
};

// The seven classes of the table, without its two enumerations. A class added above needs its path
// here too, or its comparison by identity goes unchecked.
constexpr const char* kComponents[] = {"Tovrin.XHudBtn",      "Tovrin.XHudBtnRoot", "Tovrin.XHudFollow",
                                       "Tovrin.XHudAnimator", "Tovrin.XMapFocus",   "Tovrin.XMapBehav",
                                       "Tovrin.XMapBullet"};

struct MapBehavWraps : wrapstest::InterfaceWalk {
  MapBehavWraps() : InterfaceWalk("mapbehavwraps") {}
  // Taking the base pointer lets one helper serve each component class, and the script still
  // reaches the members of the derived class. lua_setglobal pops the pushed value, so the Lua
  // stack ends as it began.
  void Expose(const char* name, engine::Component* c) {
    script::Push(L, c);
    lua_setglobal(L, name);
  }
};

TEST_F(MapBehavWraps, ExactlyTheListedMembers) {
  // The counts match the table, with seven class paths and two enumeration paths, so a row for a
  // new class or enumeration goes together with a new number here.
  CheckClasses(kListed, 7, 2);
  CheckEnumerations(kListed);
  CheckComparesByIdentity(kComponents);
}

TEST_F(MapBehavWraps, ScriptsStartABehaviourAndLaunchAProjectile) {
  auto* behav = engine::GameObject::Create("unit")->AddComponent<XMapBehav>();
  auto* bullet = engine::GameObject::Create("bullet")->AddComponent<XMapBullet>();
  engine::GameObject::Create("from");
  engine::GameObject::Create("to")->transform()->set_position({0, 0, 10});
  Expose("behav", behav);
  Expose("bullet", bullet);
  // The mode, target and other settings go in before the behaviour is enabled. The projectile's
  // end field is read as bullet["end"] because end is a Lua keyword and bullet.end would not
  // parse.
  state.DoString(R"(
    local M = Tovrin.XMapBehav.XMapBehavMode
    behav:SetMapBehav(M.mapBehavAttack, 3, 0.5, Engine.Vector3.New(10, 0, 0), 0.01, 21)
    behav:EnableMapBehav(true)
    bullet:SetBulletParam(2, -10, 0.5, Engine.GameObject.Find("from"), Engine.GameObject.Find("to"), "")
    ends = bullet["end"].name
  )");
  // Ten frames of 0.1 make one second. In that time the unit covers 5 of the 10 units to its
  // target, so it must still be moving when the next chunk looks.
  world.StepFrames(10, 0.1);
  state.DoString(R"(
    walked = string.format("%.1f %s %s", behav.transform.position.x, tostring(behav.isMoving), tostring(behav.behavMode == Tovrin.XMapBehav.XMapBehavMode.mapBehavAttack))
  )");
  EXPECT_EQ(Global("ends"), "to");
  EXPECT_EQ(Global("walked"), "5.0 true true");
}

TEST_F(MapBehavWraps, AScriptDelegateTakesThePausedSeconds) {
  auto* launcherObject = engine::GameObject::Create("launcher");
  auto* launcher = launcherObject->AddComponent<ZelmoraLauncher>();
  launcher->set_enabled(false);
  auto* focus = engine::GameObject::Create("focus")->AddComponent<XMapFocus>();
  Expose("focus", focus);
  state.DoString(R"(
    focus:SetFocusEvent(Tovrin.XMapFocus.OnFocusEvent(function(s) paused = string.format("%.0f", s) end))
  )");
  world.Step(0.1);  // the launcher measures from a time after the start
  engine::Application::RaisePause(true);
  // The clock moves by 12 seconds between the two pause signals without a world step, so the
  // delegate must get the length of the pause, which "%.0f" prints as 12.
  world.manualClock()->Advance(12);
  engine::Application::RaisePause(false);
  EXPECT_EQ(Global("paused"), "12");
  engine::DestroyImmediate(launcherObject);
  // The launcher keeps state in its class, which outlives the destroyed object. Without this reset
  // it would carry over into later tests of the same process.
  ZelmoraLauncher::ResetClassState();
}

TEST_F(MapBehavWraps, ScriptsLayOutHudButtons) {
  engine::GameObject* ring = engine::GameObject::Create("ring");
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* b = engine::GameObject::Create("b");
    b->transform()->SetParent(ring->transform(), false);
    b->AddComponent<XHudBtn>();
  }
  Expose("ring", ring->AddComponent<XHudBtnRoot>());
  state.DoString(R"(
    ring.btnWorkSize = 2
    local works = ring:ApplyHudBtnWorks()
    shown = Tovrin.XHudBtnRoot.HudBtnName .. " " .. works.Length .. " " .. works[1].name .. " " .. works[2].btnKey .. " " .. ring.hudBtnList.Length
  )");
  // Five buttons with a work size of 2 give two worked buttons, while hudBtnList holds all five.
  // The objects were all created as "b", so the name XHudBtn-1 comes from the layout. Script
  // indices start at 1, so works[2] is the last worked button and has key 2.
  EXPECT_EQ(Global("shown"), "XHudBtn 2 XHudBtn-1 2 5");
}

}  // namespace
