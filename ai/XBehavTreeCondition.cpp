#include "ai/XBehavTreeCondition.h"

#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeMeta.h"

bool XBTCondAnd::OnNodeCondition(XBehavTreeMeta& btMeta) {
  for (XBehavTreeNode* operand : childConds) {
    if (!operand->OnNodeCondition(btMeta)) return false;
  }
  return true;
}

bool XBTCondOr::OnNodeCondition(XBehavTreeMeta& btMeta) {
  for (XBehavTreeNode* operand : childConds) {
    if (operand->OnNodeCondition(btMeta)) return true;
  }
  return false;
}

bool XBTCondNot::OnNodeCondition(XBehavTreeMeta& btMeta) {
  bool last = true;
  for (XBehavTreeNode* operand : childConds) last = operand->OnNodeCondition(btMeta);
  return !last;
}

bool XBTHasAITarget::OnNodeCondition(XBehavTreeMeta& btMeta) { return btMeta.HasAITarget(); }
bool XBTHasAtkTarget::OnNodeCondition(XBehavTreeMeta& btMeta) { return btMeta.HasAtkTarget(); }
bool XBTIsAtkInRange::OnNodeCondition(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  return false;
}

bool XBTIsLuaOk::OnNodeCondition(XBehavTreeMeta& btMeta) {
  std::shared_ptr<XBehavTreeLuaTable> lua = btMeta.btLua;  // held for the call
  return lua && lua->LuaSuccessMethod(luaFuncName);
}

void XBTIsLuaOkByArgs::OnNodeSetTypeArgs() {
  luaFuncName = GetNodeTypeArgString(0, std::nullopt);
  funArg1 = GetNodeTypeArgString(1, std::nullopt);
  funArg2 = GetNodeTypeArgString(2, std::nullopt);
  funArg3 = GetNodeTypeArgString(3, std::nullopt);
  funArg4 = GetNodeTypeArgString(4, std::nullopt);
  funArg5 = GetNodeTypeArgString(5, std::nullopt);
}

bool XBTIsLuaOkByArgs::OnNodeCondition(XBehavTreeMeta& btMeta) {
  std::shared_ptr<XBehavTreeLuaTable> lua = btMeta.btLua;
  return lua && lua->LuaSuccessByArgs(luaFuncName, funArg1, funArg2, funArg3, funArg4, funArg5);
}
