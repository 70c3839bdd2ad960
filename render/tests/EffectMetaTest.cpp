/*
 * Checks how an effect's component passes speed, time and enabled state to the animations and
 * animators below it. Animators are reached only after InitComponents has listed them, while
 * animations are searched for when first needed. Both searches include inactive objects, which is
 * why the sample effect has a hidden part.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "render/XEffectMeta.h"

namespace {

using engine::GameObject;

struct Effect {
  GameObject* root = GameObject::Create("fx");
  GameObject* part = GameObject::Create("part");
  GameObject* hidden = GameObject::Create("hidden");
  engine::Animation* anim;
  engine::Animation* hiddenAnim;
  engine::Animator* animator;
  Effect() {
    part->transform()->SetParent(root->transform());
    hidden->transform()->SetParent(root->transform());
    hidden->SetActive(false);
    anim = part->AddComponent<engine::Animation>();
    // The part has two states, "idle" at index 0 and "spin" at index 1, with different lengths so
    // that relative times differ.
    anim->set_clip(std::make_shared<engine::AnimationClip>("idle", 2.0f));
    anim->AddClip(std::make_shared<engine::AnimationClip>("spin", 4.0f));
    hiddenAnim = hidden->AddComponent<engine::Animation>();
    hiddenAnim->set_clip(std::make_shared<engine::AnimationClip>("glow", 1.0f));
    animator = hidden->AddComponent<engine::Animator>();
    part->AddComponent<engine::ParticleSystem>();
  }
};

TEST(EffectMeta, AnimatorsActOnlyOnceListed) {
  engine::World world;
  Effect fx;
  auto* meta = fx.root->AddComponent<XEffect::XEffectMeta>();
  meta->Animator_speed(3);
  meta->Animator_enable(false);
  EXPECT_EQ(fx.animator->GetFloat("motionSpeed"), 0);
  EXPECT_TRUE(fx.animator->enabled());

  meta->InitComponents();
  ASSERT_EQ(meta->effectAnimatorList->size(), 1u);
  EXPECT_EQ(meta->effectParticles->size(), 1u);
  // InitComponents leaves the animation list unset; a later animation call fills it.
  EXPECT_FALSE(meta->effectAnimationList);
  meta->Animator_speed(3);
  meta->Animator_enable(false);
  EXPECT_EQ(fx.animator->GetFloat("motionSpeed"), 3);
  EXPECT_FALSE(fx.animator->enabled());
}

TEST(EffectMeta, AnimationStatesAreSetOnEveryComponentUnderTheEffect) {
  engine::World world;
  Effect fx;
  auto* meta = fx.root->AddComponent<XEffect::XEffectMeta>();
  // An empty list set by the scripts is searched again.
  meta->effectAnimationList.emplace();
  // This time is in seconds, the same for each state.
  meta->Animation_time(0.5f);
  ASSERT_EQ(meta->effectAnimationList->size(), 2u);
  EXPECT_EQ(fx.anim->states()[1].time(), 0.5f);

  // Here the second argument is a fraction of each state's length: 0.5 puts "idle" at 1 s, "spin"
  // at 2 s and "glow" at 0.5 s.
  meta->Animation_speed(0, 0.5f);
  for (engine::Animation* a : {fx.anim, fx.hiddenAnim}) {
    for (const auto& s : a->states()) {
      EXPECT_EQ(s.speed(), 0);
      EXPECT_EQ(s.time(), s.length() / 2) << s.name();
    }
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->playingClip(), a->clip()->name());
  }
  meta->Animation_speed(2);
  EXPECT_EQ(fx.hiddenAnim->states()[0].speed(), 2);

  // Switching the component switches the animations under it, the inactive one's too.
  meta->set_enabled(false);
  // Animators are left alone by this switch.
  EXPECT_FALSE(fx.anim->enabled());
  EXPECT_FALSE(fx.hiddenAnim->enabled());
  EXPECT_TRUE(fx.animator->enabled());
  meta->set_enabled(true);
  EXPECT_TRUE(fx.hiddenAnim->enabled());
}

}  // namespace
