#pragma once
// The authored side of an animation state machine: typed parameters with their defaults, states
// with their motion and speed, transitions taken when all their conditions on the parameters
// hold, and the state behaviours told when their state is entered. The animator
// (engine/Animator.h) keeps the live side: parameter values, the current state and its time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;
class AnimationClip;

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If and IfNot test a boolean; the others compare an integer (or a float) with the threshold.
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorStateTransition {
  std::string destinationState;
  std::vector<AnimatorCondition> conditions;
  // With an exit time the transition also waits until the state's normalised time reaches it.
  bool hasExitTime = false;
  float exitTime = 1;
};

// The state as a behaviour sees it.
struct AnimatorStateInfo {
  std::string_view name;
  float normalizedTime = 0;  // whole state lengths played; a looping state goes past 1
  float length = 0;          // seconds of the state's motion (1 without one)
  bool IsName(std::string_view n) const { return name == n; }
};

// Script-side hooks of a state; the state machine holds them, shared by every animator that
// plays the controller.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
  }
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> motion;
  float speed = 1;
  std::vector<AnimatorStateTransition> transitions;
  std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;

  AnimatorStateTransition& AddTransition(std::string destination) {
    transitions.push_back({std::move(destination), {}, false, 1});
    return transitions.back();
  }
};

}  // namespace engine
