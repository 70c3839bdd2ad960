#include "core/XLuaManager.h"

#include <vector>

#include "core/XDebugManager.h"
#include "core/XEngineVarient.h"
#include "core/XManagerName.h"
#include "core/script/Lua.h"
#include "core/script/ScriptError.h"
#include "core/script/XLuaCallUtil.h"
#include "core/script/XLuaLoader.h"
#include "core/script/XLuaLooper.h"
#include "core/script/XLuaWaits.h"
#include "core/script/pb/XLuaPb.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"

namespace {

XLuaManager::GameTableCaller& Caller() {
  static XLuaManager::GameTableCaller caller;
  return caller;
}
XLuaManager::BindHook& Binder() {
  static XLuaManager::BindHook hook;
  return hook;
}

void PushArg(lua_State* L, const XLuaArg& a) {
  std::visit(
      [L](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>)
          lua_pushboolean(L, v);
        else if constexpr (std::is_same_v<V, std::string>)
          lua_pushlstring(L, v.data(), v.size());
        else
          lua_pushnumber(L, static_cast<lua_Number>(v));
      },
      a);
}

// A protected call of the function below `nargs` arguments; throws ScriptError.
void ProtectedCall(lua_State* L, int handler, int nargs, int nresults) {
  if (lua_pcall(L, nargs, nresults, handler) != 0) {
    size_t n = 0;
    const char* msg = lua_tolstring(L, -1, &n);
    throw script::ScriptError(msg ? std::string(msg, n) : std::string("script error"));
  }
}

// The roots of script file access, fixed once, before any script runs: the engine's persistent
// and cache folders, the platform's document folder and, on the desktop profiles, one narrow
// workspace folder: the work cache, or the local system root where a profile has none. (The
// whole workspace is too wide: it is the data folder plus "/../../../", which is "/" for a data
// folder near the top.) The guard itself refuses "/", the home folder and anything above it.
void FixPathRoots() {
  std::vector<std::string> roots;
  auto add = [&roots](const std::optional<std::string>& folder) {
    if (folder && !folder->empty()) roots.push_back(*folder);
  };
  add(engine::Application::persistentDataPath());
  add(engine::Application::temporaryCachePath());
  auto platform = engine::Application::platform();
  const bool desktop = engine::Application::isEditor() ||
                       platform == engine::RuntimePlatform::WindowsPlayer ||
                       platform == engine::RuntimePlatform::OSXPlayer;
  XPathText documents = XEngineVarient::AppDocumentPath();
  add(documents);
  if (desktop && !documents) add(XEngineVarient::LocalSysRoot());
  XPathGuard::SetAllowedRoots(roots);
}

// ---- guarded standard-library operations -------------------------------------------------------
// The unguarded originals live in a registry table under a private key: no script reaches the
// registry, and no script-visible closure holds them as upvalues.
char gOriginalsKey;

int Refuse(lua_State* L) {
  return luaL_error(L, "%s is not available to scripts", lua_tostring(L, lua_upvalueindex(1)));
}

// The canonical form of the path argument at idx when the guard allows it, put in its place so
// the original acts on the path that was checked; false when refused.
bool Allowed(lua_State* L, int idx) {
  const char* path = luaL_checkstring(L, idx);
  std::optional<std::string> canon = XPathGuard::CheckedPath(path);
  if (!canon) return false;
  lua_pushlstring(L, canon->data(), canon->size());
  lua_replace(L, idx);
  return true;
}

// Calls the original (named by upvalue 1) with the arguments as given. It runs under a protected
// call of its own with the hooks off, so no script code (an error handler, a hook) runs while it
// is on the stack; its error is raised again from here.
int CallOriginal(lua_State* L) {
  const int n = lua_gettop(L);
  lua_pushlightuserdata(L, &gOriginalsKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_rawget(L, -2);
  lua_remove(L, -2);
  lua_insert(L, 1);
  const lua_Hook hook = lua_gethook(L);
  const int mask = lua_gethookmask(L);
  const int count = lua_gethookcount(L);
  lua_sethook(L, nullptr, 0, 0);
  const int status = lua_pcall(L, n, LUA_MULTRET, 0);
  lua_sethook(L, hook, mask, count);
  if (status != 0) return lua_error(L);
  return lua_gettop(L);
}

int PathRefused(lua_State* L, int idx) {
  lua_pushnil(L);
  lua_pushfstring(L, "%s: path outside the writable folders", lua_tostring(L, idx));
  return 2;
}

int GuardedRemove(lua_State* L) {
  if (!Allowed(L, 1)) return PathRefused(L, 1);
  return CallOriginal(L);
}
int GuardedRename(lua_State* L) {
  if (!Allowed(L, 1)) return PathRefused(L, 1);
  if (!Allowed(L, 2)) return PathRefused(L, 2);
  return CallOriginal(L);
}
int GuardedOpen(lua_State* L) {
  const char* mode = luaL_optstring(L, 2, "r");
  bool writes = mode[0] != 'r' || std::string_view(mode).find('+') != std::string_view::npos;
  if (writes && !Allowed(L, 1)) return PathRefused(L, 1);
  return CallOriginal(L);
}
int GuardedOutput(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING && !Allowed(L, 1))
    return luaL_error(L, "%s: path outside the writable folders", lua_tostring(L, 1));
  return CallOriginal(L);
}

