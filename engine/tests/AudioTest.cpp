/*
 * Checks how audio sources keep time as the world steps frames: playback follows real frame time
 * even with game time stopped, ends or wraps at the clip's length, and stands still during a
 * pause.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

TEST(Audio, SourcesPlayForTheClipLengthOnRealTime) {
  engine::World world;
  auto clip = AudioClip::Create("ding", 44100, 1, 44100);  // one second
  auto* once = engine::GameObject::Create("once")->AddComponent<AudioSource>();
  auto* looping = engine::GameObject::Create("loop")->AddComponent<AudioSource>();
  looping->set_loop(true);
  once->set_clip(clip);
  looping->set_clip(clip);
  once->Play();
  looping->Play();
  engine::Time::set_timeScale(0);  // audio does not follow game time
  world.StepFrames(3, 0.25);
  EXPECT_TRUE(once->isPlaying());
  EXPECT_FLOAT_EQ(once->time(), 0.75f);
  // The fourth quarter of a second reaches the clip's end, so the source without looping stops.
  world.Step(0.25);
  EXPECT_FALSE(once->isPlaying());
  world.Step(0.5);
  EXPECT_TRUE(looping->isPlaying());
  // 1.5 seconds have passed, and the one-second loop wraps to 0.5.
  EXPECT_FLOAT_EQ(looping->time(), 0.5f);

  looping->set_clip(nullptr);  // losing the clip stops it
  EXPECT_FALSE(looping->isPlaying());
  once->Play();
  once->gameObject()->SetActive(false);
  EXPECT_FALSE(once->isPlaying());
}

TEST(Audio, PauseHoldsThePosition) {
  engine::World world;
  auto* s = engine::GameObject::Create("s")->AddComponent<AudioSource>();
  s->set_clip(AudioClip::Create("music", 100, 2, 10));  // ten seconds
  s->Play();
  world.Step(1);
  s->Pause();
  world.Step(1);
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();
  engine::AudioListener::set_pause(true);
  world.Step(1);
  engine::AudioListener::set_pause(false);
  world.Step(1);
  // Of four seconds only the first and last count; the source's pause and the listener's pause
  // each hold one back.
  EXPECT_FLOAT_EQ(s->time(), 2.0f);
}

}  // namespace
