// The animation steering components as the scripts see them: their listed members, the spine
// face over the skeletal runtime's components, clip picks from a script, and the legacy
// animation's classes opened on first use.
#include <gtest/gtest.h>

#include <memory>

#include "bindings/tests/InterfaceWalk.h"
#include "core/script/ScriptHandles.h"
#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/Skeleton.h"
#include "map/XAnimationControl.h"
#include "map/XSpineMeta.h"

namespace {

using wrapstest::Listed;

// The tests check the two steering components by their member lists and then by driving them from
// scripts. In the driving tests C++ builds an object with its components, publishes one as a
// script global, runs a script that leaves its findings in globals, and compares those with the
// C++ side. Results meant for C++ must therefore be script globals; the script's locals are gone
// when it ends.
const Listed kListed[] = {
    {"Tovrin.XSpineMeta", "functions",
     "InitSpineMeta PlaySpineAnim SetSpineGray SetSpineFreeze SetSpineTimeScale SetSpineIgnoreTimeScale"},
    {"Tovrin.XSpineMeta", "read-write", "skinAnimation skinGraphic"},
    {"Tovrin.XAnimationControl", "functions", "Play Pause UpdateLayer PlayAnim PauseAnim"},
    {"Tovrin.XAnimationControl", "read-write", "modelSortingLayer"},
};
// The two skeletal runtime classes are checked for identity only; their members are not in the
// table above.
const char* const kEngineObjects[] = {"Tovrin.XSpineMeta", "Tovrin.XAnimationControl",
                                      "Skeletal.Runtime.SkeletonAnimation", "Skeletal.Runtime.SkeletonGraphic"};

struct AnimationWraps : wrapstest::InterfaceWalk {
  AnimationWraps() : InterfaceWalk("animationwraps") {}
  // The parameter is the base type, so the script class has to be found from the object's real
  // type: a pushed XSpineMeta still answers to InitSpineMeta.
  void PushGlobal(const char* name, engine::Component* c) {
    script::Push(L, c);
    lua_setglobal(L, name);
  }
};

TEST_F(AnimationWraps, EveryClassOffersExactlyItsListedMembers) {
  // Two classes, no enumerations.
  CheckClasses(kListed, 2, 0);
  CheckComparesByIdentity(kEngineObjects);
}

// Both components share one skeleton data object whose only animation is "idle". The locals s and
// g keep their hold on the components, which lets the script go on after skinGraphic is cleared.
TEST_F(AnimationWraps, TheSpineFaceReachesTheRuntimesComponents) {
  engine::GameObject* go = engine::GameObject::Create("hero");
  auto data = std::make_shared<engine::SkeletonData>("hero", std::vector<engine::SkeletonData::Animation>{{"idle", 1}});
  auto* skeleton = go->AddComponent<engine::SkeletonAnimation>();
  auto* graphic = go->AddComponent<engine::SkeletonGraphic>();
  skeleton->skeletonData = data;
  graphic->skeletonData = data;
  PushGlobal("meta", go->AddComponent<XSpineMeta>());
  state.DoString(R"(
    meta:InitSpineMeta()
    meta:PlaySpineAnim("idle")
    local s, g = meta.skinAnimation, meta.skinGraphic
    first = table.concat({s.AnimationName, tostring(s.loop), g.startingAnimation, tostring(g.startingLoop)}, " ")
    meta:PlaySpineAnim(nil, false)
    meta:SetSpineTimeScale(0.5)
    second = table.concat({"[" .. s.AnimationName .. "]", tostring(s.loop), s.timeScale, g.timeScale}, " ")
    meta.skinGraphic = nil
    meta:SetSpineFreeze(true)
  )");
  // Calling PlaySpineAnim without its second argument loops, on both components.
  EXPECT_EQ(Global("first"), "idle true idle true");
  // The brackets make an empty name visible. The time scale 0.5 is exact in binary, so it prints
  // without rounding digits.
  EXPECT_EQ(Global("second"), "[] false 0.5 0.5");
  // Playing nil also empties track 0 and puts the skeleton back in its setup pose.
  EXPECT_EQ(graphic->AnimationState().GetCurrent(0), nullptr);
  EXPECT_TRUE(graphic->skeleton().atSetupPose());
  EXPECT_FALSE(graphic->freeze());  // no longer the meta's graphic
}

TEST_F(AnimationWraps, ClipPicksFromAScriptAndTheLegacyAnimationOpenedOnFirstUse) {
  engine::GameObject* go = engine::GameObject::Create("fx");
  auto* anim = go->AddComponent<engine::Animation>();
  for (const char* name : {"a", "b", "c"}) anim->AddClip(std::make_shared<engine::AnimationClip>(name, 2));
  PushGlobal("control", go->AddComponent<XAnimationControl>());
  // The rawget looks at the Engine table without running its metamethods, so asking whether the
  // class is open cannot open it. Lua evaluates the calls left to right, so PlayAnim(5) runs first
  // and PlayAnim(2) decides what is playing.
  state.DoString(R"(
    before = tostring(rawget(Engine, "Animation"))
    picked = control:PlayAnim(5) .. " " .. control:PlayAnim(2)
    control.modelSortingLayer = Tovrin.XSortingLayer.MapEffect
  )");
  EXPECT_EQ(Global("before"), "nil");
  // Picks count from zero: with three clips 5 is out of range and gives 0, while 2 is the third
  // clip, "c".
  EXPECT_EQ(Global("picked"), "0 2");
  EXPECT_EQ(anim->playingClip(), "c");
  PushGlobal("anim", anim);  // its first object pushed, through any pointer type, opens its class
  state.DoString(R"(
    anim:Stop()
    played = tostring(anim:Play("b")) .. " " .. tostring(anim:IsPlaying("b")) .. " " .. anim:GetClipCount()
    opened = tostring(rawget(Engine, "Animation") ~= nil)
  )");
  EXPECT_EQ(Global("played"), "true true 3");
  EXPECT_EQ(Global("opened"), "true");
}

}  // namespace
