#pragma once
// Engine-internal: the record of one started task, shared by the World (which resumes it) and
// the Coroutine handles given out (which see it weakly).

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Coroutine.h"

namespace engine {

class Object;

struct CoroutineState {
  enum class Wait { None, NextFrame, EndOfFrame, Seconds, Realtime, Until, While, Other };

  MonoBehaviour* owner = nullptr;
  std::weak_ptr<Object> ownerLife;  // kept alive while the task runs
  Task task;                        // the root frame; destroying it destroys every nested one
  Task::Handle leaf;                // the innermost frame, the one to resume
  Wait wait = Wait::None;
  int frame = 0;     // frame count when the wait began
  double until = 0;  // for the time waits
  std::function<bool()> predicate;
  std::weak_ptr<CoroutineState> other;
  std::uint64_t seq = 0;  // one more on every suspension
  bool running = false;
  bool stopRequested = false;
  bool finished = false;

  // Records a suspension of frame h.
  void Suspend(Task::Handle h, Wait kind) {
    leaf = h;
    wait = kind;
    ++seq;
  }
};

}  // namespace engine
