/*
 * Runs a state machine per animator over a controller that several animators can share. UpdateAll
 * steps the listed animators; Update moves the state's time on and looks for a transition, and
 * CanTake and Holds judge it against the parameters. Update and Play both change state through
 * EnterState, which calls the state's behaviours. Those calls can destroy the animator or swap its
 * controller, so code after them must not rely on either being unchanged.
 */
#include "engine/Animator.h"

#include <algorithm>

#include "engine/Exceptions.h"

namespace engine {
namespace {

// The running animators in the order they started running; entries that stopped or went are
// swept at the start of the next phase.
std::vector<Ref<Animator>>& Running() {
  static std::vector<Ref<Animator>> list;
  return list;
}

}  // namespace

// ---- RuntimeAnimatorController ----

AnimatorControllerParameter& RuntimeAnimatorController::AddParameter(std::string name,
                                                                     AnimatorControllerParameterType type) {
  AnimatorControllerParameter p;
  p.name = std::move(name);
  p.type = type;
  mParameters.push_back(std::move(p));
  // This refers into a vector, so it is good only until the next AddParameter, which may move the
  // elements.
  return mParameters.back();
}

const AnimatorControllerParameter* RuntimeAnimatorController::FindParameter(std::string_view name) const {
  for (const AnimatorControllerParameter& p : mParameters)
    if (p.name == name) return &p;
  return nullptr;
}

AnimatorState& RuntimeAnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> motion) {
  AnimatorState& s = mStates.emplace_back();
  s.name = std::move(name);
  s.motion = std::move(motion);
  return s;
}

int RuntimeAnimatorController::FindStateIndex(std::string_view name) const {
  // With duplicate names the first state added wins, for transitions and for Play alike.
  for (std::size_t i = 0; i < mStates.size(); ++i)
    if (mStates[i].name == name) return static_cast<int>(i);
  return -1;
}

const AnimatorState* RuntimeAnimatorController::FindState(std::string_view name) const {
  const int i = FindStateIndex(name);
  return i < 0 ? nullptr : &mStates[static_cast<std::size_t>(i)];
}

// ---- Animator ----

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  constexpr std::size_t kKept = 64;
  // At 64 requests the oldest is dropped first, so the list never grows past that.
  if (mPlays.size() == kKept) mPlays.erase(mPlays.begin());
  mPlays.push_back({stateName, layer, normalizedTime});
  if (RuntimeAnimatorController* c = runtimeAnimatorController()) {
    const int index = c->FindStateIndex(stateName);
    // The state's time is kept in seconds: a normalised time of 0.5 in a state 2 seconds long
    // enters at 1 second. An unknown name leaves the current state running, though the request is
    // still recorded.
    if (index >= 0) EnterState(index, normalizedTime * StateLength(c->states()[static_cast<std::size_t>(index)]));
  }
}

float Animator::GetFloat(std::string_view name) const {
  // A value set on this animator hides the controller's default, even when that value is 0.
  // GetInteger and GetBool look up their own maps the same way.
  if (auto it = mFloats.find(name); it != mFloats.end()) return it->second;
  const RuntimeAnimatorController* c = runtimeAnimatorController();
  const AnimatorControllerParameter* p = c ? c->FindParameter(name) : nullptr;
  return p ? p->defaultFloat : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
  if (auto it = mInts.find(name); it != mInts.end()) return it->second;
  const RuntimeAnimatorController* c = runtimeAnimatorController();
  const AnimatorControllerParameter* p = c ? c->FindParameter(name) : nullptr;
  return p ? p->defaultInt : 0;
}

bool Animator::GetBool(std::string_view name) const {
  if (auto it = mBools.find(name); it != mBools.end()) return it->second;
  const RuntimeAnimatorController* c = runtimeAnimatorController();
  const AnimatorControllerParameter* p = c ? c->FindParameter(name) : nullptr;
  return p && p->defaultBool;
}

float Animator::StateLength(const AnimatorState& state) const {
  const float length = state.motion ? state.motion->length() : 1.0f;
  // Never zero or negative, because callers divide by it; a clip of length 0 counts as 1 second.
  return length > 0 ? length : 1.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
  (void)layerIndex;  // one layer
  AnimatorStateInfo info;
  const RuntimeAnimatorController* c = runtimeAnimatorController();
  // The controller's states can be changed from outside, so the index is checked against the
  // present count; a stale one gives the blank info.
  if (!c || mState < 0 || mState >= static_cast<int>(c->states().size())) return info;
  const AnimatorState& s = c->states()[static_cast<std::size_t>(mState)];
  // The info's name is a view into the state's own string, so it must not outlive that state.
  info.name = s.name;
  info.length = StateLength(s);
  info.normalizedTime = mStateTime / info.length;
  return info;
}

