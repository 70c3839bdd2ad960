#pragma once
// The condition node kinds: only OnNodeCondition is theirs. The combining conditions take their
// operands from their own condition list; the script-bound ones ask the agent's Lua table.

#include <array>
#include <string>

#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeNode.h"

class XBehavTreeCondition : public XBehavTreeNode {};

// Every operand true (stopping at the first false); true without operands.
class XBTCondAnd : public XBehavTreeCondition {
 public:
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;
};

// True at the first operand that is; false without operands.
class XBTCondOr : public XBehavTreeCondition {
 public:
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;
};

// Asks every operand and negates the last answer; false without operands.
class XBTCondNot : public XBehavTreeCondition {
 public:
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;
};

class XBTHasAITarget : public XBehavTreeCondition {
 public:
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;
};

class XBTHasAtkTarget : public XBehavTreeCondition {
 public:
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;
};

class XBTIsAtkInRange : public XBehavTreeCondition {
 public:
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;
};

// The Lua table's function of that name (argument 0), called as a method.
class XBTIsLuaOk : public XBehavTreeCondition {
 public:
  std::string luaFuncName;
  void OnNodeSetTypeArgs() override { luaFuncName = GetNodeTypeArgString(0, std::nullopt); }
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;

 private:
  XBehavTreeLuaTable::FunSlot mFunSlot;
};

// The same with five string arguments (type arguments 1 to 5).
class XBTIsLuaOkByArgs : public XBehavTreeCondition {
 public:
  std::string luaFuncName;
  std::array<std::string, 5> funArgs;  // funArg1 to funArg5
  void OnNodeSetTypeArgs() override { ReadScriptArgs(*this); }
  bool OnNodeCondition(XBehavTreeMeta& btMeta) override;

 private:
  XBehavTreeLuaTable::FunSlot mFunSlot;
};
