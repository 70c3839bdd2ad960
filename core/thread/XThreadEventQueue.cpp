#include "core/thread/XThreadEventQueue.h"

#include <mutex>

#include "engine/MainThread.h"
#include "core/thread/XThreadEvent.h"
#include "foundation/XLog.h"

namespace {

struct Queue {
  std::mutex lock;
  std::deque<std::shared_ptr<XThreadEvent>> events;
  bool open = false;
};

Queue& TheQueue() {
  static Queue* queue = new Queue();  // never freed: late posts from workers must find it
  return *queue;
}

}  // namespace

void XThreadEventQueue::Open() {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  queue.open = true;
}

std::deque<std::shared_ptr<XThreadEvent>> XThreadEventQueue::Close() {
  Queue& queue = TheQueue();
  std::deque<std::shared_ptr<XThreadEvent>> dropped;
  std::lock_guard guard(queue.lock);
  queue.open = false;
  dropped.swap(queue.events);
  return dropped;  // freed by the caller, outside the lock
}

bool XThreadEventQueue::IsOpen() {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  return queue.open;
}

bool XThreadEventQueue::Post(std::shared_ptr<XThreadEvent> threadEvent) {
  Queue& queue = TheQueue();
  {
    std::lock_guard guard(queue.lock);
    if (queue.open) {
      queue.events.push_back(std::move(threadEvent));
      return true;
    }
  }
  return false;  // the event is freed here, outside the lock
}

bool XThreadEventQueue::Take(std::shared_ptr<XThreadEvent>& threadEvent) {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  if (queue.events.empty()) return false;
  threadEvent = std::move(queue.events.front());
  queue.events.pop_front();
  return true;
}

size_t XThreadEventQueue::Count() {
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.lock);
  return queue.events.size();
}

void XThreadEventQueue::RunAll() {
  ENGINE_ASSERT_MAIN_THREAD();
  for (;;) {
    std::shared_ptr<XThreadEvent> threadEvent;
    if (!Take(threadEvent)) return;
    if (!threadEvent) {
      XLog::LogError("thread event empty on Dequeue");
      continue;
    }
    threadEvent->Execute();
  }
}
