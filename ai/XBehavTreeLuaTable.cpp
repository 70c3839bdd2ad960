/*
 * Calls functions of an agent's Lua table on behalf of behaviour-tree nodes. A call finds its
 * function through the node's slot, then the kept functions, then the table itself, and CallMethod
 * runs it and converts the result. The binding number ties these together: a slot holds a bare
 * pointer to a function owned by btLuaFuns, and a change of number makes the slot stale when that
 * map is emptied. InitBtLuaClass has to supply a table first; until then lookups give null and the
 * calls return their fallback values.
 */
#include "ai/XBehavTreeLuaTable.h"

#include <cstdio>

#include "ai/XBehavTreeConst.h"
#include "core/script/ScriptStack.h"
#include "foundation/XLog.h"

namespace {

// table[key] with metamethods, run under a protected call.
int GetField(lua_State* L) {
  // Runs as a C function of its own, with the table at index 1 and the key on top. An __index
  // metamethod may raise an error, which the surrounding lua_pcall catches instead of letting it
  // unwind through C++ frames.
  lua_gettable(L, 1);
  return 1;
}

// Shared by all adapters, so a slot filled through one adapter does not match another. Numbers
// start at 1, because 0 marks an empty slot or an adapter without a table.
uint64_t gNextBinding = 0;  // main thread only

}  // namespace

void XBehavTreeLuaTable::InitBtLuaClass(script::LuaTablePtr luaTab) {
  btLuaTable = std::move(luaTab);
  btLuaFuns.clear();
  mBinding = btLuaTable ? ++gNextBinding : 0;
}

// Needs a table to be set. The address comes from lua_topointer, so no __tostring metamethod runs
// while a warning is being written.
std::string XBehavTreeLuaTable::TableName() const {
  lua_State* L = btLuaTable->StateL();
  script::StackGuard guard(L);
  btLuaTable->Push(L);
  char text[64];
  std::snprintf(text, sizeof(text), "table: %p", lua_topointer(L, -1));
  return text;
}

const script::LuaFunction* XBehavTreeLuaTable::FindBtLuaFun(const std::string& funName) {
  if (!btLuaTable || !btLuaTable->IsAlive()) return nullptr;
  auto it = btLuaFuns.find(funName);
  if (it != btLuaFuns.end()) return it->second.get();

  lua_State* L = btLuaTable->StateL();
  script::StackGuard guard(L);
  lua_checkstack(L, 4);
  lua_pushcfunction(L, &GetField);
  btLuaTable->Push(L);
  lua_pushlstring(L, funName.data(), funName.size());
  if (lua_pcall(L, 2, 1, 0) != 0) {
    size_t n = 0;
    const char* msg = lua_tolstring(L, -1, &n);
    // The message is copied into a string before the stack unwinds, since Lua owns the characters.
    // An error value that is neither a string nor a number has no text and gets the fallback.
    throw script::ScriptError(msg ? std::string(msg, n) : std::string("script error"));
  }
  // Only real functions pass: a table made callable through __call is refused. The miss is not
  // stored, so a function the script defines later is found on the next lookup.
  if (!lua_isfunction(L, -1)) {
    XLog::LogWarning("unknown fun | ", TableName(), ":", funName);
    return nullptr;
  }
  script::LuaFunctionPtr fn = script::State::Main()->ToFunction(L, -1);
  // The pointer stays good while the map grows, because a rehash does not move the function
  // object; it ends when the map is cleared.
  return btLuaFuns.emplace(funName, std::move(fn)).first->second.get();
}

// The call takes what it needs from the adapter before the script runs and touches nothing of it
// afterwards: the script may drop the adapter (DestroyBTLuaTable, a new table, a new meta) while
// its function runs, and the adapter may be gone by the time the call returns.
template <class R>
R XBehavTreeLuaTable::CallMethod(const script::LuaFunction* fn, const std::string* args, int argCount) {
  lua_State* L = btLuaTable->StateL();
  const int top = lua_gettop(L);
  lua_checkstack(L, 4 + argCount);
  // The traceback handler goes in first, below the function. With top at 5 the handler sits at 6,
  // the function at 7, the table at 8 and the arguments from 9; the call replaces everything from
  // 7 on with its results, so the first result is at top + 2, again 7.
  lua_rawgeti(L, LUA_REGISTRYINDEX, script::State::Main()->TracebackRef());
  lua_rawgeti(L, LUA_REGISTRYINDEX, fn->RefNumber());
  lua_rawgeti(L, LUA_REGISTRYINDEX, btLuaTable->RefNumber());
  for (int i = 0; i < argCount; ++i) lua_pushlstring(L, args[i].data(), args[i].size());
  if (lua_pcall(L, 1 + argCount, LUA_MULTRET, top + 1) != 0) {
    size_t n = 0;
    const char* msg = lua_tolstring(L, -1, &n);
    std::string text = msg ? std::string(msg, n) : std::string("script error");
    // The text was copied above because cutting the stack back lets Lua collect the message.
    lua_settop(L, top);
    throw script::ScriptError(text);
  }
  if constexpr (std::is_void_v<R>) {
    lua_settop(L, top);
  } else {
    try {
      R result = script::Traits<R>::Check(L, top + 2);
      lua_settop(L, top);
      return result;
    } catch (const std::exception&) {
      // A failed conversion must drop the handler and the results too, or each failure would leave
      // the shared stack higher.
      lua_settop(L, top);
      throw;
    }
  }
}

