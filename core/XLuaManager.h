#pragma once
// XLuaManager (shell): the script host's manager as far as the launcher needs it. It registers
// like every manager, its InitStart runs nothing yet, and it carries the game-table call through
// which the launcher and the other managers reach the scripts' game table. The script host
// replaces this shell; until then a caller can be installed (tests do) and without one every
// game-table call is dropped silently.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/XUManager.h"

// One argument after the game table itself.
using XLuaArg = std::variant<bool, int64_t, double, std::string>;

class XLuaManager : public XUManager {
 public:
  using GameTableCaller = std::function<void(std::string_view method, std::span<const XLuaArg> args)>;

  static XLuaManager* Instance() { return gInstance; }
  static inline XLuaManager* gInstance = nullptr;

  bool InitStart();

  // Calls the game table's method with (game table, args...) when a table is set and the field
  // is a function; a script error raised by the method reaches the caller.
  static void CallGameTable(std::string_view method, std::initializer_list<XLuaArg> args = {});
  static void SetGameTableCaller(GameTableCaller caller);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
