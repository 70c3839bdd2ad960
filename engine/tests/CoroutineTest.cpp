/*
 * Exercises coroutines owned by a behaviour: what each kind of wait resumes on, how awaited tasks
 * pass on completion and errors, and what ends a task early. Runner's tasks write "what@frame"
 * into a log, and the tests step the world by hand with fixed time steps, so the log shows both
 * the order and the frame of each resume. A started task runs at once up to its first wait; later
 * parts run only while the world steps. Tests that need a frame number other than 0 at the start
 * therefore step the world before starting the task.
 */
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
using engine::Task;
using engine::World;

// A behaviour whose tasks note the frame at each step.
class Runner : public engine::MonoBehaviour {
 public:
  std::vector<std::string> log;
  bool ready = false;

  // Tags the entry with the current frame, so one comparison of the log checks timing as well as
  // order.
  void Note(const std::string& what) {
    log.push_back(what + "@" + std::to_string(engine::Time::frameCount()));
  }

  Task Frames(int n) {
    Note("begin");
    for (int i = 0; i < n; ++i) co_await engine::NextFrame{};
    Note("end");
  }
  Task Seconds(float s) {
    co_await engine::WaitSeconds{s};
    Note("seconds");
  }
  Task Realtime(float s) {
    co_await engine::WaitRealtime{s};
    Note("realtime");
  }
  Task Until() {
    // The predicate captures this and is asked again in later frames, so it sees changes a test
    // makes to ready between steps.
    co_await engine::WaitUntil{[this] { return ready; }};
    Note("until");
  }
  Task Inner() {
    co_await engine::NextFrame{};
    Note("inner");
    throw std::runtime_error("inner failed");
  }
  Task Outer() {
    try {
      co_await Inner();
    } catch (const std::exception& e) {
      Note(std::string("caught ") + e.what());
    }
    co_await engine::NextFrame{};
    Note("outer");
  }
  Task Throws() {
    co_await engine::NextFrame{};
    throw std::runtime_error("task failed");
  }
  Task Forever(int* destroyedLocals) {
    // Counts in its destructor, which shows that the coroutine frame was really destroyed. The
    // loop never ends, so that can only come from stopping the task.
    struct Guard {
      int* n;
      ~Guard() { ++*n; }
    } guard{destroyedLocals};
    while (true) co_await engine::NextFrame{};
  }
  Task WaitFor(engine::Coroutine other) {
    co_await other;
    Note("other done");
  }
  // Steps `n` frames noting each; at its end it may start two more, one ending at once.
  Task Named(std::string name, int n, bool spawn) {
    for (int i = 0; i < n; ++i) {
      co_await engine::NextFrame{};
      Note(name);
    }
    if (!spawn) co_return;
    // Started while the owner's tasks are being resumed, so the list of running tasks grows in the
    // middle of a frame. The second task has no frames to wait for and ends inside StartCoroutine
    // without noting anything.
    StartCoroutine(Named(name + "+", 2, false));
    StartCoroutine(Named(name + "0", 0, false));
  }
};

class Tasks : public ::testing::Test {
 protected:
  World world;
  Runner* runner = GameObject::Create("runner")->AddComponent<Runner>();
};

TEST_F(Tasks, NextFrameWaitsCountFrames) {
  world.Step(0.1);  // frame 1
  // Runs to the first wait at once, hence begin@1; three waits then resume in frames 2, 3 and 4,
  // hence end@4.
  runner->StartCoroutine(runner->Frames(3));
  world.StepFrames(5, 0.1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin@1", "end@4"}));
}

TEST_F(Tasks, TimeWaitsFollowTheManualClock) {
  runner->StartCoroutine(runner->Seconds(1.0f));
  runner->StartCoroutine(runner->Realtime(1.0f));
  engine::Time::set_timeScale(0.5f);  // game time runs at half speed, real time does not
  // Four steps of 0.25 are 1 s of real time but 0.5 s of game time, so only the realtime wait is
  // over. The scaled one needs eight steps.
  world.StepFrames(4, 0.25);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"realtime@4"}));
  world.StepFrames(4, 0.25);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"realtime@4", "seconds@8"}));
}

TEST_F(Tasks, WaitSecondsZeroStillWaitsOneFrame) {
  world.Step(0.1);
  // A wait of zero seconds still suspends, so the log is empty until the next step.
  runner->StartCoroutine(runner->Seconds(0.0f));
  EXPECT_TRUE(runner->log.empty());
  world.Step(0.1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"seconds@2"}));
}

TEST_F(Tasks, WaitUntilResumesInTheFrameThePredicateHolds) {
  runner->StartCoroutine(runner->Until());
  world.StepFrames(2, 0.1);
  EXPECT_TRUE(runner->log.empty());
  // Set between steps, so the third step is the first whose check finds it true.
  runner->ready = true;
  world.Step(0.1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"until@3"}));
}

