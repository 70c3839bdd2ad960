// Trigger contacts through the physics step with the stay time-out, and the paused seconds of
// the focus component through the launcher's real pause path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZelmoraLauncher.h"
#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "map/XMapColliderTrigger.h"
#include "map/XMapFocus.h"

namespace {

using engine::Collider;
using engine::GameObject;
using engine::Vector3;

// Puts a trigger gate at the origin and a ball five units away, and writes each callback to the
// log as text with its frame number. Tests move the ball with In and Out, step the world and
// compare the log, so both the kind of call and its frame are checked.
class TriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gate = GameObject::Create("gate");
    gate->AddComponent<engine::BoxCollider>()->set_isTrigger(true);
    trigger = gate->AddComponent<XMapColliderTrigger>();
    trigger->onColliderEnter =
        XMapColliderTrigger::OnColliderEnter::Native([this](Collider* c) { Log("enter", c); });
    trigger->onColliderStay =
        XMapColliderTrigger::OnColliderStay::Native([this](Collider* c) { Log("stay", c); });
    trigger->onColliderExit =
        XMapColliderTrigger::OnColliderExit::Native([this](Collider* c) { Log("exit", c); });
    ball = GameObject::Create("ball");
    ball->transform()->set_position({5, 0, 0});
    ball->AddComponent<engine::SphereCollider>()->set_radius(0.25f);
    ball->AddComponent<engine::Rigidbody>();
  }
  // A collider that is null or already destroyed is logged as "(gone)" without its name being
  // read. A live one gives a line such as "enter ball @2".
  void Log(const char* kind, Collider* c) {
    log.push_back(std::string(kind) + (c && !c->IsDestroyed() ? " " + c->name() : " (gone)") + " @" +
                  std::to_string(engine::Time::frameCount()));
  }
  // Only the position changes here; the contact is reported by the next step. A ball moved in
  // after frame 1 therefore enters at frame 2.
  void In() { ball->transform()->set_position({0, 0, 0}); }
  void Out() { ball->transform()->set_position({5, 0, 0}); }

  engine::World world;
  GameObject* gate = nullptr;
  XMapColliderTrigger* trigger = nullptr;
  GameObject* ball = nullptr;
  std::vector<std::string> log;
};

constexpr double kDt = 0.02;  // one fixed step per frame

TEST_F(TriggerTest, ContactsReachTheCallbacks) {
  world.Step(kDt);
  In();
  world.StepFrames(3, kDt);
  Out();
  world.StepFrames(2, kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"enter ball @2", "stay ball @3", "stay ball @4", "exit ball @5"}));
  // With the time-out left unset no countdown is left over, and the exit came in frame 5, the
  // first step after the ball left.
  EXPECT_FLOAT_EQ(trigger->remainingStayTime(), 0);
}

TEST_F(TriggerTest, WithAStayTimeOutTheLeaveComesASecondAfterTheLastStayOnce) {
  trigger->triggerStayTimeout = 2;
  world.Step(kDt);
  In();
  world.StepFrames(10, kDt);  // enter at frame 2, stays to frame 11
  Out();
  // These five frames take 0.1 s, far less than the one-second countdown, so it is still running
  // when the ball returns.
  world.StepFrames(5, kDt);
  // Back in while the countdown runs, and out again: still one countdown for the ball.
  In();
  world.StepFrames(5, kDt);  // enter at 17, stays to 21
  Out();
  // Read before the next step, so the countdown already exists from the stays and does not wait
  // for the ball to leave.
  EXPECT_EQ(trigger->countdownCount(), 1);
  world.StepFrames(100, kDt);
  std::vector<std::string> exits;
  for (const auto& line : log)
    if (line.rfind("exit", 0) == 0) exits.push_back(line);
  // The last stay at frame 21 set one second (50 frames) to run out.
  ASSERT_EQ(exits.size(), 1u);
  const int frame = std::stoi(exits[0].substr(exits[0].find('@') + 1));
  // The nominal frame is 21 + 50 = 71, and the window of 70 to 73 leaves room for rounding. A
  // countdown still based on the first visit's last stay, at frame 11, would end near frame 61 and
  // fail here.
  EXPECT_GE(frame, 21 + 49);
  EXPECT_LE(frame, 21 + 52);
  EXPECT_EQ(trigger->countdownCount(), 0);
}

