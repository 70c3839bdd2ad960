#pragma once
// The base of every owner of worker threads: its tag, its owner lock and the four operations that
// workers (under the owner lock) and thread events (on the main thread) call back.
//
// Owners are shared-owned (std::shared_ptr); workers and events link to them weakly, so an owner
// going away is seen as gone, never as freed memory.

#include <memory>
#include <mutex>
#include <string>

class XThreadEvent;

class XThreadObj : public std::enable_shared_from_this<XThreadObj> {
 public:
  XThreadObj() = default;
  XThreadObj(const XThreadObj&) = delete;
  XThreadObj& operator=(const XThreadObj&) = delete;
  virtual ~XThreadObj() = default;

  // Main thread. Call it holding no lock: an owner's destruction joins its workers.
  virtual void Destroy() {}
  // Worker thread, under the owner lock: a worker is leaving.
  virtual void FromThreadExit(int32_t threadId) { (void)threadId; }
  // Worker thread, under the owner lock: a worker step failed. True: the worker goes on.
  virtual bool FromThreadError(const std::string& result) {
    (void)result;
    return true;
  }
  // Main thread: an event posted for this owner. The base runs the event's callbacks.
  virtual void OnThreadEvent(XThreadEvent& threadEvent);

  // Re-entrant: an owner's error handling stops its workers while already holding it. Lock order:
  // an owner lock before the event-queue lock.
  std::recursive_mutex& OwnerLock() const { return mOwnerLock; }

  std::string threadMgrTag;

 private:
  mutable std::recursive_mutex mOwnerLock;
};
