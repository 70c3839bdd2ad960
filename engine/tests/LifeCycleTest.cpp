#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

using engine::GameObject;
using engine::World;

std::vector<std::string> gCalls;

// Records every callback with its object's name.
class Recorder : public engine::MonoBehaviour {
 public:
  bool throwInUpdate = false;

 protected:
  void Log(const char* what) { gCalls.push_back(gameObject()->name() + "." + what); }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override {
    Log("Start");
    StartCoroutine(EndOfFrameProbe());
  }
  void Update() override {
    Log("Update");
    if (throwInUpdate) throw std::runtime_error("update failed");
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

  engine::Task EndOfFrameProbe() {
    co_await engine::EndOfFrame{};
    Log("EndOfFrame");
  }
};

class LifeCycle : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  World world;
};

TEST_F(LifeCycle, OneFrameRunsThePhasesInOrder) {
  engine::Time::set_fixedDeltaTime(0.05f);
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));  // at creation

  gCalls.clear();
  engine::Ref<GameObject> handle(go);
  engine::Destroy(go);  // deferred: the whole frame still runs
  world.Step(0.1);
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.FixedUpdate", "a.FixedUpdate",
                                      "a.EndOfFrame", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(handle);
}

TEST_F(LifeCycle, InactiveObjectWakesAtFirstActivation) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  world.Step(0.1);
  EXPECT_TRUE(gCalls.empty());
  go->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  gCalls.clear();
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(LifeCycle, DisabledBehaviourGetsNoUpdates) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  r->set_enabled(false);
  gCalls.clear();
  world.Step(0.01);
  EXPECT_TRUE(gCalls.empty());
  r->set_enabled(true);
  world.Step(0.01);
  EXPECT_EQ(gCalls.front(), "a.OnEnable");
  EXPECT_EQ(gCalls[1], "a.Start");
}

TEST_F(LifeCycle, ExceptionInUpdateIsLoggedAndOthersStillRun) {
  engine::LogCapture log;
  auto* bad = GameObject::Create("bad")->AddComponent<Recorder>();
  bad->throwInUpdate = true;
  GameObject::Create("good")->AddComponent<Recorder>();
  gCalls.clear();
  world.Step(0.001);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "update failed"));
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "good.Update"), gCalls.end());
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "bad.LateUpdate"), gCalls.end());
}

TEST_F(LifeCycle, DestroyingParentDestroysChildrenAndComponents) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  GameObject* grandchild = GameObject::Create("g");
  child->transform()->SetParent(parent->transform());
  grandchild->transform()->SetParent(child->transform());
  engine::Ref<GameObject> refChild(child), refGrand(grandchild);
  engine::Ref<Recorder> refBehaviour(grandchild->AddComponent<Recorder>());
  engine::Ref<engine::Transform> refTransform(child->transform());

  engine::Destroy(parent);
  EXPECT_TRUE(refChild);  // deferred to the frame's end
  world.Step(0.01);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refGrand);
  EXPECT_FALSE(refBehaviour);
  EXPECT_FALSE(refTransform);
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "g.OnDestroy"), gCalls.end());
  EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), 0);
}

TEST_F(LifeCycle, DestroyImmediateTakesEffectAtOnce) {
  GameObject* go = GameObject::Create("a");
  engine::Ref<Recorder> r(go->AddComponent<Recorder>());
  EXPECT_EQ(r->name(), "a");  // a component is named after its object
  engine::DestroyImmediate(r.Get());
  EXPECT_FALSE(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(gCalls.back(), "a.OnDestroy");
  engine::Ref<GameObject> ref(go);
  engine::DestroyImmediate(go);
  EXPECT_FALSE(ref);
}

TEST_F(LifeCycle, TransformCannotBeDestroyedAlone) {
  engine::LogCapture log;
  GameObject* go = GameObject::Create("a");
  engine::DestroyImmediate(go->transform());
  EXPECT_TRUE(engine::IsAlive(go->transform()));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Transform"));
}

}  // namespace

namespace {

class FixedCounter : public engine::MonoBehaviour {
 public:
  int steps = 0;
  float seenDelta = 0;
  double seenTime = 0;

