/*
 * Runs the leaf steps of a behaviour tree as a small state machine held in nodeStatus and
 * isNodeEnter. OnNodeRun drives it: it enters the task, executes it on later runs and exits it
 * once the result is no longer Working, while OnNodePass cuts it short. Of these run steps the
 * kinds other than the wait replace only OnNodeExecute.
 */
#include "ai/XBehavTreeTask.h"

#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeMeta.h"
#include "engine/Time.h"

using S = XBTRunStatus;

int32_t XBehavTreeTask::OnNodeRun(XBehavTreeMeta& btMeta) {
  if (nodeStatus == S::Working) {
    const int32_t result = OnNodeExecute(btMeta);
    if (result != S::Working) {
      if (isNodeEnter) OnNodeExit(btMeta, result);
      // Back to 0, so the next run enters the task afresh.
      nodeStatus = 0;
    }
    return result;
  }
  if (nodeStatus == 0) {
    if (OnNodeEnter(btMeta)) {
      nodeStatus = S::Working;
      return S::Working;
    }
    // Kept as Failure so that later runs do not try the enter again; OnNodePass sets it back to 0.
    nodeStatus = S::Failure;
    return S::Failure;
  }
  return S::Failure;  // its enter failed: it fails until it is passed over
}

void XBehavTreeTask::OnNodePass(XBehavTreeMeta& btMeta) {
  if (isNodeEnter) OnNodeExit(btMeta, S::Failure);
  nodeStatus = 0;
}

bool XBehavTreeTask::OnNodeEnter(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  isNodeEnter = true;
  return true;
}

void XBehavTreeTask::OnNodeExit(XBehavTreeMeta& btMeta, int32_t runStatus) {
  (void)btMeta;
  (void)runStatus;
  isNodeEnter = false;
}

int32_t XBehavTreeTask::OnNodeExecute(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  return S::Failure;
}

int32_t XBTTaskFindAITarget::OnNodeExecute(XBehavTreeMeta& btMeta) {
  btMeta.btAITarget = nullptr;
  return S::Failure;
}

int32_t XBTTaskFindAtkTarget::OnNodeExecute(XBehavTreeMeta& btMeta) {
  btMeta.btAtkTarget = nullptr;
  return S::Failure;
}

int32_t XBTTaskLuaRet::OnNodeExecute(XBehavTreeMeta& btMeta) {
  return btMeta.btLua ? btMeta.btLua->LuaResultMethod(luaFuncName, mFunSlot) : S::Error;
}

int32_t XBTTaskLuaRetByArgs::OnNodeExecute(XBehavTreeMeta& btMeta) {
  return btMeta.btLua ? btMeta.btLua->LuaResultByArgs(luaFuncName, mFunSlot, funArgs.data()) : S::Error;
}

int32_t XBTTaskLuaVoid::OnNodeExecute(XBehavTreeMeta& btMeta) {
  if (btMeta.btLua) btMeta.btLua->LuaExecMethod(luaFuncName, mFunSlot);
  return S::Success;
}

int32_t XBTTaskLuaVoidByArgs::OnNodeExecute(XBehavTreeMeta& btMeta) {
  if (btMeta.btLua) btMeta.btLua->LuaExecByArgs(luaFuncName, mFunSlot, funArgs.data());
  return S::Success;
}

// The cast drops the fraction before the multiplication. A 1500 ms wait entered at 10.2 s begins
// at 10000, still works at 11.9 s (1000 passed) and succeeds at 12.0 s (2000 passed).
int64_t XBTTaskWait::ClockMs() { return static_cast<int64_t>(engine::Time::realtimeSinceStartup()) * 1000; }

bool XBTTaskWait::OnNodeEnter(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  // The base enter is not called, so the flag is set here; without it OnNodeRun and OnNodePass
  // would skip the exit.
  isNodeEnter = true;
  waitBeginMs = ClockMs();
  return true;
}

int32_t XBTTaskWait::OnNodeExecute(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  return ClockMs() - waitBeginMs < waitMs ? S::Working : S::Success;
}

void XBTTaskWait::OnNodeExit(XBehavTreeMeta& btMeta, int32_t runStatus) {
  (void)btMeta;
  (void)runStatus;
  isNodeEnter = false;
}
