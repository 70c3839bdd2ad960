#pragma once
// Animation as far as the client drives it: clips, the state-machine controller and its
// animator (which records what it was asked to play), and the legacy clip animation.

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {

class AnimationClip : public Object {
 public:
  explicit AnimationClip(std::string name, float length = 1.0f) : Object(std::move(name)), mLength(length) {}
  float length() const { return mLength; }

 private:
  float mLength;
};

class RuntimeAnimatorController : public Object {
 public:
  std::vector<std::shared_ptr<AnimationClip>>& animationClips() { return mClips; }
  const std::vector<std::shared_ptr<AnimationClip>>& animationClips() const { return mClips; }

 private:
  std::vector<std::shared_ptr<AnimationClip>> mClips;
};

class Animator : public Behaviour {
 public:
  struct PlayRequest {
    std::string stateName;
    int layer = -1;
    float normalizedTime = 0;
  };

  RuntimeAnimatorController* runtimeAnimatorController() const {
    return mController && !mController->IsDestroyed() ? mController.get() : nullptr;
  }
  void set_runtimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c) {
    mController = std::move(c);
  }

  // Records the request: the state that plays from now on.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
  // Every Play request, oldest first (the last 64).
  const std::vector<PlayRequest>& playRequests() const { return mPlays; }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<RuntimeAnimatorController> mController;
  std::vector<PlayRequest> mPlays;
};

// The legacy clip animation.
class Animation : public Behaviour {
 public:
  AnimationClip* clip() const { return mClip.get(); }
  void set_clip(std::shared_ptr<AnimationClip> clip) { mClip = std::move(clip); }
  bool isPlaying() const { return mPlaying; }
  bool Play();
  void Stop() { mPlaying = false; }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<AnimationClip> mClip;
  bool mPlaying = false;
};

}  // namespace engine
