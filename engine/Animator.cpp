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
  c->set_enabled(enabled());
  return c;
}

bool Animation::Play() {
  if (!mClip) return false;
  mPlaying = true;
  return true;
}

std::shared_ptr<Component> Animation::Clone() const {
  auto c = std::make_shared<Animation>();
  c->mClip = mClip;
  c->mPlaying = mPlaying;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
