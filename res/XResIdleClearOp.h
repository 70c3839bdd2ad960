#pragma once
// XResIdleClearOp: one idle-clear operation: the resource tags to clear once the player has been
// idle for idleMaxMS, the windows that may stay open meanwhile (by layer object under the UI
// canvas root, the names of its children allowed open), and a script function told of every
// status change. The idle cleaner steps it once per frame:
//
//   None -> (start) Timing -> (idle time passed) TimesUp -> (next step) Clearing -> ClearOk
//                                                      \-> ClearCancel (a window open that is not allowed)
//
// Only the operation's own end of clearing (a forced change) leaves Clearing. The tags are
// cleared one after another through the resource manager's asynchronous group clear; a pending
// clear callback holds the operation, so one removed or destroyed while clearing ends harmlessly.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptState.h"
#include "foundation/XKeyValueList.h"

class XResIdleClearOp : public std::enable_shared_from_this<XResIdleClearOp> {
 public:
  static constexpr int32_t DEFAULT_IDLE_MAX_MS = 2000;
  static constexpr int32_t XResIdleCleanStatus_None = 0;
  static constexpr int32_t XResIdleCleanStatus_Timing = 1;
  static constexpr int32_t XResIdleCleanStatus_TimesUp = 2;
  static constexpr int32_t XResIdleCleanStatus_Clearing = 3;
  static constexpr int32_t XResIdleCleanStatus_ClearOk = 4;
  static constexpr int32_t XResIdleCleanStatus_ClearCancel = 5;

  using TagSet = XKeyValueList<std::string, int32_t>;
  using StrArgList = XKeyValueList<std::string, std::vector<std::string>>;

  explicit XResIdleClearOp(std::string name);

  std::string opName;
  int32_t idleMaxMS = 0;
  float idleLimitTime = 0;
  float idlePassTime = 0;
  // Null after Destroy.
  std::shared_ptr<TagSet> resTagList;
  std::shared_ptr<StrArgList> opStrArgList;
  script::LuaFunctionPtr luaFunc;
  int32_t opStatus = XResIdleCleanStatus_None;
  std::optional<std::vector<std::string>> waitClearTags;

  void AddClearResTag(const std::string& tag);
  void DelClearResTag(const std::string& tag);
  void AddClearOpStrArg(const std::string& tag, const std::string& child);
  void DelClearOpStrArg(const std::string& tag, const std::string& child);
  void SetIdleMaxMS(int32_t v);
  void ResetIdlePassTime() { idlePassTime = 0; }
  void SetLuaFunc(script::LuaFunctionPtr func);
  bool IsResClearing() const { return opStatus == XResIdleCleanStatus_Clearing; }
  // The only way the status changes: false (and no script call) for a change refused while
  // clearing; true otherwise, the script told when the status really changed.
  bool SetIdleClearOpStatus(int32_t v, const std::optional<std::string>& tips, bool bForce);
  void OnUpdate();
  void Destroy();

  // Whether the windows open under the UI canvas root allow clearing now.
  bool OnCheckClearValid() const;

 private:
  void DoIdleClearTags();
  void OnIdleClearTagNext(size_t index);
};
