#pragma once
// XLuaManager: owns the one script state of the process, its chunk loader, the per-frame script
// driver and the game table that the entry script registers. Creating the manager builds the
// state (native modules, the binding registry, the waiting support); InitStart attaches the
// driver and runs the entry script; destruction calls the game table's "ShutDown" once and
// closes the state. A restart registers a new manager, so every start has a fresh state.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/XUManager.h"
#include "core/script/ScriptState.h"

class XLuaLoader;
class XLuaLooper;

// One argument after the game table itself (and one result of CallFunction).
using XLuaArg = std::variant<bool, int64_t, double, std::string>;

class XLuaManager : public XUManager {
 public:
  using GameTableCaller = std::function<void(std::string_view method, std::span<const XLuaArg> args)>;
  // Runs the binding registry and the delegate bridge's registration on a new state; the
  // bindings layer installs it (it lives above the core layer).
  using BindHook = std::function<void(script::State& state)>;

  static XLuaManager* Instance() { return gInstance; }
  static inline XLuaManager* gInstance = nullptr;
  static inline const std::vector<std::string> EmptyStringArray{};
  static inline script::LuaTablePtr gLZelmora;

  bool InitStart();

  // Runs the named chunk (read through the loader); a script error reaches the caller.
  void DoFile(const std::string& filename);
  // Calls the function of that name (a global or a dotted path through tables) with the
  // arguments; its results, or none when there is no such function (logged).
  std::optional<std::vector<XLuaArg>> CallFunction(const std::string& funcName,
                                                   std::span<const XLuaArg> args = {});

  // Stores the game table; a table stored before is replaced without being released.
  static void BindLua_LZelmora(const script::LuaTablePtr& table);

  // Calls the game table's method with (game table, args...) when a table is set and the field
  // is a function; a script error raised by the method reaches the caller.
  static void CallGameTable(std::string_view method, std::initializer_list<XLuaArg> args = {});
  static void CallGameTable(std::string_view method, std::span<const XLuaArg> args);
  // Replaces the game-table calls by a recorder (tests of the callers); an empty one restores them.
  static void SetGameTableCaller(GameTableCaller caller);

  // "XOnSceneLoaded" with (game table, scene, load mode).
  void OnXSceneLoaded(const std::string& scene, int mode);

  void LuaGC();
  void LuaFullCollect();
  static void DoLuaFullCollect();
  void LuaStepCollect();
  static void DoLuaStepCollect();
  void LuaLooperEnable(bool b);
  static void DoLuaLooperEnable(bool b);

  static void SetBindHook(BindHook hook);

  script::State* GetLuaState() const { return mLuaState.get(); }
  XLuaLoader* GetLuaLoader() const { return mLuaLoader.get(); }
  XLuaLooper* GetLuaLooper() const { return mLuaLooper; }

  XLuaManager();
  ~XLuaManager() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OpenNativeModules();
  void RestrictLibraries();
  engine::Task RunWaits();

  std::unique_ptr<XLuaLoader> mLuaLoader;
  std::unique_ptr<script::State> mLuaState;
  XLuaLooper* mLuaLooper = nullptr;
};
