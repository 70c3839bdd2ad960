// The legacy clip animation: play by name, stop, the animation phase's sampling and clip events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using namespace engine;

// Writes down every "OnHit" and "OnStep" it receives.
struct Listener : MonoBehaviour {
  std::vector<std::string> heard;
  Listener() {
    SetAnimationEventReceiver("OnHit", [this](int v) { heard.push_back("hit" + std::to_string(v)); });
    SetAnimationEventReceiver("OnStep", [this](int v) { heard.push_back("step" + std::to_string(v)); });
  }
};

// A model whose "Arm" rises from 0 to 10 over a one-second clip.
struct Rig {
  World world;
  GameObject* root = GameObject::Create("Model");
  Transform* arm = GameObject::Create("Arm")->transform();
  Animation* animation;
  std::shared_ptr<AnimationClip> raise = std::make_shared<AnimationClip>("raise", 1.0f);
  std::shared_ptr<AnimationClip> idle = std::make_shared<AnimationClip>("idle", 2.0f);

  Rig() {
    arm->SetParent(root->transform());
    raise->SetCurve("Arm", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 10));
    idle->SetCurve("Arm", "localPosition.x", AnimationCurve::Linear(0, 0, 2, 4));
    animation = root->AddComponent<Animation>();
    animation->AddClip(raise);
    animation->AddClip(idle);
  }
  float y() const { return arm->localPosition().y; }
};

TEST(LegacyAnimation, PlaysByNameInTheAnimationPhaseAndStopsAtTheEndOfAOnceClip) {
  Rig rig;
  EXPECT_FALSE(rig.animation->Play("missing"));
  EXPECT_FALSE(rig.animation->Play());  // no default clip
  EXPECT_FALSE(rig.animation->isPlaying());
  ASSERT_EQ(rig.animation->GetClipCount(), 2);
  EXPECT_EQ(rig.animation->states()[1].name(), "idle");

  ASSERT_TRUE(rig.animation->Play("raise"));
  EXPECT_TRUE(rig.animation->IsPlaying("raise"));
  rig.world.Step(0.25);
  EXPECT_FLOAT_EQ(rig.y(), 2.5f);
  rig.animation->states()[0].set_speed(2);
  rig.world.Step(0.25);
  EXPECT_FLOAT_EQ(rig.y(), 7.5f);
  rig.world.Step(0.5);  // past the end: posed at the end, stopped and rewound
  EXPECT_FLOAT_EQ(rig.y(), 10);
  EXPECT_FALSE(rig.animation->isPlaying());
  EXPECT_EQ(rig.animation->states()[0].time(), 0);
  EXPECT_EQ(rig.animation->playingClip(), "raise");

  // Scaled time drives it; a disabled animation holds.
  ASSERT_TRUE(rig.animation->Play("raise"));
  rig.animation->states()[0].set_speed(1);
  Time::set_timeScale(0.5f);
  rig.world.Step(0.5);
  EXPECT_FLOAT_EQ(rig.y(), 2.5f);
  rig.animation->set_enabled(false);
  rig.world.Step(0.5);
  EXPECT_FLOAT_EQ(rig.y(), 2.5f);
  Time::set_timeScale(1);
  rig.animation->set_enabled(true);

  // Playing another clip takes the first one's place; Stop rewinds all and keeps the pose.
  ASSERT_TRUE(rig.animation->Play("idle"));
  EXPECT_FALSE(rig.animation->IsPlaying("raise"));
  rig.world.Step(1);
  EXPECT_FLOAT_EQ(rig.arm->localPosition().x, 2);
  rig.animation->Stop();
  rig.world.Step(1);
  EXPECT_FLOAT_EQ(rig.arm->localPosition().x, 2);
  EXPECT_EQ(rig.animation->states()[1].time(), 0);
}

