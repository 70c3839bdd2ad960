/*
 * Steps animators through their controllers and checks which state they are in, what the
 * behaviours were told and how far the state's time has run. Two of the tests share a small
 * machine whose recorder writes each entry as name@state/layer into a vector the test owns, which
 * must be alive while states are entered. Parameters set between steps are acted on in the next
 * step, whereas Play changes the state at once. The last test stands apart and checks how a
 * renderer counts its property blocks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

using engine::AnimatorConditionMode;
using engine::AnimatorControllerParameterType;
using engine::GameObject;

// Writes down every state entry it is told of.
struct Recorder : engine::StateMachineBehaviour {
  std::vector<std::string>* log;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override {
    // The parameter is read at the moment of entry, so the log also shows the value that led
    // there: "hit@21/0" is hit entered on layer 0 with "state" at 21.
    log->push_back(std::string(info.name) + "@" + std::to_string(animator.GetInteger("state")) + "/" +
                   std::to_string(layer));
  }
};

// idle (default) -> hit when "state" is 21; hit -> idle once played through and "state" is 1;
// any state -> die while "dead" is set.
std::shared_ptr<engine::RuntimeAnimatorController> UnitMachine(std::vector<std::string>* log) {
  auto c = std::make_shared<engine::RuntimeAnimatorController>();
  c->AddParameter("state", AnimatorControllerParameterType::Int).defaultInt = 1;
  c->AddParameter("dead", AnimatorControllerParameterType::Bool);
  auto recorder = std::make_shared<Recorder>(log);
  // The references to idle and hit are still used after later AddState calls, so the controller
  // must not move its states when one is added.
  engine::AnimatorState& idle = c->AddState("idle", std::make_shared<engine::AnimationClip>("idle", 2.0f));
  engine::AnimatorState& hit = c->AddState("hit", std::make_shared<engine::AnimationClip>("hit", 0.5f));
  engine::AnimatorState& die = c->AddState("die", std::make_shared<engine::AnimationClip>("die", 1.0f));
  idle.AddTransition("hit").conditions.push_back({AnimatorConditionMode::Equals, "state", 21});
  engine::AnimatorStateTransition& back = hit.AddTransition("idle");
  // Exit time and condition must both hold: one full pass of the 0.5 s clip, and "state" back at
  // 1.
  back.hasExitTime = true;
  back.exitTime = 1;
  back.conditions.push_back({AnimatorConditionMode::Equals, "state", 1});
  // Has no exit time, so it fires in whatever state the machine is and however little of the clip
  // has played.
  c->anyStateTransitions().push_back({"die", {{AnimatorConditionMode::If, "dead", 0}}, false, 1});
  // One recorder serves all three states, which puts their entries into a single log in the order
  // they happen.
  for (engine::AnimatorState* s : {&idle, &hit, &die}) s->behaviours.push_back(recorder);
  return c;
}

std::string StateOf(const engine::Animator* a) { return std::string(a->GetCurrentAnimatorStateInfo().name); }

TEST(AnimatorStateMachine, EntersTheDefaultThenFollowsTransitionsOnItsParameters) {
  engine::World world;
  std::vector<std::string> log;
  auto* animator = GameObject::Create("unit")->AddComponent<engine::Animator>();
  animator->set_runtimeAnimatorController(UnitMachine(&log));
  // Assigning the controller enters no state yet; the first step does. The parameters can already
  // be read with their defaults.
  EXPECT_EQ(StateOf(animator), "");
  EXPECT_EQ(animator->GetInteger("state"), 1);  // the controller's default
  EXPECT_FALSE(animator->GetBool("dead"));

  world.Step(0.1);
  EXPECT_EQ(StateOf(animator), "idle");
  EXPECT_EQ(log, (std::vector<std::string>{"idle@1/0"}));

  animator->SetInteger("state", 21);
  world.Step(0.1);
  EXPECT_EQ(StateOf(animator), "hit");
  // Played through is not enough while "state" still says 21; both together take it back.
  world.StepFrames(6, 0.1);
  EXPECT_EQ(StateOf(animator), "hit");
  // Six steps add 0.6 s to a clip of 0.5 s, and the time is not wrapped or held at 1.
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f);
  animator->SetInteger("state", 1);
  world.Step(0.1);
  EXPECT_EQ(StateOf(animator), "idle");

  animator->SetBool("dead", true);
  world.Step(0.1);
  EXPECT_EQ(StateOf(animator), "die");
  world.StepFrames(3, 0.1);  // no transition back into the state it is in
  // "dead" stays set through the three extra steps, so a machine that re-entered die would show
  // more entries here and a count above 4.
  EXPECT_EQ(log, (std::vector<std::string>{"idle@1/0", "hit@21/0", "idle@1/0", "die@1/0"}));
  EXPECT_EQ(animator->stateEnterCount(), 4);

  // Play enters a state by name at once; an unknown name is only recorded.
  animator->SetBool("dead", false);
  animator->Play("hit", 0, 0.5f);
  EXPECT_EQ(StateOf(animator), "hit");
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
  animator->Play("nowhere");
  EXPECT_EQ(StateOf(animator), "hit");
  // Both requests are kept, including the one that found no state.
  EXPECT_EQ(animator->playRequests().size(), 2u);
}

TEST(AnimatorStateMachine, ConditionsCompareByTheParametersDeclaredType) {
  engine::World world;
  // Each row is the sole condition on a transition from "from" to "to", and takes says whether it
  // should fire. With i = 3, a threshold of 3.9 is cut to 3, so Less compares 3 < 3 and fails,
  // while 3.5 is cut to 3 and Equals holds. A condition on an undeclared parameter does not fire.
  struct Case {
    AnimatorConditionMode mode;
    const char* parameter;
    float threshold;
    bool takes;
  } cases[] = {
      {AnimatorConditionMode::Greater, "i", 2, true},   // i = 3
      {AnimatorConditionMode::Greater, "i", 3, false},
      {AnimatorConditionMode::Less, "i", 3.9f, false},  // an integer's threshold is truncated
      {AnimatorConditionMode::Equals, "i", 3.5f, true},
      {AnimatorConditionMode::NotEqual, "i", 3, false},
      {AnimatorConditionMode::If, "b", 0, true},  // b = true
      {AnimatorConditionMode::IfNot, "b", 0, false},
      {AnimatorConditionMode::If, "i", 0, false},  // If needs a boolean
      {AnimatorConditionMode::Less, "f", 0.75f, true},  // f = 0.5
      {AnimatorConditionMode::Equals, "missing", 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.parameter) + " " + std::to_string(static_cast<int>(k.mode)));
    auto* a = GameObject::Create("a")->AddComponent<engine::Animator>();
    auto c = std::make_shared<engine::RuntimeAnimatorController>();
    c->AddParameter("i", AnimatorControllerParameterType::Int);
    c->AddParameter("b", AnimatorControllerParameterType::Bool);
    c->AddParameter("f", AnimatorControllerParameterType::Float);
    // The transition names its target before that state is added, so the order of the two AddState
    // calls matters only in making "from" the default.
    c->AddState("from").AddTransition("to").conditions.push_back({k.mode, k.parameter, k.threshold});
    c->AddState("to");
    a->set_runtimeAnimatorController(c);
    a->SetInteger("i", 3);
    a->SetBool("b", true);
    a->SetFloat("f", 0.5f);
    // The first step enters the default state; the second gives the transition its chance.
    world.StepFrames(2, 0.1);
    EXPECT_EQ(StateOf(a), k.takes ? "to" : "from");
    engine::DestroyImmediate(a->gameObject());
  }
}

// Sets the parameter in Update, or from a task; reads the state in LateUpdate.
class Driver : public engine::MonoBehaviour {
 public:
  engine::Animator* animator = nullptr;
  bool fromTask = false;
  std::vector<std::string> seen;

 protected:
  void Start() override {
    if (fromTask) StartCoroutine(Later());
  }
  void Update() override {
    if (!fromTask && engine::Time::frameCount() == 3) animator->SetInteger("state", 21);
  }
  // Runs after the animators have stepped, so each entry is the state reached in that same frame.
  void LateUpdate() override { seen.push_back(StateOf(animator)); }

 private:
  engine::Task Later() {
    // Start runs in frame 1, so two waits reach frame 3, the frame in which the other variant
    // writes from Update.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    animator->SetInteger("state", 21);  // resumed in frame 3, after Update, before the animators
  }
};

TEST(AnimatorStateMachine, StepsAfterTasksAndBeforeLateUpdateOnTheScaledDelta) {
  for (bool fromTask : {false, true}) {
    SCOPED_TRACE(fromTask);
    // Each variant needs a fresh world, since Driver counts on frame 3 being the third step.
    engine::World world;
    std::vector<std::string> log;
    GameObject* go = GameObject::Create("unit");
    auto* animator = go->AddComponent<engine::Animator>();
    animator->set_runtimeAnimatorController(UnitMachine(&log));
    auto* driver = go->AddComponent<Driver>();
    // Set before the first step, because Start reads fromTask there to decide whether to launch
    // the task.
    driver->animator = animator;
    driver->fromTask = fromTask;
    world.StepFrames(3, 0.1);
    EXPECT_EQ(driver->seen, (std::vector<std::string>{"idle", "idle", "hit"}));
  }

  engine::World world;
  std::vector<std::string> log;
  auto* animator = GameObject::Create("unit")->AddComponent<engine::Animator>();
  animator->set_runtimeAnimatorController(UnitMachine(&log));
  // This step only enters idle at time 0; its 0.1 s is not counted, so the next one alone gives
  // 0.5 / 2 = 0.25.
  world.Step(0.1);
  world.Step(0.5);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);  // 0.5 s of 2
  engine::Time::set_timeScale(0);
  world.Step(0.5);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
  // Time runs again from here, so only the disabled animator can explain the unchanged 0.25 below.
  engine::Time::set_timeScale(1);
  animator->set_enabled(false);  // a disabled animator keeps its state and time
  world.Step(0.5);
  animator->set_enabled(true);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
}

// Destroys its animator's object when told of a state.
struct Destroyer : engine::StateMachineBehaviour {
  int calls = 0;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) override {
    // Counted first; the animator must not be touched after the line that destroys it.
    ++calls;
    engine::DestroyImmediate(animator.gameObject());
  }
};

TEST(AnimatorStateMachine, ABehaviourMayDestroyItsAnimator) {
  engine::World world;
  auto c = std::make_shared<engine::RuntimeAnimatorController>();
  auto destroyer = std::make_shared<Destroyer>();
  engine::AnimatorState& s = c->AddState("only");
  s.behaviours = {destroyer, destroyer};  // the second is not told: its animator went
  // A Ref tests false once its object is destroyed, where a raw pointer could not be asked.
  engine::Ref<engine::Animator> animator = GameObject::Create("unit")->AddComponent<engine::Animator>();
  animator->set_runtimeAnimatorController(c);
  world.StepFrames(2, 0.1);
  EXPECT_FALSE(animator);
  EXPECT_EQ(destroyer->calls, 1);
}

TEST(Renderers, CountHowOftenABlockIsApplied) {
  engine::World world;
  auto* r = GameObject::Create("body")->AddComponent<engine::MeshRenderer>();
  EXPECT_EQ(r->propertyBlockApplyCount(), 0);
  engine::MaterialPropertyBlock block;
  block.SetFloat("_X", 1);
  r->SetPropertyBlock(block);
  r->SetPropertyBlock(block);  // the same values count again
  EXPECT_EQ(r->propertyBlockApplyCount(), 2);
  // Clearing is not an application, so the count stays at 2.
  r->ClearPropertyBlock();
  EXPECT_EQ(r->propertyBlockApplyCount(), 2);
}

}  // namespace