TEST_F(TriggerTest, ACallbackMayDestroyTheTriggerOrTheOther) {
  trigger->onColliderEnter = XMapColliderTrigger::OnColliderEnter::Native([this](Collider* c) {
    Log("enter", c);
    engine::DestroyImmediate(gate);
  });
  trigger->triggerStayTimeout = 2;
  In();
  world.StepFrames(3, kDt);
  // The two later steps must add neither a stay nor an exit for the destroyed gate.
  EXPECT_EQ(log, std::vector<std::string>{"enter ball @1"});

  // The other destroyed while the countdown runs: the leave still comes, with the ball gone.
  gate = GameObject::Create("gate2");
  gate->AddComponent<engine::BoxCollider>()->set_isTrigger(true);
  trigger = gate->AddComponent<XMapColliderTrigger>();
  trigger->triggerStayTimeout = 0.1f;
  trigger->onColliderExit =
      XMapColliderTrigger::OnColliderExit::Native([this](Collider* c) { Log("exit", c); });
  // The ball still stands at the origin, so it meets the new gate without being moved. Only the
  // exit callback is set on this trigger, so the enter and stay leave no line.
  world.StepFrames(2, kDt);
  engine::DestroyImmediate(ball);
  world.StepFrames(60, kDt);
  ASSERT_EQ(log.size(), 2u);
  // Eleven characters cover "exit (gone)" and leave the frame number out of the comparison.
  EXPECT_EQ(log[1].substr(0, 11), "exit (gone)");
}

// ---- paused seconds

class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcherObject = GameObject::Create("launcher");
    launcher = launcherObject->AddComponent<ZelmoraLauncher>();
    launcher->set_enabled(false);  // Awake only: no start-up
  }
  // Runs before the world member is destroyed, so the launcher goes while its world still exists.
  // The class state outlives each test's objects and has to be reset for the next one.
  void TearDown() override {
    engine::DestroyImmediate(launcherObject);
    ZelmoraLauncher::ResetClassState();
  }
  // The callback keeps the bare pointer, so the vector must outlive every pause raised while this
  // focus is subscribed.
  XMapFocus* Focus(const char* name, std::vector<float>* got) {
    auto* f = GameObject::Create(name)->AddComponent<XMapFocus>();
    f->SetFocusEvent(XMapFocus::OnFocusEvent::Native([got](float s) { got->push_back(s); }));
    return f;
  }
  void Pause(double seconds) {
    engine::Application::RaisePause(true);
    world.manualClock()->Advance(seconds);  // in the background: no frames
    engine::Application::RaisePause(false);
  }
  engine::World world;
  GameObject* launcherObject = nullptr;
  ZelmoraLauncher* launcher = nullptr;
};

TEST_F(FocusTest, ThePausedSecondsReachTheCallbackWhileEnabledAndActive) {
  std::vector<float> got;
  XMapFocus* focus = Focus("focus", &got);
  world.Step(0.1);
  Pause(30);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0], 30, 1e-3);
  focus->set_enabled(false);
  EXPECT_EQ(launcher->gameFocusCount, 0);
  Pause(5);
  focus->set_enabled(true);
  focus->gameObject()->SetActive(false);  // unsubscribed with it (it stops running)
  Pause(5);
  focus->gameObject()->SetActive(true);
  // One entry after both ways of switching off and on shows that resubscribing adds no duplicate.
  EXPECT_EQ(launcher->onGameFocus.size(), 1u);
  engine::DestroyImmediate(focus->gameObject());
  EXPECT_EQ(launcher->onGameFocus.size(), 0u);
  EXPECT_EQ(launcher->gameFocusCount, 0);
  // Still only the 30-second report: the two 5-second pauses fell while the focus was off and are
  // not delivered later.
  EXPECT_EQ(got.size(), 1u);
}

// Relies on a being reported before b, in the order they were created; otherwise b would get its
// seconds before a could destroy it.
TEST_F(FocusTest, ACallbackThatDestroysAnotherFocusStopsItsReport) {
  std::vector<float> first, second;
  XMapFocus* a = Focus("a", &first);
  XMapFocus* b = Focus("b", &second);
  GameObject* other = b->gameObject();
  a->SetFocusEvent(XMapFocus::OnFocusEvent::Native([&](float s) {
    first.push_back(s);
    engine::DestroyImmediate(other);  // b is still in the launcher's snapshot of this report
  }));
  world.Step(0.1);
  Pause(2);
  EXPECT_EQ(first.size(), 1u);
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(launcher->onGameFocus.size(), 1u);
}

}  // namespace