void Wrap(lua_State* L, const char* lib, const char* name, lua_CFunction guard) {
  const std::string key = std::string(lib) + "." + name;
  lua_pushlightuserdata(L, &gOriginalsKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, &gOriginalsKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_getglobal(L, lib);
  lua_getfield(L, -1, name);
  lua_setfield(L, -3, key.c_str());
  lua_pushlstring(L, key.data(), key.size());
  lua_pushcclosure(L, guard, 1);
  lua_setfield(L, -2, name);
  lua_pop(L, 2);
}
void Disable(lua_State* L, const char* lib, const char* name) {
  lua_getglobal(L, lib);
  lua_pushfstring(L, "%s.%s", lib, name);
  lua_pushcclosure(L, Refuse, 1);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

}  // namespace

XLuaManager::XLuaManager() = default;
XLuaManager::~XLuaManager() = default;

void XLuaManager::SetBindHook(BindHook hook) { Binder() = std::move(hook); }

void XLuaManager::Awake() {
  mManagerName = XManagerName::Lua;
  XUManager::Awake();
  gInstance = this;
  FixPathRoots();
  XLuaCallUtil::SetAsyncRunner([](std::function<void()> step) {
    XLuaManager* m = gInstance;
    if (!m) return false;
    m->StartCoroutine([](std::function<void()> s) -> engine::Task {
      s();
      co_return;
    }(std::move(step)));
    return true;
  });

  mLuaLoader = std::make_unique<XLuaLoader>();
  mLuaState = std::make_unique<script::State>();
  OpenNativeModules();
  lua_settop(mLuaState->L(), 0);
  XLuaLoader::InstallInto(mLuaState->L());
  RestrictLibraries();
  if (auto& bind = Binder()) bind(*mLuaState);
  lua_settop(mLuaState->L(), 0);
  XLuaWaits::Install(*mLuaState);
  StartCoroutine(RunWaits());
  // The desktop configuration folder joins the search folders (which only the editor consults);
  // a relative folder raises the error out of this step.
  if (engine::Application::platform() == engine::RuntimePlatform::WindowsPlayer &&
      XDebugManager::DebugConfPath && !XDebugManager::DebugConfPath->empty())
    XLuaLoader::AddSearchPath(*XDebugManager::DebugConfPath);
}

void XLuaManager::OpenNativeModules() {
  lua_State* L = mLuaState->L();
  script::StackGuard guard(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  int loaded = lua_gettop(L);
  const std::pair<const char*, lua_CFunction> natives[] = {{"pb", luaopen_zelmora_pb},
                                                           {"lpeg", luaopen_lpeg},
                                                           {"bit", luaopen_bit},
                                                           {"cjson", luaopen_cjson},
                                                           {"cjson.safe", luaopen_cjson_safe}};
  for (const auto& [name, open] : natives) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 1, 0) != 0) throw script::ScriptError(lua_tostring(L, -1));
    lua_setfield(L, loaded, name);
  }
}

// Downloaded scripts run here: code comes only through the chunk reader and the built-in
// registry, no shell runs, and file writes stay in the folders fixed at start-up.
void XLuaManager::RestrictLibraries() {
  lua_State* L = mLuaState->L();
  script::StackGuard guard(L);
  Disable(L, "os", "execute");
  Disable(L, "io", "popen");
  Disable(L, "package", "loadlib");
  Wrap(L, "os", "remove", GuardedRemove);
  Wrap(L, "os", "rename", GuardedRename);
  Wrap(L, "io", "open", GuardedOpen);
  Wrap(L, "io", "output", GuardedOutput);
}

engine::Task XLuaManager::RunWaits() {
  while (true) {
    co_await engine::NextFrame{};
    if (mLuaState) XLuaWaits::Tick(*mLuaState);
  }
}

bool XLuaManager::InitStart() {
  XUManager::InitStart();
  if (!mLuaLooper) {
    mLuaLooper = gameObject()->AddComponent<XLuaLooper>();
    mLuaLooper->SetState(mLuaState.get());
  }
  std::string entry = XEngineConst::Lua_Main;
  auto mode = XEngineVarient::GetResMode();
  if (engine::Application::isEditor() && (mode == XResMode::Editor || mode == XResMode::Res) &&
      XFileUtil::FileExists(XEngineConst::GetProjCodeLua_MainDebugPath()))
    entry = XEngineConst::Lua_Main_Debug;
  DoFile(entry);
  return true;
}