bool Animator::Holds(const AnimatorCondition& condition) const {
  const RuntimeAnimatorController* c = runtimeAnimatorController();
  const AnimatorControllerParameter* p = c ? c->FindParameter(condition.parameter) : nullptr;
  if (!p) return false;  // a condition on an undeclared parameter never holds
  using M = AnimatorConditionMode;
  if (condition.mode == M::If || condition.mode == M::IfNot) {
    if (p->type != AnimatorControllerParameterType::Bool) return false;
    return GetBool(condition.parameter) == (condition.mode == M::If);
  }
  if (p->type == AnimatorControllerParameterType::Bool) return false;
  const bool isInt = p->type == AnimatorControllerParameterType::Int;
  const float v = isInt ? static_cast<float>(GetInteger(condition.parameter)) : GetFloat(condition.parameter);
  // The threshold of an integer parameter loses its fraction: Equals with 2.7 holds when the value
  // is 2.
  const float t = isInt ? static_cast<float>(static_cast<int>(condition.threshold)) : condition.threshold;
  switch (condition.mode) {
    case M::Greater:
      return v > t;
    case M::Less:
      return v < t;
    case M::Equals:
      return v == t;
    case M::NotEqual:
      return v != t;
    default:
      return false;
  }
}

bool Animator::CanTake(const AnimatorStateTransition& transition, float normalizedTime) const {
  // The normalised time is not wrapped at 1, so for a 2 second state at speed 1 an exit time of
  // 1.5 is reached after 3 seconds.
  if (transition.hasExitTime && normalizedTime < transition.exitTime) return false;
  // all_of is true for an empty list, so a transition without conditions depends on its exit time
  // alone, or is open at once without one.
  return std::all_of(transition.conditions.begin(), transition.conditions.end(),
                     [&](const AnimatorCondition& c) { return Holds(c); });
}

bool Animator::EnterState(int index, float time) {
  // A behaviour may destroy this animator or replace its controller: hold both.
  std::shared_ptr<RuntimeAnimatorController> controller = mController;
  const auto self = weak_from_this().lock();
  // State, time and count are set before the behaviours run, so the info they are given, and what
  // they read from the animator, describe the new state.
  mState = index;
  mStateTime = time;
  ++mStateEnters;
  const AnimatorState& state = controller->states()[static_cast<std::size_t>(index)];
  const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
  for (const std::shared_ptr<StateMachineBehaviour>& b : state.behaviours) {
    if (!b) continue;
    ENGINE_CONTAIN(b->OnStateEnter(*this, info, 0));
    if (IsDestroyed() || mController != controller) return false;
  }
  return true;
}

void Animator::Update(float deltaTime) {
  RuntimeAnimatorController* c = runtimeAnimatorController();
  if (!c || c->states().empty()) return;
  const int count = static_cast<int>(c->states().size());
  if (mState < 0 || mState >= count) {
    // An empty default name means the first state, and so does a name no state has. This step only
    // enters; time starts to advance at the next one.
    int first = c->defaultState.empty() ? 0 : c->FindStateIndex(c->defaultState);
    EnterState(first < 0 ? 0 : first, 0);
    return;
  }
  const AnimatorState& state = c->states()[static_cast<std::size_t>(mState)];
  mStateTime += deltaTime * state.speed;
  const float normalized = mStateTime / StateLength(state);
  auto take = [&](const std::vector<AnimatorStateTransition>& transitions) {
    for (const AnimatorStateTransition& t : transitions) {
      // A destination that does not exist, or is the current state, is passed over and the search
      // goes on to the next transition.
      const int to = c->FindStateIndex(t.destinationState);
      if (to < 0 || to == mState || !CanTake(t, normalized)) continue;
      EnterState(to, 0);
      return true;
    }
    return false;
  };
  // The short circuit keeps a step to one transition. It also means that once a state was entered,
  // neither c nor state is used again, which matters if a behaviour replaced the controller.
  if (!take(c->anyStateTransitions())) take(state.transitions);
}

void Animator::EngineRunningChanged(bool running) {
  // An animator switched off and on again between two phases is still listed. The flag stops a
  // second entry, which would step it twice per frame.
  if (running && !mListed) {
    mListed = true;
    Running().emplace_back(this);
  }
}

void Animator::UpdateAll(float deltaTime) {
  auto& list = Running();
  std::erase_if(list, [](const Ref<Animator>& r) {
    Animator* a = r.Get();
    if (a && a->isActiveAndEnabled()) return false;
    // Clearing the flag lets the animator be listed again, at the end, when it next starts
    // running.
    if (a) a->mListed = false;
    return true;
  });
  // Animators that start running during the phase join at the next one.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Indexing stays valid if an update appends to the list and its storage moves, and the lock
    // keeps the animator alive through its own step. One disabled earlier in this phase is
    // skipped.
    std::shared_ptr<Animator> a = list[i].Lock();
    if (a && a->isActiveAndEnabled()) a->Update(deltaTime);
  }
}

void Animator::ResetAll() {
  for (const Ref<Animator>& r : Running())
    if (Animator* a = r.Get()) a->mListed = false;
  Running().clear();
}

// The copy shares the controller and takes the parameter values, but not the current state, its
// time or the play requests, so it starts from the default state at its first step.
std::shared_ptr<Component> Animator::Clone() const {
  auto c = std::make_shared<Animator>();
  c->mController = mController;
  c->mFloats = mFloats;
  c->mInts = mInts;
  c->mBools = mBools;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