TEST(LegacyAnimation, ALoopClipStartsOverAndSpeedZeroHoldsThePose) {
  Rig rig;
  rig.raise->set_wrapMode(WrapMode::Loop);
  rig.animation->set_clip(rig.raise);  // already added: its state keeps the wrap mode it had
  rig.animation->states()[0].set_wrapMode(WrapMode::Loop);
  ASSERT_TRUE(rig.animation->Play());
  rig.world.Step(0.75);
  rig.world.Step(0.5);
  EXPECT_TRUE(rig.animation->isPlaying());
  EXPECT_NEAR(rig.y(), 2.5f, 1e-5);
  rig.animation->states()[0].set_speed(0);
  rig.world.Step(0.5);
  EXPECT_NEAR(rig.y(), 2.5f, 1e-5);
  EXPECT_NEAR(rig.animation->states()[0].normalizedTime(), 0.25f, 1e-5);
}

TEST(LegacyAnimation, ClipEventsReachTheReceiversOfTheirNameOnTheAnimatedObjectOnce) {
  Rig rig;
  rig.raise->AddEvent({0.5f, "OnHit", 3});
  rig.raise->AddEvent({0.0f, "OnStep", 1});
  rig.raise->AddEvent({1.0f, "OnStep", 2});
  rig.raise->AddEvent({0.5f, "Unheard", 9});
  ASSERT_EQ(rig.raise->events()[0].functionName, "OnStep");  // kept in time order
  auto* first = rig.root->AddComponent<Listener>();
  auto* second = rig.root->AddComponent<Listener>();
  auto* elsewhere = rig.arm->gameObject()->AddComponent<Listener>();
  second->SetAnimationEventReceiver("OnHit", nullptr);  // no longer receives it

  rig.animation->Play("raise");
  rig.world.Step(0.25);  // the start's event on the first step
  EXPECT_EQ(first->heard, (std::vector<std::string>{"step1"}));
  rig.world.Step(0.25);  // reaches 0.5 exactly
  rig.world.Step(0.25);
  EXPECT_EQ(first->heard, (std::vector<std::string>{"step1", "hit3"}));
  EXPECT_EQ(second->heard, (std::vector<std::string>{"step1"}));
  rig.world.Step(1);  // the end's event as the clip stops
  EXPECT_EQ(first->heard, (std::vector<std::string>{"step1", "hit3", "step2"}));
  EXPECT_TRUE(elsewhere->heard.empty());
  rig.world.Step(1);
  EXPECT_EQ(first->heard.size(), 3u);

  // A loop crossing its end in one step fires the end's and the next pass's events, in order.
  rig.raise->AddEvent({0.1f, "OnHit", 4});
  rig.animation->states()[0].set_wrapMode(WrapMode::Loop);
  rig.animation->Play("raise");
  rig.world.Step(0.9);
  first->heard.clear();
  rig.world.Step(0.3);
  EXPECT_EQ(first->heard, (std::vector<std::string>{"step2", "step1", "hit4"}));
}

// A receiver that plays another clip, stops, or destroys the animation ends the step's events.
TEST(LegacyAnimation, AReceiverThatChangesThePlaybackEndsTheStepsEvents) {
  enum Action { PlayOther, StopIt, DestroyIt, DestroyObject };
  for (Action action : {PlayOther, StopIt, DestroyIt, DestroyObject}) {
    SCOPED_TRACE(action);
    Rig rig;
    rig.raise->AddEvent({0.2f, "OnHit", 1});
    rig.raise->AddEvent({0.4f, "OnHit", 2});
    auto* listener = rig.root->AddComponent<Listener>();
    int calls = 0;
    Animation* animation = rig.animation;
    GameObject* root = rig.root;
    listener->SetAnimationEventReceiver("OnHit", [&, action](int) {
      ++calls;
      if (action == PlayOther) animation->Play("idle");
      if (action == StopIt) animation->Stop();
      if (action == DestroyIt) DestroyImmediate(animation);
      if (action == DestroyObject) DestroyImmediate(root);
    });
    rig.animation->Play("raise");
    rig.world.Step(0.5);
    EXPECT_EQ(calls, 1);
    rig.world.Step(0.5);
    if (action == PlayOther) {
      EXPECT_FLOAT_EQ(rig.arm->localPosition().x, 1);
    }
  }
}

}  // namespace
