#pragma once
// XResourceIdleCleaner: the idle-clear operations by name, in the order created, stepped once per
// frame by the resource manager that owns the cleaner. The scripts reach its UI operation
// ("ResIdleClean_UI") through the manager's static forwarders. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/script/ScriptState.h"
#include "foundation/XKeyValueList.h"
#include "res/XResIdleClearOp.h"

class XResourceIdleCleaner {
 public:
  static inline const std::string XResIdleClean_UI = "ResIdleClean_UI";
  using OpList = XKeyValueList<std::string, std::shared_ptr<XResIdleClearOp>>;

  // Null after Destroy.
  std::shared_ptr<OpList> mResIdleOpList = std::make_shared<OpList>();

  // Finds or appends the operation, sets its idle time and script function and adds the tag;
  // the status is left alone.
  std::shared_ptr<XResIdleClearOp> SetIdleClearOp(const std::string& name, const std::string& tag, int32_t maxMS,
                                                  script::LuaFunctionPtr luaFunc);
  std::shared_ptr<XResIdleClearOp> FindIdleClearOp(const std::string& name) const;
  void RemoveIdleClearOp(const std::string& name);
  // One step of every operation, over the list as it was when the step began.
  void OnUpdate();
  void Clear();
  void Destroy();

  std::shared_ptr<XResIdleClearOp> UI_SetIdleClear(const std::string& tag, int32_t maxMS,
                                                   script::LuaFunctionPtr luaFunc) {
    return SetIdleClearOp(XResIdleClean_UI, tag, maxMS, std::move(luaFunc));
  }
  void UI_RemoveIdleClear() { RemoveIdleClearOp(XResIdleClean_UI); }
  bool UI_IsIdleClearing() const;
  void UI_StartIdleClear();
  bool UI_StopIdleClear();
};
