#include "core/XLuaManager.h"

#include <vector>

#include "core/XManagerName.h"

namespace {
XLuaManager::GameTableCaller& Caller() {
  static XLuaManager::GameTableCaller caller;
  return caller;
}
}  // namespace

void XLuaManager::Awake() {
  mManagerName = XManagerName::Lua;
  XUManager::Awake();
  gInstance = this;
}

bool XLuaManager::InitStart() { return XUManager::InitStart(); }

void XLuaManager::OnDestroy() {
  OnDestroyBefore();
  CallGameTable("ShutDown");
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

void XLuaManager::CallGameTable(std::string_view method, std::initializer_list<XLuaArg> args) {
  if (auto& caller = Caller()) {
    std::vector<XLuaArg> list(args);
    caller(method, list);
  }
}

void XLuaManager::SetGameTableCaller(GameTableCaller caller) { Caller() = std::move(caller); }
