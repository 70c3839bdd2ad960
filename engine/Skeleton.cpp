/*
 * Advances a clock per track and copies track 0's animation name and time into a skeleton's pose.
 * Each component owns a state and a skeleton, and its Update advances the state before applying
 * it, so the pose shows the new time. Track entries copy the name and duration, so they need
 * nothing from the data once started.
 */
#include "engine/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace engine {

const SkeletonData::Animation* SkeletonData::FindAnimation(std::string_view name) const {
  for (const Animation& a : mAnimations)
    if (a.name == name) return &a;
  return nullptr;
}

// With duration 2 and trackTime 5, a loop gives 1 and a non-loop holds at 2. The zero check also
// keeps fmod from dividing by zero.
float SkeletonTrackEntry::AnimationTime() const {
  if (duration <= 0) return 0;
  return loop ? std::fmod(trackTime, duration) : std::min(trackTime, duration);
}

// Playing the same animation again restarts it at 0. Skipped tracks are created empty; growing the
// list can invalidate entry pointers handed out earlier.
const SkeletonTrackEntry* SkeletonAnimationState::SetAnimation(int track, const SkeletonData::Animation& animation,
                                                               bool loop) {
  if (track < 0) return nullptr;
  const auto index = static_cast<std::size_t>(track);
  if (mTracks.size() <= index) mTracks.resize(index + 1);
  mTracks[index] = SkeletonTrackEntry{animation.name, animation.duration, loop, 0};
  return &*mTracks[index];
}

void SkeletonAnimationState::ClearTrack(int track) {
  if (track >= 0 && static_cast<std::size_t>(track) < mTracks.size()) mTracks[static_cast<std::size_t>(track)].reset();
}

const SkeletonTrackEntry* SkeletonAnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<std::size_t>(track) >= mTracks.size()) return nullptr;
  const auto& entry = mTracks[static_cast<std::size_t>(track)];
  return entry ? &*entry : nullptr;
}

void SkeletonAnimationState::Update(float delta) {
  // A single NaN added to trackTime would stay there for good.
  if (!std::isfinite(delta) || delta < 0) delta = 0;
  for (auto& entry : mTracks)
    if (entry) entry->trackTime += delta;
}

void Skeleton::Apply(const SkeletonAnimationState& state) {
  const SkeletonTrackEntry* entry = state.GetCurrent(0);
  if (!entry) return;
  mSetupPose = false;
  mAnimation = entry->animation;
  mTime = entry->AnimationTime();
}

// The loop flag is read here, so changing it later does not affect the running entry.
void SkeletonAnimation::set_AnimationName(const std::string& name) {
  mAnimationName = name;
  if (name.empty()) {
    mState.ClearTrack(0);
  } else if (const SkeletonData::Animation* a = skeletonData ? skeletonData->FindAnimation(name) : nullptr) {
    mState.SetAnimation(0, *a, loop);
  }
}

// A negative time scale gives a negative delta, which counts as 0: the animation stands still.
void SkeletonAnimation::Update() {
  if (!mValid) return;
  mState.Update(Time::deltaTime() * timeScale);
  mSkeleton.Apply(mState);
}

// State and pose are copied by value, so the clone continues from the same time independently; the
// skeleton data is shared. A new field must be added here too.
std::shared_ptr<Component> SkeletonAnimation::Clone() const {
  auto c = std::make_shared<SkeletonAnimation>();
  c->skeletonData = skeletonData;
  c->loop = loop;
  c->timeScale = timeScale;
  c->mValid = mValid;
  c->mAnimationName = mAnimationName;
  c->mState = mState;
  c->mSkeleton = mSkeleton;
  c->set_enabled(enabled());
  return c;
}

void SkeletonGraphic::Start() {
  if (startingAnimation.empty() || !skeletonData) return;
  if (const SkeletonData::Animation* a = skeletonData->FindAnimation(startingAnimation))
    mState.SetAnimation(0, *a, startingLoop);
}

// Freezing stops the clock as well as the pose, so playback resumes where it stopped.
void SkeletonGraphic::Update() {
  if (mFreeze) return;
  const float delta = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  mState.Update(delta * timeScale);
  mSkeleton.Apply(mState);
}

std::shared_ptr<Component> SkeletonGraphic::Clone() const {
  auto c = std::make_shared<SkeletonGraphic>();
  c->skeletonData = skeletonData;
  c->startingAnimation = startingAnimation;
  c->startingLoop = startingLoop;
  c->timeScale = timeScale;
  c->unscaledTime = unscaledTime;
  c->defaultMaterial = defaultMaterial;
  c->mFreeze = mFreeze;
  c->mMaterial = mMaterial;
  c->mState = mState;
  c->mSkeleton = mSkeleton;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