void XLuaManager::DoFile(const std::string& filename) {
  if (!mLuaState) return;
  lua_State* L = mLuaState->L();
  script::StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, mLuaState->TracebackRef());
  int handler = lua_gettop(L);
  std::string error;
  if (!XLuaLoader::LoadChunk(L, filename, error)) throw script::ScriptError(error);
  ProtectedCall(L, handler, 0, 0);
}

std::optional<std::vector<XLuaArg>> XLuaManager::CallFunction(const std::string& funcName,
                                                              std::span<const XLuaArg> args) {
  if (!mLuaState) return std::nullopt;
  lua_State* L = mLuaState->L();
  script::StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, mLuaState->TracebackRef());
  int handler = lua_gettop(L);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (size_t from = 0;;) {
    size_t dot = funcName.find('.', from);
    std::string part = funcName.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
    if (!lua_istable(L, -1)) {
      lua_pushnil(L);
      break;
    }
    lua_getfield(L, -1, part.c_str());
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  if (!lua_isfunction(L, -1)) {
    XLog::LogError("Lua function ", funcName, " not exists");
    return std::nullopt;
  }
  for (const auto& a : args) PushArg(L, a);
  ProtectedCall(L, handler, static_cast<int>(args.size()), LUA_MULTRET);
  std::vector<XLuaArg> results;
  for (int i = handler + 1; i <= lua_gettop(L); ++i) {
    switch (lua_type(L, i)) {
      case LUA_TBOOLEAN:
        results.emplace_back(lua_toboolean(L, i) != 0);
        break;
      case LUA_TNUMBER:
        results.emplace_back(static_cast<double>(lua_tonumber(L, i)));
        break;
      case LUA_TSTRING: {
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        results.emplace_back(std::string(s, n));
        break;
      }
      default:
        results.emplace_back(std::string(luaL_typename(L, i)));
    }
  }
  return results;
}

void XLuaManager::BindLua_LZelmora(const script::LuaTablePtr& table) {
  // The caller hands over its reference; the manager gives it back at its destruction.
  gLZelmora = table;
}

void XLuaManager::CallGameTable(std::string_view method, std::initializer_list<XLuaArg> args) {
  CallGameTable(method, std::span<const XLuaArg>(args.begin(), args.size()));
}

void XLuaManager::CallGameTable(std::string_view method, std::span<const XLuaArg> args) {
  if (auto& caller = Caller()) {
    caller(method, args);
    return;
  }
  if (!gLZelmora || !gLZelmora->IsAlive()) return;
  lua_State* L = gLZelmora->StateL();
  script::StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, script::State::Main()->TracebackRef());
  int handler = lua_gettop(L);
  gLZelmora->Push(L);
  lua_pushlstring(L, method.data(), method.size());
  lua_gettable(L, -2);
  if (!lua_isfunction(L, -1)) return;
  lua_insert(L, -2);  // method, table
  for (const auto& a : args) PushArg(L, a);
  ProtectedCall(L, handler, static_cast<int>(args.size()) + 1, 0);
}

void XLuaManager::SetGameTableCaller(GameTableCaller caller) { Caller() = std::move(caller); }

void XLuaManager::OnXSceneLoaded(const std::string& scene, int mode) {
  CallGameTable("XOnSceneLoaded", {scene, static_cast<int64_t>(mode)});
}

void XLuaManager::LuaGC() {
  if (!mLuaState) return;
  mLuaState->Collect();
  lua_gc(mLuaState->L(), LUA_GCCOLLECT, 0);
}
void XLuaManager::LuaFullCollect() {
  if (mLuaState) lua_gc(mLuaState->L(), LUA_GCCOLLECT, 0);
}
void XLuaManager::DoLuaFullCollect() {
  if (gInstance) gInstance->LuaFullCollect();
}
void XLuaManager::LuaStepCollect() {
  if (mLuaState) XLuaLooper::SweepStep(*mLuaState);
}
void XLuaManager::DoLuaStepCollect() {
  if (gInstance) gInstance->LuaStepCollect();
}
void XLuaManager::LuaLooperEnable(bool b) {
  if (mLuaLooper) mLuaLooper->set_enabled(b);
}
void XLuaManager::DoLuaLooperEnable(bool b) {
  if (gInstance) gInstance->LuaLooperEnable(b);
}

void XLuaManager::OnDestroy() {
  OnDestroyBefore();
  // "ShutDown" runs once, before the state closes. Its script error is logged rather than
  // thrown: thrown, it would leave the state open and the statics set.
  bool hasTable = gLZelmora && gLZelmora->IsAlive();
  if (hasTable || Caller()) {
    try {
      CallGameTable("ShutDown");
    } catch (const script::ScriptError& e) {
      XLog::LogError("ShutDown | ", e.what());
    }
  }
  if (gLZelmora) gLZelmora->Release();
  gLZelmora.reset();
  if (mLuaLooper) {
    mLuaLooper->Stop();
    engine::Destroy(mLuaLooper);
    mLuaLooper = nullptr;
  }
  if (mLuaState) {
    mLuaState->Collect();
    mLuaState.reset();
  }
  mLuaLoader.reset();
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}
