/*
 * Checks callback tweens: progress is reported on every step, completion once, and finished or
 * killed tweens go to a pool. Stepping the world drives them, and each test makes its own world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace {

TEST(Tweens, RunOverTheirDurationAndComplete) {
  engine::World world;
  std::vector<float> progress;
  int done = 0;
  auto tween = engine::Tweens::To(
      1.0f, [&](float p) { progress.push_back(p); }, [&] { ++done; });
  // Each step adds a quarter of the one-second duration; the fourth completes the tween.
  world.StepFrames(3, 0.25);
  EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f}));
  world.Step(0.25);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(engine::Tweens::PooledCount(), 1);
}

TEST(Tweens, KillAllStopsWithoutCompletingAndClearEmptiesThePool) {
  engine::World world;
  int done = 0;
  engine::Tweens::To(1.0f, nullptr, [&] { ++done; });
  engine::Tweens::To(
      2.0f, nullptr, [&] { ++done; }, true);
  EXPECT_EQ(engine::Tweens::PlayingCount(), 2);
  EXPECT_EQ(engine::Tweens::KillAll(), 2);
  // Five seconds outlast both durations, so a tween that survived KillAll would have completed.
  world.StepFrames(10, 0.5);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(engine::Tweens::PooledCount(), 2);
  engine::Tweens::Clear();
  EXPECT_EQ(engine::Tweens::PooledCount(), 0);

  auto t = engine::Tweens::To(1.0f, nullptr, [&] { ++done; });
  // Passing true runs the completion during the call, without a step.
  t.Kill(true);  // completing kill runs the completion once
  EXPECT_EQ(done, 1);
}

TEST(Tweens, UnscaledTweensIgnoreTheTimeScale) {
  engine::World world;
  // At scale 0 scaled time stands still, so only the tween created with true can finish.
  engine::Time::set_timeScale(0);
  int scaled = 0, unscaled = 0;
  engine::Tweens::To(0.5f, nullptr, [&] { ++scaled; });
  engine::Tweens::To(
      0.5f, nullptr, [&] { ++unscaled; }, true);
  world.StepFrames(2, 0.25);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
}

}  // namespace
