#pragma once
// Animation as far as the client drives it: clips, the state-machine controller and its
// animator (the legacy clip animation is in engine/Animation.h, included here).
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

#include "engine/Animation.h"
#include "engine/AnimationClip.h"
#include "engine/AnimatorStates.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {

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

}  // namespace engine