 protected:
  void FixedUpdate() override {
    ++steps;
    seenDelta = engine::Time::deltaTime();
    seenTime = engine::Time::timeAsDouble();
  }
};

TEST(FixedSteps, AccumulateAcrossFramesAndSeeTheFixedClock) {
  World world;
  auto* f = GameObject::Create("f")->AddComponent<FixedCounter>();
  std::vector<int> perFrame;
  for (int i = 0; i < 4; ++i) {
    int before = f->steps;
    world.Step(0.03);
    perFrame.push_back(f->steps - before);
  }
  EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_FLOAT_EQ(f->seenDelta, 0.02f);
  EXPECT_NEAR(f->seenTime, 0.12, 1e-9);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.03f);  // outside the fixed step again
  engine::Time::set_timeScale(0);
  world.Step(0.03);
  EXPECT_EQ(f->steps, 6);  // no game time, no fixed steps
}

}  // namespace

namespace {

// Each phase only reaches the behaviours whose class overrides it, the override found through a
// base class as well.
std::vector<std::string> gPhaseCalls;

class UpdateOnly : public engine::MonoBehaviour {
 public:
  std::vector<engine::Ref<engine::MonoBehaviour>> destroyOnUpdate;
  engine::Ref<engine::Behaviour> enableOnUpdate;

 protected:
  void Update() override {
    gPhaseCalls.push_back(gameObject()->name() + ".Update");
    for (auto& r : destroyOnUpdate) engine::DestroyImmediate(r.Get());
    if (enableOnUpdate) enableOnUpdate->set_enabled(true);
  }
};
class InheritsUpdate : public UpdateOnly {};
class LateOnly : public engine::MonoBehaviour {
 protected:
  void LateUpdate() override { gPhaseCalls.push_back(gameObject()->name() + ".LateUpdate"); }
};

static_assert(engine::FramePhasesOf<UpdateOnly>() == engine::kPhaseUpdate);
static_assert(engine::FramePhasesOf<InheritsUpdate>() == engine::kPhaseUpdate);
static_assert(engine::FramePhasesOf<LateOnly>() == engine::kPhaseLateUpdate);
static_assert(engine::FramePhasesOf<engine::MonoBehaviour>() == 0);

class FramePhases : public ::testing::Test {
 protected:
  void SetUp() override { gPhaseCalls.clear(); }
  World world;
};

TEST_F(FramePhases, KeepTheirOrderWhenBehavioursStopAndRunAgain) {
  GameObject::Create("a")->AddComponent<UpdateOnly>();
  auto* b = GameObject::Create("b")->AddComponent<InheritsUpdate>();
  GameObject* cObject = GameObject::Create("c");
  cObject->AddComponent<LateOnly>();
  cObject->AddComponent<UpdateOnly>();
  GameObject::Create("d")->AddComponent<UpdateOnly>();
  const std::vector<std::string> all{"a.Update", "b.Update", "c.Update", "d.Update", "c.LateUpdate"};
  world.Step(0.01);
  EXPECT_EQ(gPhaseCalls, all);

  // Stopped and running again within one frame, and across frames: the place is kept.
  for (bool sameFrame : {true, false}) {
    gPhaseCalls.clear();
    b->set_enabled(false);
    cObject->SetActive(false);
    if (!sameFrame) world.Step(0.01);
    const std::vector<std::string> meanwhile =
        sameFrame ? std::vector<std::string>{} : std::vector<std::string>{"a.Update", "d.Update"};
    EXPECT_EQ(gPhaseCalls, meanwhile);
    gPhaseCalls.clear();
    cObject->SetActive(true);
    b->set_enabled(true);
    world.Step(0.01);
    EXPECT_EQ(gPhaseCalls, all);
  }
}

TEST_F(FramePhases, BehavioursDestroyedOrEnabledByAnotherCallAreSkippedOrJoinTheNextPhase) {
  auto* first = GameObject::Create("first")->AddComponent<UpdateOnly>();
  std::vector<GameObject*> victims;
  for (int i = 0; i < 3; ++i) {
    victims.push_back(GameObject::Create("v" + std::to_string(i)));
    first->destroyOnUpdate.emplace_back(victims.back()->AddComponent<UpdateOnly>());
  }
  GameObject* late = GameObject::Create("late");
  auto* lateOnly = late->AddComponent<LateOnly>();
  world.Step(0.01);  // all started; first destroys the others before their turn
  EXPECT_EQ(gPhaseCalls, (std::vector<std::string>{"first.Update", "late.LateUpdate"}));

  gPhaseCalls.clear();
  lateOnly->set_enabled(false);
  first->destroyOnUpdate.clear();
  first->enableOnUpdate = engine::Ref<engine::Behaviour>(lateOnly);
  world.Step(0.01);  // enabled during Update: in this frame's LateUpdate
  EXPECT_EQ(gPhaseCalls, (std::vector<std::string>{"first.Update", "late.LateUpdate"}));
}

}  // namespace
