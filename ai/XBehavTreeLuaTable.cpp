#include "ai/XBehavTreeLuaTable.h"

#include <cstdio>

#include "ai/XBehavTreeConst.h"
#include "core/script/ScriptCall.h"
#include "foundation/XLog.h"

namespace {

// table[key] with metamethods, run under a protected call.
int GetField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

}  // namespace

void XBehavTreeLuaTable::InitBtLuaClass(script::LuaTablePtr luaTab) {
  btLuaTable = std::move(luaTab);
  btLuaFuns.clear();
}

std::string XBehavTreeLuaTable::TableName() const {
  lua_State* L = btLuaTable->StateL();
  script::StackGuard guard(L);
  btLuaTable->Push(L);
  char text[64];
  std::snprintf(text, sizeof(text), "table: %p", lua_topointer(L, -1));
  return text;
}

const script::LuaFunctionPtr* XBehavTreeLuaTable::FindBtLuaFun(const std::string& funName) {
  if (!btLuaTable || !btLuaTable->IsAlive()) return nullptr;
  auto it = btLuaFuns.find(funName);
  if (it != btLuaFuns.end()) return &it->second;

  lua_State* L = btLuaTable->StateL();
  script::StackGuard guard(L);
  lua_checkstack(L, 4);
  lua_pushcfunction(L, &GetField);
  btLuaTable->Push(L);
  lua_pushlstring(L, funName.data(), funName.size());
  if (lua_pcall(L, 2, 1, 0) != 0) {
    size_t n = 0;
    const char* msg = lua_tolstring(L, -1, &n);
    throw script::ScriptError(msg ? std::string(msg, n) : std::string("script error"));
  }
  if (!lua_isfunction(L, -1)) {
    XLog::LogWarning("unknown fun | ", TableName(), ":", funName);
    return nullptr;
  }
  script::LuaFunctionPtr fn = script::State::Main()->ToFunction(L, -1);
  return &btLuaFuns.emplace(funName, std::move(fn)).first->second;
}

// Each call reads what it needs from the function before running it and touches nothing of the
// adapter afterwards (the node holds the adapter for the call anyway).

bool XBehavTreeLuaTable::LuaSuccessMethod(const std::string& funName) {
  const script::LuaFunctionPtr* fn = FindBtLuaFun(funName);
  if (!fn) return false;
  script::Call call(fn->get());
  call.Arg(btLuaTable).Run();
  return call.Result<bool>();
}

bool XBehavTreeLuaTable::LuaSuccessByArgs(const std::string& funName, const std::string& funArg1,
                                          const std::string& funArg2, const std::string& funArg3,
                                          const std::string& funArg4, const std::string& funArg5) {
  const script::LuaFunctionPtr* fn = FindBtLuaFun(funName);
  if (!fn) return false;
  script::Call call(fn->get());
  call.Arg(btLuaTable).Arg(funArg1).Arg(funArg2).Arg(funArg3).Arg(funArg4).Arg(funArg5).Run();
  return call.Result<bool>();
}

int32_t XBehavTreeLuaTable::LuaResultMethod(const std::string& funName) {
  const script::LuaFunctionPtr* fn = FindBtLuaFun(funName);
  if (!fn) return XBTRunStatus::Error;
  script::Call call(fn->get());
  call.Arg(btLuaTable).Run();
  return call.Result<int32_t>();
}

int32_t XBehavTreeLuaTable::LuaResultByArgs(const std::string& funName, const std::string& funArg1,
                                            const std::string& funArg2, const std::string& funArg3,
                                            const std::string& funArg4, const std::string& funArg5) {
  const script::LuaFunctionPtr* fn = FindBtLuaFun(funName);
  if (!fn) return XBTRunStatus::Error;
  script::Call call(fn->get());
  call.Arg(btLuaTable).Arg(funArg1).Arg(funArg2).Arg(funArg3).Arg(funArg4).Arg(funArg5).Run();
  return call.Result<int32_t>();
}

void XBehavTreeLuaTable::LuaExecMethod(const std::string& funName) {
  const script::LuaFunctionPtr* fn = FindBtLuaFun(funName);
  if (!fn) return;
  script::Call call(fn->get());
  call.Arg(btLuaTable).Run();
}

void XBehavTreeLuaTable::LuaExecByArgs(const std::string& funName, const std::string& funArg1,
                                       const std::string& funArg2, const std::string& funArg3,
                                       const std::string& funArg4, const std::string& funArg5) {
  const script::LuaFunctionPtr* fn = FindBtLuaFun(funName);
  if (!fn) return;
  script::Call call(fn->get());
  call.Arg(btLuaTable).Arg(funArg1).Arg(funArg2).Arg(funArg3).Arg(funArg4).Arg(funArg5).Run();
}

void XBehavTreeLuaTable::Destroy() {
  for (auto& [name, fn] : btLuaFuns) {
    if (fn) fn->Release();
  }
  btLuaFuns.clear();
  if (btLuaTable) btLuaTable->Release();
  btLuaTable.reset();
}
