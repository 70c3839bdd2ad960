/*
 * Checks that a host collection calls the registered trimmers in order, that one throwing does not
 * keep later ones from running, and that a new world begins with no trimmers and a count of zero.
 * The last test follows an audio source through play, pause, resume and its natural end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/HostCollect.h"
#include "engine/World.h"

namespace {

TEST(HostCollect, CollectionAsksEveryTrimmerAndAnErrorStopsNoOther) {
  engine::World world;
  std::vector<std::string> calls;
  auto& trim = engine::HostCollector::trimRequested();
  // The address of calls with a number makes a key of its own for each callback, so one can be
  // removed later without touching the others.
  trim += engine::Callback<void()>(engine::CallbackKey::Token(&calls, 1), [&] { calls.push_back("pool"); });
  trim += engine::Callback<void()>(engine::CallbackKey::Token(&calls, 2), [] { throw std::runtime_error("bad"); });
  trim += engine::Callback<void()>(engine::CallbackKey::Token(&calls, 3), [&] { calls.push_back("cache"); });
  engine::HostCollector::Collect();
  EXPECT_EQ(calls, (std::vector<std::string>{"pool", "cache"}));
  EXPECT_EQ(engine::HostCollector::CollectionCount(), 1);
  trim.Remove(engine::CallbackKey::Token(&calls, 1));
  engine::HostCollector::Collect();
  EXPECT_EQ(calls.back(), "cache");
  // Two entries from the first collection plus "cache" from the second; "pool" was removed.
  EXPECT_EQ(calls.size(), 3u);
}

TEST(HostCollect, ANewWorldStartsWithoutTrimmers) {
  {
    // This world ends with the inner scope, so its trimmer and its collection must not show up in
    // the next one.
    engine::World world;
    engine::HostCollector::trimRequested() += engine::Callback<void()>(engine::CallbackKey::Token(nullptr, 1), [] {});
    engine::HostCollector::Collect();
  }
  engine::World world;
  EXPECT_TRUE(engine::HostCollector::trimRequested().empty());
  EXPECT_EQ(engine::HostCollector::CollectionCount(), 0);
}

TEST(Audio, PausedIsAStateOfItsOwn) {
  engine::World world;
  auto* s = engine::GameObject::Create("s")->AddComponent<engine::AudioSource>();
  s->set_clip(engine::AudioClip::Create("a", 10, 1, 10));  // one second
  EXPECT_FALSE(s->isPaused());
  s->Pause();  // nothing started: nothing to pause
  EXPECT_FALSE(s->isPaused());
  s->Play();
  s->Pause();
  EXPECT_TRUE(s->isPaused());
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  // The clip lasts one second, so this step reaches its end. A source that ran out is stopped, not
  // paused.
  world.Step(1);  // ended
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(s->isPaused());
}

}  // namespace
