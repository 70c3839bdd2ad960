/*
 * Answers the yes-or-no questions of the tree: combining nodes ask their operands recursively, and
 * the others ask the agent's meta or its Lua table.
 */
#include "ai/XBehavTreeCondition.h"

#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeMeta.h"

bool XBTCondAnd::OnNodeCondition(XBehavTreeMeta& btMeta) {
  for (XBehavTreeNode* operand : childConds) {
    // Operands after the first false are not asked, so their script functions are not called.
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
  // Starting from true makes the answer false without operands. With answers true then false, the
  // last decides and the result is true.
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
  // Without a Lua table the condition is false.
  return btMeta.btLua && btMeta.btLua->LuaSuccessMethod(luaFuncName, mFunSlot);
}

bool XBTIsLuaOkByArgs::OnNodeCondition(XBehavTreeMeta& btMeta) {
  return btMeta.btLua && btMeta.btLua->LuaSuccessByArgs(luaFuncName, mFunSlot, funArgs.data());
}
