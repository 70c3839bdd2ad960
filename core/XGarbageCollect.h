#pragma once
// XGarbageCollect: the scripts' collection requests, at once or one frame later with a
// completion callback f(bool). A Lua collection is the Lua manager's LuaGC; a full collection is
// that followed by the host's (engine::HostCollector: pools and caches trimmed). It lives on the
// launcher's "XMotor" child; a pending task ends with its component, its callback neither called
// nor released. Main thread only.

#include "core/script/ScriptState.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"

class XGarbageCollect : public engine::MonoBehaviour {
 public:
  static XGarbageCollect* Instance() { return gInstance; }
  static inline XGarbageCollect* gInstance = nullptr;

  bool InitStart() { return true; }
  // The Lua manager's collection, when there is a Lua manager.
  void CollectLuaGCRightNow();
  // The host's full collection; with bExtra, pending finalisation and a second collection.
  void CollectGC(bool bExtra);
  // One frame later: the Lua collection, then f(true).
  void CollectLuaGC(const script::LuaFunctionPtr& func);
  // One frame later: the Lua collection, the host collection, then f(true).
  void CollectGCAsync(const script::LuaFunctionPtr& func);
  // The flag is accepted and changes nothing.
  void EnableGC(bool bEnable) { (void)bEnable; }

  static void EnableGarbageCollect(bool bEnable) { (void)bEnable; }
  static void DoCollectLuaGC();
  static void DoCollectGC(bool bExtra);
  // Without a live component f(false) at once (and f released); otherwise the task above.
  static void StartCollectLuaGC(const script::LuaFunctionPtr& func);
  static void StartCollectGC(const script::LuaFunctionPtr& func);
  // Adds or destroys the component on "XMotor", exactly like XFrameRate::SetupFrameRate.
  static void SetGarbageCollect(bool b);

 protected:
  void Awake() override { gInstance = this; }
  void OnDestroy() override {
    if (gInstance == this) gInstance = nullptr;
  }

 private:
  engine::Task CoCollectLuaGC(script::LuaFunctionPtr func);
  engine::Task CoCollectGC(script::LuaFunctionPtr func);
};
