/*
 * Checks tweens that drive a value over time, alone or chained in sequences, along with the easing
 * functions and curves that shape them. A tween reads its start through a getter and writes
 * through a setter, while a registry advances it as the world is stepped. Appending a tween to a
 * sequence takes it out of that registry, so only the sequence is counted as playing. The tests
 * step by fixed amounts and compare the value after each step, mostly with linear easing so that
 * it is a plain fraction of the way. Pausing, killing, looping and destroying the target are
 * checked through the same stepping.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/GameObject.h"
#include "engine/Sequence.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/Tweeners.h"
#include "engine/World.h"

namespace {

using engine::Ease;
using ::testing::FloatNear;
using ::testing::Pointwise;
using engine::LoopType;
using engine::Sequence;
using engine::Tweeners;
using engine::Tweens;
using engine::Vector3;

// Holds the number being tweened. The getter and setter made by FloatTo reach it through the
// fixture's this pointer.
class TweenLibrary : public ::testing::Test {
 protected:
  engine::World world;
  float value = 0;
  std::shared_ptr<engine::Tween> FloatTo(float end, float duration, Ease ease = Ease::Linear) {
    auto t = Tweeners::Float([this] { return value; }, [this](float v) { value = v; }, end, duration);
    t->SetEase(ease);
    return t;
  }
};

TEST_F(TweenLibrary, SequenceChainsTweensAndPausesThenCompletesOnceAndForgets) {
  auto seq = Sequence::Create();
  int completed = 0;
  // Both tweens are created while value is 0, yet the second must run from 10 down to 0, so its
  // start is read when it begins. The length is 1 + 0.5 + 1 = 2.5 seconds.
  seq->Append(FloatTo(10, 1)).AppendInterval(0.5f).Append(FloatTo(0, 1));
  seq->OnComplete([&] { ++completed; });
  EXPECT_EQ(Tweens::PlayingCount(), 1);  // the nested tweens left the registry
  EXPECT_FLOAT_EQ(seq->Duration(), 2.5f);

  std::vector<float> seen;
  // The 2.5 seconds end on the fifth step; the sixth shows that the end value holds and completion
  // is not reported again.
  for (int i = 0; i < 6; ++i) {
    world.Step(0.5);
    seen.push_back(value);
  }
  // the second tween starts from where the first left the value
  EXPECT_THAT(seen, Pointwise(FloatNear(1e-4f), std::vector<float>{5, 10, 10, 5, 0, 0}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(seq->IsActive());
  EXPECT_TRUE(seq->IsComplete());
  EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST_F(TweenLibrary, LoopKindsAndDelay) {
  struct Case {
    LoopType type;
    std::vector<float> expected;  // every 0.5 s over three loops of one second
  };
  // Restart is back at 0 at the end of a loop and shows 10 only after the last one. Yoyo runs its
  // second loop backwards. Incremental adds 10 per loop and ends at 30.
  for (const auto& c : {Case{LoopType::Restart, {5, 0, 5, 0, 5, 10}}, Case{LoopType::Yoyo, {5, 10, 5, 0, 5, 10}},
                        Case{LoopType::Incremental, {5, 10, 15, 20, 25, 30}}}) {
    value = 0;
    auto seq = Sequence::Create();
    seq->Append(FloatTo(10, 1)).SetLoops(3, c.type);
    seq->SetDelay(1);
    // These two steps use up the delay of one second exactly, so the next step is already halfway
    // through the first loop.
    world.StepFrames(2, 0.5);
    EXPECT_EQ(value, 0) << "still waiting";
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
      world.Step(0.5);
      seen.push_back(value);
    }
    EXPECT_THAT(seen, Pointwise(FloatNear(1e-4f), c.expected)) << static_cast<int>(c.type);
    EXPECT_FALSE(seq->IsActive());
  }
}

TEST_F(TweenLibrary, CompletePauseAndKill) {
  auto finite = Sequence::Create();
  finite->Append(FloatTo(4, 2));
  int completed = 0;
  finite->OnComplete([&] { ++completed; });
  // Going to 4 in 2 seconds is 2 per second: 1 after the first half second, unchanged while
  // paused, then 2.
  world.Step(0.5);
  finite->Pause();
  world.Step(0.5);
  EXPECT_EQ(value, 1);
  finite->Play();
  world.Step(0.5);
  EXPECT_EQ(value, 2);
  finite->Complete();  // jumps to the end at once
  EXPECT_EQ(value, 4);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(finite->IsActive());

  value = 0;
  auto endless = Sequence::Create();
  endless->Append(FloatTo(10, 1)).SetLoops(-1);
  world.Step(0.25);
  // Although true asks for completion, the value stays at the 2.5 reached after a quarter of the
  // loop.
  endless->Kill(true);  // an endless sequence has no end to jump to
  EXPECT_EQ(value, 2.5f);
  EXPECT_FALSE(endless->IsActive());
  world.Step(0.25);
  EXPECT_EQ(value, 2.5f);
}

TEST_F(TweenLibrary, CallbacksMayKillWhatIsRunning) {
  // a setter that kills its own sequence, and a completion that starts a new tween
  auto seq = Sequence::Create();
  // The test drops its own reference below, so the library's must keep the sequence alive while it
  // plays. The setter reaches it through this non-owning pointer, and lock() holds it for the
  // length of the Kill call.
  std::weak_ptr<Sequence> weak = seq;
  seq->Append(Tweeners::Float([] { return 0.0f; },
                              [&](float v) {
                                value = v;
                                if (v >= 0.5f) weak.lock()->Kill();
                              },
                              1, 1)
                  ->SetEase(Ease::Linear)
                  .shared_from_this());
  seq.reset();
  // The steps would give 0.25, 0.5, 0.75 and 1. The kill comes from inside the second, so 0.5
  // stays.
  world.StepFrames(4, 0.25);
  EXPECT_EQ(value, 0.5f);
  EXPECT_EQ(Tweens::PlayingCount(), 0);

  auto first = FloatTo(1, 0.5f);
  // The new tween's pointer is dropped at once and the tween still runs: it starts when the first
  // ends after 0.5 seconds, and reaches 5 on the fourth step.
  first->OnComplete([&] { FloatTo(5, 0.5f); });
  world.StepFrames(4, 0.25);
  EXPECT_EQ(value, 5);
}

TEST_F(TweenLibrary, TransformTweens) {
  auto* go = engine::GameObject::Create("target");
  auto* t = go->transform();

  // The three tweens change different parts of one transform, so they can run together. Halfway,
  // the scale is between 1 and 0.5 at 0.75, and z is 2 of 4.
  Tweeners::Scale(*t, 0.5f, 1)->SetEase(Ease::Linear);
  Tweeners::LocalMoveZ(*t, 4, 1)->SetEase(Ease::Linear);
  // The start angle must be set before the turn begins. From 350 to 10 the short way is +20
  // degrees, so the halfway point is 360, which reads as 0.
  t->set_localEulerAngles({0, 0, 350});
  Tweeners::LocalRotate(*t, {0, 0, 10}, 1)->SetEase(Ease::Linear);  // the short way, through 0
  world.Step(0.5);
  EXPECT_EQ(t->localScale(), Vector3(0.75f, 0.75f, 0.75f));
  EXPECT_EQ(t->localPosition(), Vector3(0, 0, 2));
  EXPECT_NEAR(t->localEulerAngles().z, 0, 1e-3);
  world.Step(0.5);
  EXPECT_NEAR(t->localEulerAngles().z, 10, 1e-3);

  // incremental loops of a rotation keep adding the change
  t->set_localEulerAngles({0, 0, 0});
  auto spin = Sequence::Create();
  spin->Append(Tweeners::LocalRotate(*t, {0, 0, 90}, 1)->SetEase(Ease::Linear).shared_from_this());
  spin->SetLoops(-1, LoopType::Incremental);
  std::vector<float> z;
  for (int i = 0; i < 5; ++i) {
    world.Step(0.5);
    // Rounding removes the small error of reading angles back from a rotation, which lets the list
    // be compared exactly.
    z.push_back(std::round(t->localEulerAngles().z));
  }
  EXPECT_EQ(z, (std::vector<float>{45, 90, 135, 180, 225}));

  // a destroyed target is left alone and the tween runs out harmlessly
  spin->Kill();
  // The endless spin was killed first, as it would keep the playing count above zero. The steps
  // add up to 1.5 seconds, more than this tween needs.
  Tweeners::Scale(*t, 2, 1);
  engine::DestroyImmediate(go);
  world.StepFrames(3, 0.5);
  EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST_F(TweenLibrary, PunchAndShakeReturnToTheStartWithinTheirStrength) {
  // A fixed seed makes the shakes below repeat from run to run.
  Tweens::SetRandomSeed(7);
  auto* t = engine::GameObject::Create("target")->transform();
  Tweeners::PunchRotation(*t, {0, 0, 30}, 1, 2, 1)->SetEase(Ease::Linear);
  std::vector<float> z;
  for (int i = 0; i < 3; ++i) {
    world.Step(1.0 / 3);
    // The angle may read back as 345; DeltaAngle turns that into -15, so a swing past the start
    // keeps its sign.
    z.push_back(engine::Mathf::DeltaAngle(0, t->localEulerAngles().z));
  }
  // out to the punch, back half as far past the start, home
  EXPECT_THAT(z, Pointwise(FloatNear(1e-3f), std::vector<float>{30, -15, 0}));

  for (bool fadeOut : {false, true}) {
    t->set_localScale(Vector3::one());
    Tweeners::ShakeScale(*t, 1, {0.2f, 0.2f, 0}, 10, 90, fadeOut);
    float early = 0, late = 0;
    // Twenty steps of 0.05 cover the whole second, and the last one must land exactly on the
    // start.
    for (int i = 1; i <= 20; ++i) {
      world.Step(0.05);
      Vector3 off = t->localScale() - Vector3::one();
      EXPECT_LE(std::fabs(off.x), 0.2f + 1e-5f);
      EXPECT_LE(std::fabs(off.y), 0.2f + 1e-5f);
      // An axis with zero strength must not move at all.
      EXPECT_EQ(off.z, 0);
      if (i <= 5) early = std::max(early, off.magnitude());
      // Step 20 is left out because the scale is home by then. Steps 15 to 19 are compared with
      // the first five, to see the shake fade when it is told to.
      if (i >= 15 && i < 20) late = std::max(late, off.magnitude());
    }
    EXPECT_EQ(t->localScale(), Vector3::one());
    if (fadeOut) {
      EXPECT_LT(late, early * 0.5f);
    }
  }
  auto* p = engine::GameObject::Create("moved")->transform();
  p->set_localPosition({1, 2, 3});
  Tweeners::ShakePosition(*p, 0.5f, {1, 1, 0});
  // After 0.2 of 0.5 seconds the shake is under way; the next 0.3 finish it.
  world.Step(0.2);
  EXPECT_NE(p->localPosition(), Vector3(1, 2, 3));
  world.Step(0.3);
  EXPECT_EQ(p->localPosition(), Vector3(1, 2, 3));
}

TEST(Eases, ValuesAtKnownPoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Unset gives the same value as OutQuad: 1 - 0.5 * 0.5 = 0.75. OutExpo at 0.1 is 1 - 2^-1 = 0.5.
  // OutElastic crosses 1 for the first time at 0.075.
  for (const auto& c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::Unset, 0.5f, 0.75f}, Case{Ease::OutQuad, 0.5f, 0.75f},
                        Case{Ease::OutExpo, 0.1f, 0.5f}, Case{Ease::OutExpo, 1, 1}, Case{Ease::OutElastic, 0, 0},
                        Case{Ease::OutElastic, 1, 1}, Case{Ease::OutElastic, 0.075f, 1}})
    EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
  // out-elastic overshoots before it settles
  EXPECT_GT(engine::EaseValue(Ease::OutElastic, 0.15f), 1.0f);
}

TEST(Curves, EvaluateHermiteWeightedAndStepSegmentsAndHoldTheEndsOutside) {
  // The line climbs from 0 to 4 over 2 seconds, so inside the keys the value is twice the time;
  // outside them the nearest end value holds.
  auto line = engine::AnimationCurve::Linear(0, 0, 2, 4);
  for (float time : {0.5f, 1.0f, 1.5f}) EXPECT_NEAR(line.Evaluate(time), 2 * time, 1e-5);
  EXPECT_EQ(line.Evaluate(-1), 0);
  EXPECT_EQ(line.Evaluate(5), 4);

  // flat tangents: smooth step, symmetric about the middle
  engine::AnimationCurve ease({{0, 0}, {1, 1}});
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5);
  // With flat tangents the value is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-5);

  // a weighted key pulls the segment toward its tangent for longer
  engine::Keyframe a(0, 0, 0, 0, 0, 0.9f), b(1, 1, 0, 0);
  // The weight of 0.9 is given to the key above, and this mode makes it count on the outgoing
  // side. The tangent is flat, so the curve stays low for longer.
  a.weightedMode = engine::WeightedMode::Out;
  engine::AnimationCurve weighted({a, b});
  EXPECT_LT(weighted.Evaluate(0.4f), ease.Evaluate(0.4f) - 0.05f);
  // default weights give the Hermite segment back
  a.outWeight = engine::Keyframe::kDefaultWeight;
  EXPECT_NEAR(engine::AnimationCurve({a, b}).Evaluate(0.3f), ease.Evaluate(0.3f), 1e-4);

  // An infinite outgoing tangent turns the segment into a step that keeps 2 until the next key.
  engine::AnimationCurve step({{0, 2, 0, engine::Mathf::Infinity}, {1, 5}});
  EXPECT_EQ(step.Evaluate(0.99f), 2);
  // A curve without keys evaluates to 0.
  EXPECT_EQ(engine::AnimationCurve().Evaluate(1), 0);
  EXPECT_EQ(step.AddKey(1, 9), -1);  // a time already taken
}

TEST_F(TweenLibrary, CurveEaseSpansTheCurvesKeys) {
  // The ease maps the tween's progress from 0 to 1 onto the span between the first and last key,
  // here 2 to 4.
  auto curve = std::make_shared<engine::AnimationCurve>(
      std::vector<engine::Keyframe>{{2, 0, 0, 1}, {4, 2, 1, 0}});  // value = time - 2 on [2, 4]
  auto t = FloatTo(10, 1);
  t->SetEase(curve);
  world.Step(0.25);
  EXPECT_NEAR(value, 5, 1e-4);  // a quarter of the way is curve time 2.5, eased 0.5
}

}  // namespace