namespace {
// Gathers five separate arguments into one contiguous array, the form CallMethod indexes through a
// pointer.
struct Args5 {
  std::string values[5];
};
}  // namespace

// The fallback for a function that is not found depends on the kind of call: false here, Error for
// the result calls, and nothing at all for the exec calls.
bool XBehavTreeLuaTable::LuaSuccessMethod(const std::string& funName, FunSlot& slot) {
  const script::LuaFunction* fn = FindBtLuaFun(funName, slot);
  return fn ? CallMethod<bool>(fn, nullptr, 0) : false;
}
// The array must hold at least five strings, since five are pushed whatever their content. The
// other ByArgs calls that take a slot have the same rule.
bool XBehavTreeLuaTable::LuaSuccessByArgs(const std::string& funName, FunSlot& slot,
                                          const std::string* funArgs) {
  const script::LuaFunction* fn = FindBtLuaFun(funName, slot);
  return fn ? CallMethod<bool>(fn, funArgs, 5) : false;
}
int32_t XBehavTreeLuaTable::LuaResultMethod(const std::string& funName, FunSlot& slot) {
  const script::LuaFunction* fn = FindBtLuaFun(funName, slot);
  return fn ? CallMethod<int32_t>(fn, nullptr, 0) : XBTRunStatus::Error;
}
int32_t XBehavTreeLuaTable::LuaResultByArgs(const std::string& funName, FunSlot& slot,
                                            const std::string* funArgs) {
  const script::LuaFunction* fn = FindBtLuaFun(funName, slot);
  return fn ? CallMethod<int32_t>(fn, funArgs, 5) : XBTRunStatus::Error;
}
void XBehavTreeLuaTable::LuaExecMethod(const std::string& funName, FunSlot& slot) {
  if (const script::LuaFunction* fn = FindBtLuaFun(funName, slot)) CallMethod<void>(fn, nullptr, 0);
}
void XBehavTreeLuaTable::LuaExecByArgs(const std::string& funName, FunSlot& slot,
                                       const std::string* funArgs) {
  if (const script::LuaFunction* fn = FindBtLuaFun(funName, slot)) CallMethod<void>(fn, funArgs, 5);
}

bool XBehavTreeLuaTable::LuaSuccessMethod(const std::string& funName) {
  // A fresh slot has binding 0 and cannot match, so this form goes through the lookup by name on
  // each call.
  FunSlot slot;
  return LuaSuccessMethod(funName, slot);
}
bool XBehavTreeLuaTable::LuaSuccessByArgs(const std::string& funName, const std::string& funArg1,
                                          const std::string& funArg2, const std::string& funArg3,
                                          const std::string& funArg4, const std::string& funArg5) {
  FunSlot slot;
  const Args5 args{{funArg1, funArg2, funArg3, funArg4, funArg5}};
  return LuaSuccessByArgs(funName, slot, args.values);
}
int32_t XBehavTreeLuaTable::LuaResultMethod(const std::string& funName) {
  FunSlot slot;
  return LuaResultMethod(funName, slot);
}
int32_t XBehavTreeLuaTable::LuaResultByArgs(const std::string& funName, const std::string& funArg1,
                                            const std::string& funArg2, const std::string& funArg3,
                                            const std::string& funArg4, const std::string& funArg5) {
  FunSlot slot;
  const Args5 args{{funArg1, funArg2, funArg3, funArg4, funArg5}};
  return LuaResultByArgs(funName, slot, args.values);
}
void XBehavTreeLuaTable::LuaExecMethod(const std::string& funName) {
  FunSlot slot;
  LuaExecMethod(funName, slot);
}
void XBehavTreeLuaTable::LuaExecByArgs(const std::string& funName, const std::string& funArg1,
                                       const std::string& funArg2, const std::string& funArg3,
                                       const std::string& funArg4, const std::string& funArg5) {
  FunSlot slot;
  const Args5 args{{funArg1, funArg2, funArg3, funArg4, funArg5}};
  LuaExecByArgs(funName, slot, args.values);
}

void XBehavTreeLuaTable::Destroy() {
  // Cleared first, so that slots are stale before the functions they point to are released. A
  // second call finds nothing left to release, which lets the destructor follow an explicit
  // Destroy.
  mBinding = 0;
  for (auto& [name, fn] : btLuaFuns) {
    if (fn) fn->Release();
  }
  btLuaFuns.clear();
  if (btLuaTable) btLuaTable->Release();
  btLuaTable.reset();
}
