// The click effect: one effect per single-finger touch start, back to its pool after its time,
// and the scripts told of every such touch.
#include <gtest/gtest.h>

#include "engine/ParticleSystem.h"
#include "engine/Transform.h"
#include "ui/XUIClickEffect.h"
#include "ui/tests/TouchTestKit.h"

namespace {

// Plays small touch tables against a click effect and its pool and checks what comes out of both.
// The constructor puts the pool and the effect on one object, with the pool filled before the
// effect is given it. A touch start takes an instance from the pool and calls onClickEvent, which
// the fixture records in clicks. Stepping the world past effectWaitTime lets the instance go back,
// so the tests read objectOutCount and objectStack before and after.
struct ClickEffect : touchtest::TouchWorld {
  ClickEffect() {
    auto* root = engine::GameObject::Create("effects");
    camera = engine::GameObject::Create("ui camera")->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    auto* spark = engine::GameObject::Create("spark");
    spark->AddComponent<engine::ParticleSystem>();
    // The template is switched off, so an active child of the pool is an instance that is out; two
    // tests find theirs that way.
    spark->SetActive(false);
    pool = root->AddComponent<XSimplePool>();
    pool->itemTemplate = engine::Ref<engine::GameObject>(spark);
    pool->poolInitSize = 2;
    pool->InitPool();
    effect = root->AddComponent<XUIClickEffect>();
    effect->uiCamera = engine::Ref<engine::Camera>(camera);
    effect->effectPool = engine::Ref<XSimplePool>(pool);
    effect->effectWaitTime = 0.3f;
    effect->onClickEvent = XUIClickEffect::OnClickEvent::Native([this](bool onUI) {
      clicks.push_back(onUI);
    });
  }
  engine::Camera* camera = nullptr;
  XSimplePool* pool = nullptr;
  XUIClickEffect* effect = nullptr;
  std::vector<bool> clicks;
};

TEST_F(ClickEffect, ASingleFingerPlaysOneEffectThatGoesBackToThePool) {
  EXPECT_EQ(XUIClickEffect::Instance(), effect);
  // Each row is a step, a finger, a phase and a position; the move in step 2 must not count as
  // another click.
  Play("1 0 Began 540 960\n2 0 Moved 600 960\n");
  EXPECT_EQ(clicks, (std::vector<bool>{false}));
  EXPECT_EQ(pool->objectOutCount, 1);
  // Three steps of 0.1 make up the wait of 0.3, so both instances are on the stack again.
  world.StepFrames(3, 0.1);
  EXPECT_EQ(pool->objectOutCount, 0);
  EXPECT_EQ(pool->objectStack.size(), 2u);
}

TEST_F(ClickEffect, TwoFingersPlayNothingAndTellNothing) {
  Play("1 0 Began 100 100\n1 1 Began 300 300\n2 0 Ended 100 100\n2 1 Ended 300 300\n");
  // Here finger 0 starts alone in step 1 and counts; finger 1 joins in step 2 while the first is
  // still held, so it does not.
  Play("1 0 Began 100 100\n2 0 Stationary 100 100\n2 1 Began 300 300\n");
  EXPECT_EQ(clicks.size(), 1u);  // only the first finger of the second table, alone when it began
  EXPECT_EQ(pool->objectOutCount, 1);
}

TEST_F(ClickEffect, SwitchedOffItStillTellsAndStopsTheEffectsThatAreOut) {
  Play("1 0 Began 100 100\n");
  // The pool holds two instances, and the test does not assume which one it hands out first.
  auto* out = pool->transform()->GetChild(0)->gameObject()->activeSelf() ? pool->transform()->GetChild(0)
                                                                         : pool->transform()->GetChild(1);
  auto* ps = out->gameObject()->GetComponent<engine::ParticleSystem>();
  // Started by hand, so that a stopped system below can only come from switching the effect off.
  ps->Play();
  effect->set_effectActive(false);
  EXPECT_FALSE(ps->isPlaying());
  Play("1 0 Ended 100 100\n2 0 Began 100 100\n");
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_EQ(pool->objectOutCount, 1);  // only the first effect is out
}

TEST_F(ClickEffect, AnEffectDestroyedMeanwhileIsNotReturned) {
  Play("1 0 Began 100 100\n");
  for (int i = 0; i < pool->transform()->childCount(); ++i)
    if (auto* go = pool->transform()->GetChild(i)->gameObject(); go->activeSelf()) engine::Destroy(go);
  // Half a second passes the wait of 0.3. The destroyed instance is not pushed back, so the stack
  // keeps just the one that was never taken.
  world.StepFrames(5, 0.1);
  EXPECT_EQ(pool->objectOutCount, 1);
  EXPECT_EQ(pool->objectStack.size(), 1u);

  engine::Destroy(effect->gameObject());
  // Destroy takes effect during the step, so the instance is looked at after it.
  world.Step(0.1);
  EXPECT_EQ(XUIClickEffect::Instance(), nullptr);
}

}  // namespace
