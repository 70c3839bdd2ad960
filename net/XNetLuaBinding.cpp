/*
 * Connects a connection's notifications to a script table. The constructor looks the handler up
 * once, both OnTcpNotify overloads call it with the table as first argument, and the destructor
 * releases both references.
 */
#include "net/XNetLuaBinding.h"

#include <vector>

#include "core/script/ScriptStack.h"
#include "core/script/XLuaCallUtil.h"
#include "foundation/XLog.h"

namespace {

// Reads table.XOnTcpNotify in a protected call: an __index metamethod may raise.
int GetNotifyFunction(lua_State* L) {
  lua_getfield(L, 1, "XOnTcpNotify");
  return 1;
}

}  // namespace

XNetLuaBinding::XNetLuaBinding(script::LuaTablePtr table) : mTable(std::move(table)) {
  // Without a live table mFunction stays empty, and no Lua state is touched.
  if (!mTable || !mTable->IsAlive()) return;
  lua_State* L = mTable->StateL();
  script::StackGuard guard(L);
  lua_pushcfunction(L, GetNotifyFunction);
  mTable->Push(L);
  // The table is the single argument, so GetNotifyFunction finds it at index 1.
  if (lua_pcall(L, 1, 1, 0) != 0) {
    XLog::LogError("XOnTcpNotify lookup failed: ", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    return;
  }
  // A missing or non-function field is not an error here; mFunction just stays empty.
  if (lua_type(L, -1) == LUA_TFUNCTION) mFunction = script::State::From(L)->ToFunction(L, -1);
}

XNetLuaBinding::~XNetLuaBinding() {
  if (mFunction) mFunction->Release();
  if (mTable) mTable->Release();
}

void XNetLuaBinding::OnTcpNotify(int32_t netRet, std::span<const uint8_t> payload) {
  // The script gets its own buffer, because the span only points into the record's stream.
  XLuaCallUtil::CallFunction(false, mFunction, mTable, netRet, script::Bytes(payload.begin(), payload.end()));
}

void XNetLuaBinding::OnTcpNotify(int32_t netRet, const std::shared_ptr<XNetStreamReader>& record) {
  XLuaCallUtil::CallFunction(false, mFunction, mTable, netRet, record);
}
