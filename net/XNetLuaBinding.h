#pragma once
// The script side of a connection: the bound script table and its function "XOnTcpNotify",
// taken once at bind time. Both references belong to the binding and are let go with it (on the
// main thread: connections drop their binding in XDestroy).

#include "core/script/ScriptState.h"
#include "net/XNetSocket.h"

class XNetLuaBinding final : public XNetBinding {
 public:
  explicit XNetLuaBinding(script::LuaTablePtr table);
  ~XNetLuaBinding() override;

  // table:XOnTcpNotify(code, payload as a byte buffer); a script error throws script::ScriptError.
  void OnTcpNotify(int32_t netRet, std::span<const uint8_t> payload) override;
  // table:XOnTcpNotify(code, record).
  void OnTcpNotify(int32_t netRet, const std::shared_ptr<XNetStreamReader>& record) override;

  const script::LuaTablePtr& Table() const { return mTable; }
  const script::LuaFunctionPtr& Function() const { return mFunction; }

 private:
  script::LuaTablePtr mTable;
  script::LuaFunctionPtr mFunction;
};
