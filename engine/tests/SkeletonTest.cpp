// The 2D skeleton stand-in: tracks, the pose they apply, and the switches of its two components.
#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Skeleton.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

using namespace engine;

std::shared_ptr<SkeletonData> Data() {
  return std::make_shared<SkeletonData>("hero", std::vector<SkeletonData::Animation>{{"idle", 1.0f}, {"jump", 0.5f}});
}

TEST(SkeletonStandIn, TheWorldSkeletonStartsItsNamedAnimationAndAdvancesWhileValid) {
  World world;
  auto* s = GameObject::Create("hero")->AddComponent<SkeletonAnimation>();
  s->skeletonData = Data();
  s->loop = true;
  s->timeScale = 2;
  s->set_AnimationName("idle");
  ASSERT_NE(s->state().GetCurrent(0), nullptr);
  EXPECT_TRUE(s->state().GetCurrent(0)->loop);
  world.Step(0.3);
  world.Step(0.3);  // 1.2 s of a 1 s loop
  EXPECT_EQ(s->skeleton().posedAnimation(), "idle");
  EXPECT_NEAR(s->skeleton().posedTime(), 0.2f, 1e-5);

  s->set_valid(false);
  world.Step(0.3);
  EXPECT_NEAR(s->skeleton().posedTime(), 0.2f, 1e-5);
  s->set_AnimationName("fly");  // unknown: the track plays on
  EXPECT_EQ(s->state().GetCurrent(0)->animation, "idle");
  EXPECT_EQ(s->AnimationName(), "fly");
  s->set_AnimationName("");
  EXPECT_EQ(s->state().GetCurrent(0), nullptr);
  EXPECT_FALSE(s->skeleton().atSetupPose());  // clearing the track keeps the pose
}

TEST(SkeletonStandIn, TheUIGraphicStartsItsStartingAnimationAndHonoursFreezeAndUnscaledTime) {
  World world;
  GameObject* go = GameObject::Create("portrait");
  auto* g = go->AddComponent<SkeletonGraphic>();
  g->skeletonData = Data();
  g->startingAnimation = "jump";
  world.Step(0.25);
  ASSERT_NE(g->AnimationState().GetCurrent(0), nullptr);
  EXPECT_FALSE(g->AnimationState().GetCurrent(0)->loop);
  EXPECT_EQ(g->skeleton().posedAnimation(), "jump");

  Time::set_timeScale(0);
  world.Step(0.25);
  EXPECT_NEAR(g->skeleton().posedTime(), 0.25f, 1e-5);  // scaled time stands still
  g->unscaledTime = true;
  world.Step(1);
  EXPECT_NEAR(g->skeleton().posedTime(), 0.5f, 1e-5);  // a clip that does not loop holds at its end
  Time::set_timeScale(1);

  g->AnimationState().SetAnimation(0, *g->skeletonData->FindAnimation("idle"), true);
  g->set_freeze(true);
  world.Step(0.25);
  EXPECT_EQ(g->skeleton().posedAnimation(), "jump");  // frozen: no pose updates
  g->skeleton().SetToSetupPose();
  EXPECT_TRUE(g->skeleton().atSetupPose());

  auto plain = std::make_shared<Material>("plain");
  auto gray = std::make_shared<Material>("gray");
  g->defaultMaterial = plain;
  EXPECT_EQ(g->material(), plain.get());
  g->set_material(gray);
  EXPECT_EQ(g->material(), gray.get());
}

}  // namespace
