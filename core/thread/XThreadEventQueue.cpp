/*
 * Collects thread events posted from any thread into one first-in, first-out list, which the main
 * thread drains by executing events after the mutex is released. An open flag under the same mutex
 * decides whether a post is accepted. Refused events, like other objects let go on a worker, move
 * to a second list with its own lock, which the main thread empties whenever it opens, closes or
 * runs the queue.
 */
#include "core/thread/XThreadEventQueue.h"

#include <mutex>
#include <vector>

#include "engine/MainThread.h"
#include "core/thread/XThreadEvent.h"
#include "foundation/XLog.h"

namespace {

struct Queue {
  std::mutex lock;
  std::deque<std::shared_ptr<XThreadEvent>> events;
  bool open = false;
  // Objects let go off the main thread, waiting for it; own innermost lock.
  std::mutex laterLock;
  std::vector<std::shared_ptr<void>> later;
};

// Main thread: frees what workers handed over.
void FreeLater(Queue& queue) {
  // Declared outside the inner block, so the objects are destroyed after laterLock is released and
  // their destructors cannot stall a worker waiting to hand something over.
  std::vector<std::shared_ptr<void>> later;
  {
    std::lock_guard guard(queue.laterLock);
    later.swap(queue.later);
  }
}

Queue& TheQueue() {
  static Queue* queue = new Queue();  // never freed: late posts from workers must find it
  return *queue;
}

}  // namespace

void XThreadEventQueue::Open() {
  Queue& queue = TheQueue();
  FreeLater(queue);
  std::lock_guard guard(queue.lock);
  queue.open = true;
}

std::deque<std::shared_ptr<XThreadEvent>> XThreadEventQueue::Close() {
  Queue& queue = TheQueue();
  FreeLater(queue);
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
    // Testing the flag and appending under one lock means no event can slip in after Close has
    // emptied the list.
    if (queue.open) {
      queue.events.push_back(std::move(threadEvent));
      return true;
    }
  }
  FreeOnMainThread(std::move(threadEvent));  // dropped: freed outside the lock, on the main thread
  return false;
}

void XThreadEventQueue::FreeOnMainThread(std::shared_ptr<void> object) {
  // On the main thread, returning is enough: the by-value parameter gives up its reference as the
  // call ends.
  if (!object || engine::IsMainThread()) return;
  Queue& queue = TheQueue();
  std::lock_guard guard(queue.laterLock);
  queue.later.push_back(std::move(object));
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
  FreeLater(TheQueue());
  for (;;) {
    // A fresh pointer per pass frees the previous event before the next is taken, outside the
    // lock.
    std::shared_ptr<XThreadEvent> threadEvent;
    if (!Take(threadEvent)) return;
    if (!threadEvent) {
      XLog::LogError("thread event empty on Dequeue");
      continue;
    }
    threadEvent->Execute();
  }
}
