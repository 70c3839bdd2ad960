#pragma once
// XThreadManager: the manager that runs, once per frame on the main thread, every thread event
// the workers queued, and that stops every worker-owning system when it goes.
//
// The stops belong to higher layers (path grids, crowds, head-image caches); each installs its
// stop at start-up with SetStopHook, and the manager's destruction runs them in a fixed order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/XUManager.h"
#include "core/thread/XOpRet.h"
#include "core/thread/XThreadEvent.h"

class XThreadObj;

// The stops of DestroyAllThreadManager, in the order they run.
enum class XThreadStopStep : int {
  PathGrid = 0,      // every path-grid owner clears and stops its workers
  PathGridData = 1,  // every path grid's shared data is destroyed
  AIMove = 2,        // every crowd-movement owner stops its workers
  LocalAsset = 3,    // every head-image cache stops its workers and empties its queues
};

class XThreadManager : public XUManager {
 public:
  static XThreadManager* Instance() { return gInstance; }
  static inline XThreadManager* gInstance = nullptr;

  bool InitStart() { return XUManager::InitStart(); }

  // Appends the event to the queue under the queue lock.
  void InsertThreadEvent(std::shared_ptr<XThreadEvent> threadEvent);

  // Builds an event and queues it on the live manager; any thread. With no manager the event is
  // dropped without a log line and nothing in it is released.
  static void AddThreadEvent(int32_t ret, std::string result, float rate, std::string target,
                             XOpRet::OpCallback csFunc, script::LuaFunctionPtr luaFunc, bool bDispose,
                             const std::shared_ptr<XThreadObj>& threadObj);
  static void AddThreadEvent(std::shared_ptr<XThreadEvent> threadEvent);

  // Stops every worker-owning system, in XThreadStopStep order. Main thread, holding no lock.
  void DestroyAllThreadManager();

  // Installs (or, with an empty function, removes) the stop of one step. Every step is empty
  // until its layer installs it. Main thread, at start-up.
  static void SetStopHook(XThreadStopStep step, std::function<void()> stop);

 protected:
  void Awake() override;
  // Runs the queued events (see XThreadEventQueue::RunAll): an error raised by a callback ends
  // this frame's run, and the engine logs it.
  void Update() override;
  void OnDestroy() override;
};
