#pragma once
// Animation as far as the client drives it: clips, the state-machine controller and its
// animator, and the legacy clip animation.
//
// An animator with a controller that has states runs its state machine in the frame's animation
// phase (after the tasks, before late update; World.h): its first step enters the default state,
// every later step advances the state's time by the scaled frame delta times the state's speed
// and then takes at most one transition, the first whose conditions all hold (transitions from
// any state before the current state's own, none back into the current state). Entering a state
// tells the state's behaviours. Parameters keep their values across states; a value never set
// reads as the controller's default for it. A disabled animator keeps its state and time.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/AnimatorStates.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

// A clip: its length, its key rate and keyed curves of bone transforms. A curve drives one local
// position, rotation or scale component ("localPosition.x", "localRotation.w", "localScale.z")
// of the bone at a path below the animated root ("" the root itself, "Hips/Spine").
class AnimationClip : public Object {
 public:
  explicit AnimationClip(std::string name, float length = 1.0f) : Object(std::move(name)), mLength(length) {}
  float length() const { return mLength; }
  float frameRate() const { return mFrameRate; }
  void set_frameRate(float fps) { mFrameRate = fps; }

  // Sets (or replaces) the curve of one property of the bone at path; false for an unknown
  // property name.
  bool SetCurve(const std::string& path, const std::string& property, AnimationCurve curve);
  void ClearCurves() { mBones.clear(); }
  bool empty() const { return mBones.empty(); }
  // Poses the bones under root as the curves stand at time (curves hold their end keys outside
  // them). A rotation takes its keyed components over the bone's own and is normalised; bones
  // the tree lacks are skipped.
  void SampleAnimation(GameObject* root, float time) const;

 private:
  struct BoneCurves {
    std::string path;
    std::array<std::optional<AnimationCurve>, 10> curves;  // position xyz, rotation xyzw, scale xyz
  };
  float mLength;
  float mFrameRate = 30;
  std::vector<BoneCurves> mBones;
};

class RuntimeAnimatorController : public Object {
 public:
  std::vector<std::shared_ptr<AnimationClip>>& animationClips() { return mClips; }
  const std::vector<std::shared_ptr<AnimationClip>>& animationClips() const { return mClips; }

  // The state machine. States keep their place (references stay valid as states are added);
  // the first state added is the default until defaultState names another.
  AnimatorControllerParameter& AddParameter(std::string name, AnimatorControllerParameterType type);
  const AnimatorControllerParameter* FindParameter(std::string_view name) const;
  AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> motion = nullptr);
  const AnimatorState* FindState(std::string_view name) const;
  int FindStateIndex(std::string_view name) const;
  std::deque<AnimatorState>& states() { return mStates; }
  const std::deque<AnimatorState>& states() const { return mStates; }
  std::vector<AnimatorStateTransition>& anyStateTransitions() { return mAnyState; }
  const std::vector<AnimatorStateTransition>& anyStateTransitions() const { return mAnyState; }
  std::string defaultState;

 private:
  std::vector<std::shared_ptr<AnimationClip>> mClips;
  std::vector<AnimatorControllerParameter> mParameters;
  std::deque<AnimatorState> mStates;
  std::vector<AnimatorStateTransition> mAnyState;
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
  // A new controller starts from its default state at the next step.
  void set_runtimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c) {
    if (c != mController) mState = -1;
    mController = std::move(c);
  }

  // Records the request; when the controller has the state, enters it at that normalised time.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
  // Every Play request, oldest first (the last 64).
  const std::vector<PlayRequest>& playRequests() const { return mPlays; }

  // Parameters of the state machine: the value set, else the controller's default, else 0.
  void SetFloat(std::string_view name, float value) { Store(mFloats, name, value); }
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value) { Store(mInts, name, value); }
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value) { Store(mBools, name, value); }
  bool GetBool(std::string_view name) const;

  // The state playing (an empty name before the first step).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex = 0) const;
  // States entered so far (the default state's entry included).
  long long stateEnterCount() const { return mStateEnters; }
  // One step of the state machine; the animation phase calls it with the frame's scaled delta.
  void Update(float deltaTime);
  // The animation phase: every running animator, in the order they started running.
  static void UpdateAll(float deltaTime);
  // No animators listed (a new World).
  static void ResetAll();

 protected:
  std::shared_ptr<Component> Clone() const override;
  void EngineRunningChanged(bool running) override;

 private:
  template <class T>
  using Values = std::map<std::string, T, std::less<>>;
  template <class T>
  static void Store(Values<T>& values, std::string_view name, T value) {
    if (auto it = values.find(name); it != values.end())
      it->second = value;
    else
      values.emplace(std::string(name), value);
  }
  bool Holds(const AnimatorCondition& condition) const;
  bool CanTake(const AnimatorStateTransition& transition, float normalizedTime) const;
  // Enters the state; false when the animator went during a behaviour's call.
  bool EnterState(int index, float time);
  float StateLength(const AnimatorState& state) const;

  std::shared_ptr<RuntimeAnimatorController> mController;
  std::vector<PlayRequest> mPlays;
  Values<float> mFloats;
  Values<int> mInts;
  Values<bool> mBools;
  int mState = -1;  // index into the controller's states
  float mStateTime = 0;
  long long mStateEnters = 0;
  bool mListed = false;  // on the animation phase's list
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