TEST_F(Tasks, AwaitedTaskRunsInsideAndItsErrorReachesTheAwaiter) {
  // Inner resumes, notes and throws in frame 1, and Outer catches the error in that same frame:
  // handing control back to an awaiter costs no extra frame. Only Outer's own wait moves it on to
  // frame 2.
  runner->StartCoroutine(runner->Outer());
  world.StepFrames(3, 0.1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"inner@1", "caught inner failed@1", "outer@2"}));
}

TEST_F(Tasks, AwaitingAStartedTask) {
  auto first = runner->StartCoroutine(runner->Frames(2));
  // Awaits a task that is already running on its own. The waiter resumes in the frame the other
  // ends, frame 2, not one later.
  runner->StartCoroutine(runner->WaitFor(first));
  world.StepFrames(4, 0.1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin@0", "end@2", "other done@2"}));
}

TEST_F(Tasks, EscapingExceptionIsLoggedAndEndsOnlyThatTask) {
  engine::LogCapture log;
  // Nothing awaits this task, so its exception has no one to go to: it is logged, the task ends,
  // and the task started after it still reaches end@2.
  auto failing = runner->StartCoroutine(runner->Throws());
  auto other = runner->StartCoroutine(runner->Frames(2));
  world.StepFrames(3, 0.1);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "task failed"));
  EXPECT_FALSE(failing.IsRunning());
  EXPECT_EQ(runner->log.back(), "end@2");
}

// Tasks ending in a frame, started in it and stopped in it leave the others resuming in the
// order they were started.
TEST_F(Tasks, TasksEndingStartingAndStoppingInAFrameKeepTheOrder) {
  int destroyed = 0;
  runner->StartCoroutine(runner->Named("a", 1, true));
  runner->StartCoroutine(runner->Named("b", 3, false));
  auto stopped = runner->StartCoroutine(runner->Forever(&destroyed));
  runner->StartCoroutine(runner->Named("c", 1, false));
  runner->StartCoroutine(runner->Named("d", 3, false));
  world.Step(0.1);  // frame 1: a and c end, a starts a+ and a0
  // Left running are b, the endless task, d and a+; a and c have ended, and a0 ended as it was
  // started.
  EXPECT_EQ(runner->RunningCoroutineCount(), 4);
  runner->StopCoroutine(stopped);
  world.StepFrames(3, 0.1);
  EXPECT_EQ(destroyed, 1);
  // In frame 1 all four note in start order. Afterwards b stays ahead of d though tasks around
  // them are gone, and a+, started last, comes after both in frames 2 and 3.
  EXPECT_EQ(runner->log, (std::vector<std::string>{"a@1", "b@1", "c@1", "d@1", "b@2", "d@2", "a+@2", "b@3",
                                                   "d@3", "a+@3"}));
  EXPECT_EQ(runner->RunningCoroutineCount(), 0);
}

TEST_F(Tasks, StopCoroutineAndStopAll) {
  int destroyed = 0;
  auto a = runner->StartCoroutine(runner->Forever(&destroyed));
  runner->StartCoroutine(runner->Forever(&destroyed));
  EXPECT_EQ(runner->RunningCoroutineCount(), 2);
  // Stopping destroys the coroutine frame at once, so the count is already 1 with no step in
  // between. The second task is untouched until StopAllCoroutines.
  runner->StopCoroutine(a);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_EQ(destroyed, 1);  // the frame's locals are gone
  runner->StopAllCoroutines();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(runner->RunningCoroutineCount(), 0);
}

TEST_F(Tasks, TasksStopWithTheirOwner) {
  int destroyed = 0;
  auto task = runner->StartCoroutine(runner->Forever(&destroyed));
  world.Step(0.1);
  // The task is not stopped by hand: destroying its object and stepping once must end it and free
  // its locals.
  engine::Destroy(runner->gameObject());
  world.Step(0.1);
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Tasks, DeactivatingTheOwnerStopsItsTasksAndInactiveOwnersCannotStartOne) {
  engine::LogCapture log;
  int destroyed = 0;
  auto task = runner->StartCoroutine(runner->Forever(&destroyed));
  // Deactivating stops the tasks at once, without a step.
  runner->gameObject()->SetActive(false);
  EXPECT_FALSE(task.IsRunning());
  // Starting on an inactive object logs an error and returns a handle that is not running, so
  // callers can still query the result.
  EXPECT_FALSE(runner->StartCoroutine(runner->Frames(1)).IsRunning());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "is inactive"));
}

// A task that destroys its own object at once keeps running safely to its next wait.
class SelfDestroyer : public engine::MonoBehaviour {
 public:
  // Points at a counter in the test, so it can be read after the behaviour is gone.
  int* after = nullptr;
  Task Run() {
    co_await engine::NextFrame{};
    engine::DestroyImmediate(gameObject());
    ++*after;  // the behaviour is still alive here
    co_await engine::NextFrame{};
    ++*after;  // never reached: stopped with its owner
  }
};

TEST_F(Tasks, TaskDestroyingItsOwnerEndsAtItsNextWait) {
  int after = 0;
  auto* s = GameObject::Create("s")->AddComponent<SelfDestroyer>();
  s->after = &after;
  auto task = s->StartCoroutine(s->Run());
  world.StepFrames(3, 0.1);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(task.IsRunning());
}

}  // namespace
