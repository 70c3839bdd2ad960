#pragma once
// The thread manager's event list and its lock (the queue lock). Process-wide and never freed, so
// a worker posting late (even one left running past a bounded join) always finds it; it accepts
// events only while a thread manager lives.
//
// The queue lock is held only to append, to take one event out, and to empty the list. No other
// lock is taken while it is held.

#include <cstddef>
#include <deque>
#include <memory>

class XThreadEvent;

class XThreadEventQueue {
 public:
  // The thread manager's creation: events are accepted from now on.
  static void Open();
  // The thread manager's destruction: stops accepting and hands back what was queued (unrun).
  static std::deque<std::shared_ptr<XThreadEvent>> Close();
  static bool IsOpen();

  // Appends; false (event dropped) while no thread manager lives. Any thread.
  static bool Post(std::shared_ptr<XThreadEvent> threadEvent);
  // Takes the first event out; false when the queue is empty. A null event may come out (it was
  // posted as such).
  static bool Take(std::shared_ptr<XThreadEvent>& threadEvent);
  static size_t Count();

  // Lets an object go on the main thread: at once when called there, otherwise kept until the
  // main thread next opens, closes or runs the queue. Script references must never be freed on a
  // worker (an event refused while no manager lives, an owner whose last link a worker dropped).
  static void FreeOnMainThread(std::shared_ptr<void> object);

  // The thread manager's per-frame run, main thread: takes one event at a time under the queue
  // lock and executes it after releasing the lock, until the queue is empty; events queued
  // meanwhile (by workers or by the callbacks) run in the same run. An exception out of a callback
  // ends the run and travels to the caller; the events still queued run next time, first.
  static void RunAll();
};
