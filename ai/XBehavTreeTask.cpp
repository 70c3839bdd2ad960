#include "ai/XBehavTreeTask.h"

#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeMeta.h"
#include "engine/Time.h"

using S = XBTRunStatus;

namespace {
template <class Node>
void ReadScriptArgs(Node& node) {
  node.luaFuncName = node.GetNodeTypeArgString(0, std::nullopt);
  node.funArg1 = node.GetNodeTypeArgString(1, std::nullopt);
  node.funArg2 = node.GetNodeTypeArgString(2, std::nullopt);
  node.funArg3 = node.GetNodeTypeArgString(3, std::nullopt);
  node.funArg4 = node.GetNodeTypeArgString(4, std::nullopt);
  node.funArg5 = node.GetNodeTypeArgString(5, std::nullopt);
}
}  // namespace

int32_t XBehavTreeTask::OnNodeRun(XBehavTreeMeta& btMeta) {
  if (nodeStatus == S::Working) {
    const int32_t result = OnNodeExecute(btMeta);
    if (result != S::Working) {
      if (isNodeEnter) OnNodeExit(btMeta, result);
      nodeStatus = 0;
    }
    return result;
  }
  if (nodeStatus == 0) {
    if (OnNodeEnter(btMeta)) {
      nodeStatus = S::Working;
      return S::Working;
    }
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
  // The adapter is held for the call: the script may drop it from the meta meanwhile.
  std::shared_ptr<XBehavTreeLuaTable> lua = btMeta.btLua;
  return lua ? lua->LuaResultMethod(luaFuncName) : S::Error;
}

void XBTTaskLuaRetByArgs::OnNodeSetTypeArgs() { ReadScriptArgs(*this); }
int32_t XBTTaskLuaRetByArgs::OnNodeExecute(XBehavTreeMeta& btMeta) {
  std::shared_ptr<XBehavTreeLuaTable> lua = btMeta.btLua;
  return lua ? lua->LuaResultByArgs(luaFuncName, funArg1, funArg2, funArg3, funArg4, funArg5) : S::Error;
}

int32_t XBTTaskLuaVoid::OnNodeExecute(XBehavTreeMeta& btMeta) {
  if (std::shared_ptr<XBehavTreeLuaTable> lua = btMeta.btLua) lua->LuaExecMethod(luaFuncName);
  return S::Success;
}

void XBTTaskLuaVoidByArgs::OnNodeSetTypeArgs() { ReadScriptArgs(*this); }
int32_t XBTTaskLuaVoidByArgs::OnNodeExecute(XBehavTreeMeta& btMeta) {
  if (std::shared_ptr<XBehavTreeLuaTable> lua = btMeta.btLua)
    lua->LuaExecByArgs(luaFuncName, funArg1, funArg2, funArg3, funArg4, funArg5);
  return S::Success;
}

int64_t XBTTaskWait::ClockMs() { return static_cast<int64_t>(engine::Time::realtimeSinceStartup()) * 1000; }

bool XBTTaskWait::OnNodeEnter(XBehavTreeMeta& btMeta) {
  (void)btMeta;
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
