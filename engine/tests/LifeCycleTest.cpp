/*
 * Pins down when the engine calls behaviours back over a frame and what survives when those
 * callbacks destroy objects. Small behaviours defined here append "object.callback" strings to
 * global vectors, and the tests compare those vectors after creating, toggling, stepping or
 * destroying. Time moves only when a test calls Step on its World, so the frame length is always
 * chosen by hand. Ref handles show whether an object is still alive, since they turn false once it
 * is destroyed. Each fixture empties its vector before every test, because the vectors outlast the
 * tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

using engine::GameObject;
using engine::World;

// Global rather than a member of the behaviour, so that entries written in OnDestroy can still be
// read once the recorder is gone.
std::vector<std::string> gCalls;

// Records every callback with its object's name.
class Recorder : public engine::MonoBehaviour {
 public:
  bool throwInUpdate = false;

 protected:
  void Log(const char* what) { gCalls.push_back(gameObject()->name() + "." + what); }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  // The probe is started from here, so its "EndOfFrame" entry belongs to the frame in which the
  // recorder starts.
  void Start() override {
    Log("Start");
    StartCoroutine(EndOfFrameProbe());
  }
  void Update() override {
    Log("Update");
    // Thrown after logging, so the "Update" entry is there even for the call that fails.
    if (throwInUpdate) throw std::runtime_error("update failed");
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

  // Waits once and has no loop, so it adds a single entry and finishes.
  engine::Task EndOfFrameProbe() {
    co_await engine::EndOfFrame{};
    Log("EndOfFrame");
  }
};

class LifeCycle : public ::testing::Test {
 protected:
  // The world member is already built when this runs; clearing here drops what an earlier test
  // left behind.
  void SetUp() override { gCalls.clear(); }
  World world;
};

TEST_F(LifeCycle, OneFrameRunsThePhasesInOrder) {
  // A frame of 0.1 s holds two fixed steps of 0.05 s, hence the two FixedUpdate entries expected
  // below. They come after LateUpdate here, and the deferred destroy comes last, after EndOfFrame.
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
  // On an inactive object even Awake waits; both callbacks then run inside the SetActive call,
  // without a step.
  go->AddComponent<Recorder>();
  world.Step(0.1);
  EXPECT_TRUE(gCalls.empty());
  go->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  gCalls.clear();
  // Awake runs once in a component's life, so switching off and on again gives only OnDisable and
  // OnEnable.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(LifeCycle, DisabledBehaviourGetsNoUpdates) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  // Disabled before its first frame, so Start is held back as well as Update.
  r->set_enabled(false);
  gCalls.clear();
  world.Step(0.01);
  EXPECT_TRUE(gCalls.empty());
  r->set_enabled(true);
  world.Step(0.01);
  // set_enabled writes OnEnable at once, and Start follows in the next step, ahead of the first
  // Update.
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
  // The exception ends just the one call: another object's Update still runs, and the behaviour
  // that threw still gets its LateUpdate in the same frame.
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "good.Update"), gCalls.end());
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "bad.LateUpdate"), gCalls.end());
}

TEST_F(LifeCycle, DestroyingParentDestroysChildrenAndComponents) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  GameObject* grandchild = GameObject::Create("g");
  child->transform()->SetParent(parent->transform());
  grandchild->transform()->SetParent(child->transform());
  // One handle for each kind of thing that must go with the parent: child, grandchild, a behaviour
  // two levels down and a transform.
  engine::Ref<GameObject> refChild(child), refGrand(grandchild);
  engine::Ref<Recorder> refBehaviour(grandchild->AddComponent<Recorder>());
  engine::Ref<engine::Transform> refTransform(child->transform());

  EXPECT_FALSE(parent->IsDestroyPending());
  engine::Destroy(parent);
  EXPECT_TRUE(refChild);  // deferred to the frame's end
  EXPECT_TRUE(parent->IsDestroyPending());
  world.Step(0.01);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refGrand);
  EXPECT_FALSE(refBehaviour);
  EXPECT_FALSE(refTransform);
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "g.OnDestroy"), gCalls.end());
  // Only the parent was a root, as the others were moved below it. Zero shows that no child was
  // turned into a root on the way.
  EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), 0);
}

TEST_F(LifeCycle, DestroyImmediateTakesEffectAtOnce) {
  GameObject* go = GameObject::Create("a");
  engine::Ref<Recorder> r(go->AddComponent<Recorder>());
  EXPECT_EQ(r->name(), "a");  // a component is named after its object
  engine::DestroyImmediate(r.Get());
  EXPECT_FALSE(r);
  // Destroying a component leaves its object alive and usable, just without that component.
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(gCalls.back(), "a.OnDestroy");
  engine::Ref<GameObject> ref(go);
  engine::DestroyImmediate(go);
  EXPECT_FALSE(ref);
}

// Runs a step from a callback: the engine calls out while it walks its objects, and the step may
// destroy anything, the walker's own object and parent included.
class Reentrant : public engine::MonoBehaviour {
 public:
  std::function<void()> onAwake, onDisable, onDestroy;

 protected:
  void Awake() override { Run(onAwake, "Awake"); }
  void OnDisable() override { Run(onDisable, "OnDisable"); }
  void OnDestroy() override { Run(onDestroy, "OnDestroy"); }

 private:
  // Logs first, because the step may destroy the object whose name is read. The exchange empties
  // the member before the call and keeps the function in a local: a callback reached again finds
  // nothing to run, and the closure outlives this behaviour if the step destroys it.
  void Run(std::function<void()>& f, const char* what) {
    gCalls.push_back(gameObject()->name() + "." + what);
    if (auto step = std::exchange(f, nullptr)) step();
  }
};

TEST_F(LifeCycle, CallbacksThatDestroyTheirOwnObjectOrItsOwnersLeaveNothingDangling) {
  using Arrange =
      std::function<std::function<void()>(GameObject * p, GameObject * c, Reentrant * rp, Reentrant * rc)>;
  // Every case starts from a fresh p with child c and one Reentrant on each. The flags say which
  // of the two must be gone afterwards.
  struct Case {
    const char* what;
    // Arms the callbacks of p (the parent) and c (its child) and returns the action that starts it.
    Arrange arrange;
    bool parentGone, childGone;
  } cases[] = {
      {"a child's OnDestroy destroys its parent at once",
       [](GameObject* p, GameObject* c, Reentrant*, Reentrant* rc) {
         // Destroying p reaches c again while c's own destruction is still under way; c must not
         // get a second OnDestroy.
         rc->onDestroy = [p] { engine::DestroyImmediate(p); };
         return [c] { engine::DestroyImmediate(c); };
       },
       true, true},
      {"a child's OnDisable destroys its parent while the parent deactivates",
       [](GameObject* p, GameObject*, Reentrant*, Reentrant* rc) {
         // Deactivating p reaches c, whose callback destroys the very object whose SetActive is
         // still running.
         rc->onDisable = [p] { engine::DestroyImmediate(p); };
         return [p] { p->SetActive(false); };
       },
       true, true},
      {"the parent's OnDisable destroys the child while the parent deactivates",
       [](GameObject* p, GameObject* c, Reentrant* rp, Reentrant*) {
         // The child disappears while its parent is being deactivated; p itself ends up inactive
         // but alive.
         rp->onDisable = [c] { engine::DestroyImmediate(c); };
         return [p] { p->SetActive(false); };
       },
       false, true},
      {"the parent's OnDestroy destroys the child first",
       [](GameObject* p, GameObject* c, Reentrant* rp, Reentrant*) {
         // c would have gone with p anyway, so here it is destroyed from inside the destruction
         // that was going to take it.
         rp->onDestroy = [c] { engine::DestroyImmediate(c); };
         return [p] { engine::DestroyImmediate(p); };
       },
       true, true},
      {"a component's OnDestroy destroys its own object",
       [](GameObject*, GameObject* c, Reentrant*, Reentrant* rc) {
         // Only the component is being destroyed at first. Its callback then destroys the object
         // that owns it, which leads back to the same component; the parent is untouched.
         rc->onDestroy = [c] { engine::DestroyImmediate(c); };
         return [rc] { engine::DestroyImmediate(rc); };
       },
       false, true},
      {"a component's OnDestroy destroys its object's parent",
       [](GameObject* p, GameObject*, Reentrant*, Reentrant* rc) {
         rc->onDestroy = [p] { engine::DestroyImmediate(p); };
         return [rc] { engine::DestroyImmediate(rc); };
       },
       true, true},
      {"a deferred destroy whose OnDestroy destroys the parent at once",
       [](GameObject* p, GameObject* c, Reentrant*, Reentrant* rc) {
         rc->onDestroy = [p] { engine::DestroyImmediate(p); };
         return [c] {
           // The destroy takes effect inside Step, so p goes while the world is carrying out its
           // deferred destroys.
           engine::Destroy(c);
           World::Current()->Step(0.01);
         };
       },
       true, true},
      {"moving the child under an inactive object runs its OnDisable, which destroys the old parent",
       [](GameObject* p, GameObject* c, Reentrant*, Reentrant* rc) {
         // An active child placed under an inactive object becomes inactive, which fires
         // OnDisable. The child now belongs to "off", so destroying p no longer takes it along and
         // it survives.
         rc->onDisable = [p] { engine::DestroyImmediate(p); };
         GameObject* off = GameObject::Create("off");
         off->SetActive(false);
         return [c, off] { c->transform()->SetParent(off->transform()); };
       },
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gCalls.clear();
    GameObject* p = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(p->transform());
    auto* rp = p->AddComponent<Reentrant>();
    auto* rc = child->AddComponent<Reentrant>();
    engine::Ref<GameObject> refP(p), refC(child);
    // The first call arms the callbacks, the second runs the returned action that sets them off.
    c.arrange(p, child, rp, rc)();
    EXPECT_EQ(!refP, c.parentGone);
    EXPECT_EQ(!refC, c.childGone);
    // Exactly one OnDestroy for what is gone and none for what survives, so a repeated callback
    // fails the test just as a left-out one does.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "c.OnDestroy"), c.childGone ? 1 : 0);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "p.OnDestroy"), c.parentGone ? 1 : 0);
    // Walks a copy, since destroying a root changes the world's list. Survivors such as p or "off"
    // are removed so that the next case starts empty.
    auto roots = world.ActiveSceneData().roots;
    for (const auto& root : roots) engine::DestroyImmediate(root.get());
  }
}

// Destroys its object from Awake while armed; copies itself for Instantiate.
class Suicidal : public engine::MonoBehaviour {
 public:
  // Static, so it also governs the copy that Instantiate makes, which a test cannot reach before
  // its Awake.
  static inline bool armed = true;

 protected:
  void Awake() override {
    if (armed) engine::DestroyImmediate(gameObject());
  }
  // A fresh instance is a full copy, as the class has no state of its own per instance.
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<Suicidal>(); }
};

TEST_F(LifeCycle, AnAwakeThatDestroysItsObjectGivesNoComponentAndNoCopy) {
  GameObject* go = GameObject::Create("a");
  engine::Ref<GameObject> ref(go);
  // Awake runs inside AddComponent, so the object is already gone when the call returns, and the
  // result is null instead of a dangling pointer.
  EXPECT_EQ(go->AddComponent<Suicidal>(), nullptr);
  EXPECT_FALSE(ref);

  // Disarmed while the original gets its component, so that it outlives its own Awake; armed again
  // so that only the copy destroys itself.
  Suicidal::armed = false;
  GameObject* original = GameObject::Create("b");
  ASSERT_NE(original->AddComponent<Suicidal>(), nullptr);
  Suicidal::armed = true;
  EXPECT_EQ(engine::Instantiate(original), nullptr);  // the copy's Awake destroyed it
  EXPECT_TRUE(engine::IsAlive(original));
}

TEST_F(LifeCycle, TransformCannotBeDestroyedAlone) {
  engine::LogCapture log;
  GameObject* go = GameObject::Create("a");
  // The request is refused with a logged error, and the object keeps its transform.
  engine::DestroyImmediate(go->transform());
  EXPECT_TRUE(engine::IsAlive(go->transform()));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Transform"));
}

}  // namespace

namespace {

// Reads the clock from inside FixedUpdate and keeps the values of the latest step, so a test can
// compare them with the clock seen outside.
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
  // With steps of 0.02 s, frames of 0.03 s reach 0.03, 0.06, 0.09 and 0.12 s, which hold 1, 3, 4
  // and 6 steps in total. The remainder of each frame carries over to the next.
  EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_FLOAT_EQ(f->seenDelta, 0.02f);
  // The sixth step stands at 6 x 0.02 = 0.12 s.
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

// Changes other behaviours from inside the Update phase, while the engine is still going through
// it.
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
// Overrides nothing itself; its Update must be found through the base class.
class InheritsUpdate : public UpdateOnly {};
class LateOnly : public engine::MonoBehaviour {
 protected:
  void LateUpdate() override { gPhaseCalls.push_back(gameObject()->name() + ".LateUpdate"); }
};

// Worked out from the class at compile time, so a wrong phase set stops the build. A class with no
// overrides gives 0.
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
  // LateOnly is added before UpdateOnly, yet "c.Update" comes first: the Update phase finishes for
  // all objects before LateUpdate begins.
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
    // Switched on in the opposite order to their creation, c before b. The expected order stays a,
    // b, c, d, so it cannot come from the order of enabling.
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
    // The victims are created after first, so their Update would come later in the same phase;
    // being destroyed by then, they must be skipped.
    first->destroyOnUpdate.emplace_back(victims.back()->AddComponent<UpdateOnly>());
  }
  GameObject* late = GameObject::Create("late");
  auto* lateOnly = late->AddComponent<LateOnly>();
  world.Step(0.01);  // all started; first destroys the others before their turn
  EXPECT_EQ(gPhaseCalls, (std::vector<std::string>{"first.Update", "late.LateUpdate"}));

  gPhaseCalls.clear();
  lateOnly->set_enabled(false);
  first->destroyOnUpdate.clear();
  // LateUpdate has not begun when first runs its Update, so the behaviour enabled there still gets
  // its call in this frame.
  first->enableOnUpdate = engine::Ref<engine::Behaviour>(lateOnly);
  world.Step(0.01);  // enabled during Update: in this frame's LateUpdate
  EXPECT_EQ(gPhaseCalls, (std::vector<std::string>{"first.Update", "late.LateUpdate"}));
}

}  // namespace
