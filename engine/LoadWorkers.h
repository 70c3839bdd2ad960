#pragma once
// The loader workers: bundle bytes are read, checked, decoded and parsed on them, off the main
// thread. Post gives a job two halves: `work` runs on a worker and must touch no engine object,
// no World and no script state (it takes plain data and leaves plain data); `done` runs on the
// main thread when the World drains the finished jobs at the start of a frame's task phase
// (World::Step), in the order the jobs finished. Nothing else crosses threads.

#include <cstddef>
#include <functional>

namespace engine {

class LoadWorkers {
 public:
  static void Post(std::function<void()> work, std::function<void()> done);

  // Runs the main-thread halves of the jobs finished so far, in the order they finished, until
  // the frame budget is spent (at least one per frame); the rest wait for the next frame. The
  // World calls it each frame.
  static void RunCompletions();
  // Main-thread time per frame for completions, in seconds (0: no limit). Default 1 ms, so a
  // burst of finished loads spreads over frames instead of stalling one.
  static void SetFrameBudget(double seconds);
  static double FrameBudget();
  // Inside a completion: whether this frame's budget has time left (always true outside one).
  // A completion with much to do does a part, then hands the rest to Continue.
  static bool FrameBudgetLeft();
  // Main-thread work that runs with the completions of the next frame.
  static void Continue(std::function<void()> mainThreadWork);

  // Tests: while held, workers start no job (queued jobs wait; running ones finish).
  static void Hold();
  static void Release();
  // Blocks until no job is queued or running; false at once while held with jobs queued.
  static bool WaitIdle();
  // Jobs queued and not started, running, and finished but not yet completed on the main thread.
  static std::size_t QueuedCount();
  static std::size_t RunningCount();
  static std::size_t FinishedCount();

  // Drops queued jobs and the main-thread halves waiting to run (a new World starts clean);
  // jobs running now finish on their worker and their main-thread halves are dropped.
  static void Reset();
};

}  // namespace engine
