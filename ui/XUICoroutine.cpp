/*
 * StartCo fetches the list once from the script table and hands it to Routine, which works through
 * it across pauses, asking the table for each circle's step count and calling its functions by
 * name. These calls go through FindFun, which keeps btLuaFuns as a cache for the current
 * btLuaTable, so the two must be replaced together. A missing function counts as 0 steps or a
 * skipped call, while an error raised by the lookup itself is thrown. Routines running side by
 * side share the time fields, so each changes the other's pauses.
 */
#include "ui/XUICoroutine.h"

#include <cmath>
#include <cstdio>

#include "core/script/ScriptCall.h"
#include "foundation/XLog.h"

namespace {

// Names the table by its address without calling a __tostring of its own, so writing a warning
// runs no script code.
std::string TableName(const script::LuaTable& table) {
  lua_State* L = table.StateL();
  script::StackGuard guard(L);
  table.Push(L);
  char text[64];
  std::snprintf(text, sizeof(text), "table: %p", lua_topointer(L, -1));
  return text;
}

// table[key] with metamethods, run under a protected call.
int GetField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

// A null or dead list counts as empty, which takes a routine straight to its end function.
int Length(const script::LuaTablePtr& list) {
  if (!list || !list->IsAlive()) return 0;
  lua_State* L = list->StateL();
  script::StackGuard guard(L);
  list->Push(L);
  return static_cast<int>(lua_objlen(L, -1));
}

// The i-th value (from 0) as the nearest whole number, halves to even.
int ValueAt(const script::LuaTablePtr& list, int i) {
  if (!list || !list->IsAlive()) return 0;
  lua_State* L = list->StateL();
  script::StackGuard guard(L);
  list->Push(L);
  lua_rawgeti(L, -1, i + 1);
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4; a value that cannot be read as a
  // number gives 0.
  return static_cast<int>(std::nearbyint(lua_tonumber(L, -1)));
}

}  // namespace

void XUICoroutine::InitBtLuaClass(script::LuaTablePtr table) {
  // The cached functions were looked up in the old table; if kept, they would be called with the
  // new table as their argument.
  for (auto& [name, fn] : btLuaFuns)
    if (fn) fn->Release();
  btLuaFuns.clear();
  if (btLuaTable) btLuaTable->Release();
  btLuaTable = std::move(table);
}

void XUICoroutine::SetTimeParam(float param1, float param2, float param3, float param4) {
  time_add = param1;
  time_remain = param2;
  time_subtract = param3;
  time_wait = param4;
}

void XUICoroutine::SetStepParam(int param1, int param2) {
  step_add = param1;
  step_subtract = param2;
}

void XUICoroutine::SetDeltaParam(float param1, float param2) {
  Delta_add = param1;
  Delta_subtract = param2;
}

const script::LuaFunction* XUICoroutine::FindFun(const std::string& funName) {
  if (!btLuaTable || !btLuaTable->IsAlive()) return nullptr;
  auto it = btLuaFuns.find(funName);
  if (it != btLuaFuns.end()) return it->second.get();
  lua_State* L = btLuaTable->StateL();
  script::StackGuard guard(L);
  lua_checkstack(L, 4);
  // The lookup may run an __index metamethod that raises an error, so it goes through GetField
  // under lua_pcall instead of unwinding through this function.
  lua_pushcfunction(L, &GetField);
  btLuaTable->Push(L);
  lua_pushlstring(L, funName.data(), funName.size());
  if (lua_pcall(L, 2, 1, 0) != 0) {
    size_t n = 0;
    const char* msg = lua_tolstring(L, -1, &n);
    // The text is copied into the exception before the guard restores the stack, because msg
    // points into memory owned by Lua.
    throw script::ScriptError(msg ? std::string(msg, n) : std::string("script error"));
  }
  // A miss is not cached: each later call warns again, but a function added to the table
  // afterwards is found.
  if (!lua_isfunction(L, -1)) {
    XLog::LogWarning("unknown fun | ", TableName(*btLuaTable), ":", funName);
    return nullptr;
  }
  script::LuaFunctionPtr fn = script::State::Main()->ToFunction(L, -1);
  return btLuaFuns.emplace(funName, std::move(fn)).first->second.get();
}

int XUICoroutine::LuaGetStepCountByArgs(const std::string& funName, int funArg) {
  const script::LuaFunction* fn = FindFun(funName);
  if (!fn) return 0;
  script::LuaTablePtr table = btLuaTable;  // the call may replace the component's table
  script::Call call(fn);
  call.Arg(table).Arg(funArg);
  call.Run();
  return call.ResultCount() > 0 ? call.Result<int>() : 0;
}

