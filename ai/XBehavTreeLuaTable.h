#pragma once
// The adapter between script-bound nodes and one agent's Lua table. A function is looked up by
// name in the table (metamethods included, in a protected call) and kept once found, as a
// counted reference; a missing one is looked up again, with a warning, every time. Functions
// are called as methods: the table first, then the node's string arguments.
//
// Results are read by the binding runtime's readers: a boolean for conditions (only a boolean),
// an integer status for result tasks (a number or numeric text, truncated toward zero, clamped to
// int32). A script error, or a result of the wrong kind, leaves the stack as it was and is raised
// to the caller as script::ScriptError or script::TypeError. Main thread only.
//
// A node may keep a FunSlot: the function it found last and the binding it came from, so a node
// that runs every step does not look its name up each time. A slot is good while the adapter
// keeps the same table (every new table, and Destroy, start a new binding).

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/script/ScriptState.h"

class XBehavTreeLuaTable {
 public:
  struct FunSlot {
    uint64_t binding = 0;
    const script::LuaFunction* fn = nullptr;
  };

  XBehavTreeLuaTable() = default;
  XBehavTreeLuaTable(const XBehavTreeLuaTable&) = delete;
  XBehavTreeLuaTable& operator=(const XBehavTreeLuaTable&) = delete;
  ~XBehavTreeLuaTable() { Destroy(); }

  script::LuaTablePtr btLuaTable;
  std::unordered_map<std::string, script::LuaFunctionPtr> btLuaFuns;

  void InitBtLuaClass(script::LuaTablePtr luaTab);
  // The held function of that name, or null (no table: no warning; not in the table: a warning).
  const script::LuaFunction* FindBtLuaFun(const std::string& funName);
  const script::LuaFunction* FindBtLuaFun(const std::string& funName, FunSlot& slot) {
    if (slot.binding == mBinding && mBinding != 0 && btLuaTable->IsAlive()) return slot.fn;
    const script::LuaFunction* fn = FindBtLuaFun(funName);
    if (fn) slot = {mBinding, fn};
    return fn;
  }

  bool LuaSuccessMethod(const std::string& funName);
  bool LuaSuccessByArgs(const std::string& funName, const std::string& funArg1, const std::string& funArg2,
                        const std::string& funArg3, const std::string& funArg4, const std::string& funArg5);
  int32_t LuaResultMethod(const std::string& funName);
  int32_t LuaResultByArgs(const std::string& funName, const std::string& funArg1, const std::string& funArg2,
                          const std::string& funArg3, const std::string& funArg4, const std::string& funArg5);
  void LuaExecMethod(const std::string& funName);
  void LuaExecByArgs(const std::string& funName, const std::string& funArg1, const std::string& funArg2,
                     const std::string& funArg3, const std::string& funArg4, const std::string& funArg5);

  // The same through a node's slot.
  bool LuaSuccessMethod(const std::string& funName, FunSlot& slot);
  bool LuaSuccessByArgs(const std::string& funName, FunSlot& slot, const std::string* funArgs);
  int32_t LuaResultMethod(const std::string& funName, FunSlot& slot);
  int32_t LuaResultByArgs(const std::string& funName, FunSlot& slot, const std::string* funArgs);
  void LuaExecMethod(const std::string& funName, FunSlot& slot);
  void LuaExecByArgs(const std::string& funName, FunSlot& slot, const std::string* funArgs);

  // Releases every held function and the table.
  void Destroy();
  void WatchesDestroy() {}
  void WatchLuaExecuteTime(const std::string& tag, int32_t limitMs) {
    (void)tag;
    (void)limitMs;
  }

 private:
  std::string TableName() const;
  // Calls fn(table, args[0..argCount)) and reads its first result with R's reader (none: R void).
  template <class R>
  R CallMethod(const script::LuaFunction* fn, const std::string* args, int argCount);

  uint64_t mBinding = 0;
};
