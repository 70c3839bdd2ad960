#pragma once
// The task node kinds: a task runs through enter, execute and exit. Its first run only enters it;
// execution starts with the next run.

#include <array>
#include <cstdint>
#include <string>

#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeNode.h"

class XBehavTreeTask : public XBehavTreeNode {
 public:
  bool isNodeEnter = false;  // entered and not yet exited

  int32_t OnNodeRun(XBehavTreeMeta& btMeta) override;
  void OnNodePass(XBehavTreeMeta& btMeta) override;
  bool OnNodeEnter(XBehavTreeMeta& btMeta) override;
  void OnNodeExit(XBehavTreeMeta& btMeta, int32_t runStatus) override;
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;
};

class XBTTaskAttack : public XBehavTreeTask {};
class XBTTaskMove : public XBehavTreeTask {};

class XBTTaskFindAITarget : public XBehavTreeTask {
 public:
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;
};

class XBTTaskFindAtkTarget : public XBehavTreeTask {
 public:
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;
};

// A script function's integer result is the task's status (Error without a table or function).
class XBTTaskLuaRet : public XBehavTreeTask {
 public:
  std::string luaFuncName;
  void OnNodeSetTypeArgs() override { luaFuncName = GetNodeTypeArgString(0, std::nullopt); }
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;

 private:
  XBehavTreeLuaTable::FunSlot mFunSlot;
};

class XBTTaskLuaRetByArgs : public XBehavTreeTask {
 public:
  std::string luaFuncName;
  std::array<std::string, 5> funArgs;  // funArg1 to funArg5
  void OnNodeSetTypeArgs() override { ReadScriptArgs(*this); }
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;

 private:
  XBehavTreeLuaTable::FunSlot mFunSlot;
};

// A script function is called, its results ignored; the task succeeds.
class XBTTaskLuaVoid : public XBehavTreeTask {
 public:
  std::string luaFuncName;
  void OnNodeSetTypeArgs() override { luaFuncName = GetNodeTypeArgString(0, std::nullopt); }
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;

 private:
  XBehavTreeLuaTable::FunSlot mFunSlot;
};

class XBTTaskLuaVoidByArgs : public XBehavTreeTask {
 public:
  std::string luaFuncName;
  std::array<std::string, 5> funArgs;  // funArg1 to funArg5
  void OnNodeSetTypeArgs() override { ReadScriptArgs(*this); }
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;

 private:
  XBehavTreeLuaTable::FunSlot mFunSlot;
};

// Working until waitMs have passed on a clock of whole seconds of real time (a wait ends on a
// whole-second step: 1000 ms entered at 10.9 s end at 11.0 s).
class XBTTaskWait : public XBehavTreeTask {
 public:
  int32_t waitMs = 1000;
  int64_t waitBeginMs = 0;

  void OnNodeSetTypeArgs() override { waitMs = GetNodeTypeArgInt(0, 1000); }
  bool OnNodeEnter(XBehavTreeMeta& btMeta) override;
  int32_t OnNodeExecute(XBehavTreeMeta& btMeta) override;
  void OnNodeExit(XBehavTreeMeta& btMeta, int32_t runStatus) override;

  static int64_t ClockMs();
};