script::LuaTablePtr XUICoroutine::LuaGetStepList(const std::string& funName) {
  const script::LuaFunction* fn = FindFun(funName);
  if (!fn) return nullptr;
  script::LuaTablePtr table = btLuaTable;
  script::Call call(fn);
  call.Arg(table);
  call.Run();
  // The results lie on top of the stack, so minus their count is the first one: index -3 for three
  // results.
  if (call.ResultCount() < 1 || !lua_istable(call.L(), -call.ResultCount())) return nullptr;
  return call.Result<script::LuaTablePtr>();
}

void XUICoroutine::CallLuaStepFun(const std::string& funName, int funArg) {
  const script::LuaFunction* fn = FindFun(funName);
  if (!fn) return;
  script::LuaTablePtr table = btLuaTable;
  script::Call call(fn);
  call.Arg(table).Arg(funArg);
  call.Run();
}

void XUICoroutine::StartCo(const std::string& luaFuncName, const std::string& luaFuncReturnName,
                           const std::string& luaStepEndFuncName, const std::string& luaEndFuncName,
                           const std::string& luaGetListFunName) {
  script::LuaTablePtr list;
  if (!btLuaTable || !btLuaTable->IsAlive()) {
    XLog::LogWarning("XUICoroutine | StartCo | no table to ask for the step list: ", luaGetListFunName);
  } else if (FindFun(luaGetListFunName)) {
    list = LuaGetStepList(luaGetListFunName);
    // FindFun has already warned of a missing function, so this warning is left for one that ran.
    if (!list) XLog::LogWarning("XUICoroutine | StartCo | ", luaGetListFunName, " answered no table");
  }
  StartCoroutine(Routine(luaFuncName, luaFuncReturnName, luaStepEndFuncName, luaEndFuncName, std::move(list)));
}

void XUICoroutine::StopCoroutine() { StopAllCoroutines(); }

// The list is a local of the task: stopping the task or destroying the component lets it go.
engine::Task XUICoroutine::Routine(std::string luaFuncName, std::string luaFuncReturnName,
                                   std::string luaStepEndFuncName, std::string luaEndFuncName,
                                   script::LuaTablePtr list) {
  // The count is taken once, so values appended to the list during the run are not visited.
  const int circles = Length(list);
  for (int i = 0; i < circles; ++i) {
    // With n = 10, step_add = 3 and step_subtract = 4, the last circle pauses by time_add after
    // steps 1 to 3, by time_remain after 4 to 6 and by time_subtract after 7 to 9. An earlier
    // circle uses time_remain for all of 4 to 9. Both make n - 1 calls, and the step-end function
    // gets 9.
    const int n = LuaGetStepCountByArgs(luaFuncReturnName, ValueAt(list, i));
    int step = 0, j = 0;
    for (; j < step_add; ++j) {
      CallLuaStepFun(luaFuncName, ++step);
      co_await engine::WaitSeconds{time_add};
      // Not reset between circles: from 0.5 with Delta_add 0.1 and three such steps, the next
      // circle begins at 0.2.
      time_add -= Delta_add;
    }
    if (i == circles - 1) {
      for (; j < n - step_subtract; ++j) {
        CallLuaStepFun(luaFuncName, ++step);
        co_await engine::WaitSeconds{time_remain};
      }
      for (j = n - step_subtract; j < n - 1; ++j) {
        CallLuaStepFun(luaFuncName, ++step);
        co_await engine::WaitSeconds{time_subtract};
        time_subtract += Delta_subtract;
      }
    } else {
      for (; j < n - 1; ++j) {
        CallLuaStepFun(luaFuncName, ++step);
        co_await engine::WaitSeconds{time_remain};
      }
    }
    CallLuaStepFun(luaStepEndFuncName, step);
    co_await engine::WaitSeconds{time_wait};
  }
  CallLuaStepFun(luaEndFuncName, 0);
  list.reset();
}

void XUICoroutine::OnDestroy() {
  // Routines stop first, so none can resume once the functions and the table are released.
  StopAllCoroutines();
  for (auto& [name, fn] : btLuaFuns)
    if (fn) fn->Release();
  btLuaFuns.clear();
  if (btLuaTable) btLuaTable->Release();
  btLuaTable.reset();
}
