/*
 * Checks how particle systems act on the systems below them in the hierarchy, and that Instantiate
 * carries component state over to the copy. Both tests build their objects inside a local World
 * and never step it, so particle counts and play states change only through the calls made here.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ParticleSystem.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Skeleton.h"
#include "engine/World.h"

namespace {

using engine::GameObject;

TEST(StandIns, ParticleSystemsStopWithTheirSubSystems) {
  engine::World world;
  GameObject* root = GameObject::Create("fx");
  GameObject* sub = GameObject::Create("sub");
  sub->transform()->SetParent(root->transform(), false);
  auto* main = root->AddComponent<engine::ParticleSystem>();
  auto* child = sub->AddComponent<engine::ParticleSystem>();
  // Without an argument Play reaches the child system too, which is never played directly.
  main->Play();
  EXPECT_TRUE(child->isPlaying());
  // These four particles keep the child playing after its emission stops further down; main has
  // none and so stops at once.
  child->Emit(4);
  main->Stop(false);
  EXPECT_FALSE(main->isPlaying());
  EXPECT_TRUE(child->isEmitting());
  // The call is passed down even though main itself has already stopped.
  main->Stop(true);  // stopped emitting, the live particles play out
  EXPECT_FALSE(child->isEmitting());
  EXPECT_TRUE(child->isPlaying());
  // With emission already off, removing the last particles is what turns the child from playing to
  // stopped.
  main->Clear();
  EXPECT_EQ(child->particleCount(), 0);
  EXPECT_TRUE(child->isStopped());
}

TEST(StandIns, ClonesCopyEveryComponentsState) {
  engine::World world;
  GameObject* go = GameObject::Create("unit");
  // Give a component added to this test a value unlike its default, or a clone that loses the
  // state would still pass.
  auto* ps = go->AddComponent<engine::ParticleSystem>();
  ps->Play(false);
  ps->Emit(3);
  auto* r = go->AddComponent<engine::MeshRenderer>();
  r->set_enabled(false);
  r->set_shadowCastingMode(engine::ShadowCastingMode::TwoSided);
  auto* trail = go->AddComponent<engine::TrailRenderer>();
  trail->AddPosition({1, 2, 3});
  auto* animator = go->AddComponent<engine::Animator>();
  auto controller = std::make_shared<engine::RuntimeAnimatorController>();
  animator->set_runtimeAnimatorController(controller);
  animator->set_enabled(false);
  go->AddComponent<engine::SkeletonGraphic>()->set_freeze(true);
  go->AddComponent<engine::SkeletonAnimation>()->set_valid(false);
  go->AddComponent<engine::Image>()->set_color({0.5f, 0.5f, 0.5f, 0.5f});
  engine::RectTransform::Require(go)->set_sizeDelta({3, 4});

  GameObject* copy = engine::Instantiate(go);
  EXPECT_EQ(copy->GetComponent<engine::ParticleSystem>()->particleCount(), 3);
  EXPECT_TRUE(copy->GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_FALSE(copy->GetComponent<engine::MeshRenderer>()->enabled());
  EXPECT_EQ(copy->GetComponent<engine::MeshRenderer>()->shadowCastingMode(),
            engine::ShadowCastingMode::TwoSided);
  EXPECT_EQ(copy->GetComponent<engine::TrailRenderer>()->positionCount(), 1);
  // The copy shares the controller instead of cloning it, so the pointers are equal.
  EXPECT_EQ(copy->GetComponent<engine::Animator>()->runtimeAnimatorController(), controller.get());
  EXPECT_FALSE(copy->GetComponent<engine::Animator>()->enabled());
  EXPECT_TRUE(copy->GetComponent<engine::SkeletonGraphic>()->freeze());
  EXPECT_FALSE(copy->GetComponent<engine::SkeletonAnimation>()->valid());
  // Halves are exact in binary, so the colour can be compared without a tolerance.
  EXPECT_EQ(copy->GetComponent<engine::Image>()->color(), engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(copy->GetComponent<engine::RectTransform>()->sizeDelta(), engine::Vector2(3, 4));
  // MeshRenderer is not a TrailRenderer: one each.
  EXPECT_EQ(copy->GetComponents<engine::Renderer>().size(), 2u);
}

}  // namespace
