#pragma once
// Animation as far as the client drives it: clips, the state-machine controller and its
// animator (which records what it was asked to play), and the legacy clip animation.

#include <map>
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
  // Float parameters of the state machine (0 until set).
  void SetFloat(const std::string& name, float value) { mFloats[name] = value; }
  float GetFloat(const std::string& name) const {
    auto it = mFloats.find(name);
    return it == mFloats.end() ? 0.0f : it->second;
  }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<RuntimeAnimatorController> mController;
  std::vector<PlayRequest> mPlays;
  std::map<std::string, float> mFloats;
};

// The playback of one clip by a legacy animation: its speed and where it stands, in seconds
// (time) or in lengths of the clip (normalised time).
class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<AnimationClip> clip) : mClip(std::move(clip)) {}
  const std::string& name() const { return mClip->name(); }
  AnimationClip* clip() const { return mClip.get(); }
  float length() const { return mClip->length(); }
  float speed() const { return mSpeed; }
  void set_speed(float s) { mSpeed = s; }
  float time() const { return mTime; }
  void set_time(float t) { mTime = t; }
  float normalizedTime() const { return length() > 0 ? mTime / length() : 0.0f; }
  void set_normalizedTime(float t) { mTime = t * length(); }

 private:
  std::shared_ptr<AnimationClip> mClip;
  float mSpeed = 1;
  float mTime = 0;
};

// The legacy clip animation.
class Animation : public Behaviour {
 public:
  // The default clip (it also gets a state).
  AnimationClip* clip() const { return mClip.get(); }
  void set_clip(std::shared_ptr<AnimationClip> clip);
  // Adds a clip with its state (none twice).
  void AddClip(std::shared_ptr<AnimationClip> clip);
  // One state per clip, in the order the clips came.
  std::vector<AnimationState>& states() { return mStates; }
  const std::vector<AnimationState>& states() const { return mStates; }
  bool isPlaying() const { return mPlaying; }
  // Plays the default clip; false without one.
  bool Play();
  // The clip playing (the default clip's name after Play).
  const std::string& playingClip() const { return mPlayingName; }
  void Stop() { mPlaying = false; }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<AnimationClip> mClip;
  std::vector<AnimationState> mStates;
  bool mPlaying = false;
  std::string mPlayingName;
};

}  // namespace engine
