#include "engine/Animator.h"

namespace engine {

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  constexpr std::size_t kKept = 64;
  if (mPlays.size() == kKept) mPlays.erase(mPlays.begin());
  mPlays.push_back({stateName, layer, normalizedTime});
}

std::shared_ptr<Component> Animator::Clone() const {
  auto c = std::make_shared<Animator>();
  c->mController = mController;
  c->mFloats = mFloats;
  c->set_enabled(enabled());
  return c;
}

void Animation::set_clip(std::shared_ptr<AnimationClip> clip) {
  mClip = clip;
  if (clip) AddClip(std::move(clip));
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip) {
  if (!clip) return;
  for (const AnimationState& s : mStates)
    if (s.clip() == clip.get()) return;
  mStates.emplace_back(std::move(clip));
}

bool Animation::Play() {
  if (!mClip) return false;
  mPlaying = true;
  mPlayingName = mClip->name();
  return true;
}

std::shared_ptr<Component> Animation::Clone() const {
  auto c = std::make_shared<Animation>();
  c->mClip = mClip;
  c->mStates = mStates;
  c->mPlaying = mPlaying;
  c->mPlayingName = mPlayingName;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
