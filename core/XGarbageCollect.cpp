/*
 * Runs collections either at once or from a coroutine that resumes a frame later. The coroutines
 * run the Lua pass first and report to the callback last. The static entry points forward to the
 * live component; where there is none, the plain requests are dropped while the callback ones
 * answer false.
 */
#include "core/XGarbageCollect.h"

#include "core/XLuaManager.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/HostCollect.h"

void XGarbageCollect::CollectLuaGCRightNow() {
  // The runtime drops stale callback entries, then a full Lua collection.
  if (XLuaManager* lua = XLuaManager::Instance()) lua->LuaGC();
}

void XGarbageCollect::CollectGC(bool bExtra) {
  engine::HostCollector::Collect();
  if (bExtra) {
    engine::HostCollector::WaitForPendingFinalizers();
    engine::HostCollector::Collect();
  }
}

void XGarbageCollect::CollectLuaGC(const script::LuaFunctionPtr& func) { StartCoroutine(CoCollectLuaGC(func)); }

void XGarbageCollect::CollectGCAsync(const script::LuaFunctionPtr& func) { StartCoroutine(CoCollectGC(func)); }

// func is taken by value so the coroutine frame holds its own pointer across the wait; a reference
// could dangle once the caller returns.
engine::Task XGarbageCollect::CoCollectLuaGC(script::LuaFunctionPtr func) {
  co_await engine::NextFrame{};
  CollectLuaGCRightNow();
  XLuaCallUtil::CallFunction(true, func, true);
}

engine::Task XGarbageCollect::CoCollectGC(script::LuaFunctionPtr func) {
  co_await engine::NextFrame{};
  CollectLuaGCRightNow();
  engine::HostCollector::Collect();
  XLuaCallUtil::CallFunction(true, func, true);
}

void XGarbageCollect::DoCollectLuaGC() {
  if (gInstance) gInstance->CollectLuaGCRightNow();
}

void XGarbageCollect::DoCollectGC(bool bExtra) {
  if (gInstance) gInstance->CollectGC(bExtra);
}

void XGarbageCollect::StartCollectLuaGC(const script::LuaFunctionPtr& func) {
  if (!gInstance) {
    // The callback gets its answer within this call, whereas the path below makes it wait for the
    // next frame.
    XLuaCallUtil::CallFunction(true, func, false);
    return;
  }
  gInstance->CollectLuaGC(func);
}

void XGarbageCollect::StartCollectGC(const script::LuaFunctionPtr& func) {
  if (!gInstance) {
    XLuaCallUtil::CallFunction(true, func, false);
    return;
  }
  gInstance->CollectGCAsync(func);
}
