/*
 * Runs functions of a Lua window table from the life-cycle callbacks of a scene component.
 * BindLua_LXWnd attaches the component and stores the table in mLXWnd; the three callbacks go
 * through CallWndFunc, which looks the function up by name at each call. OnDestroy ends by
 * releasing the table and clearing the pointer.
 */
#include "core/script/XLuaBehaviour.h"

#include "core/script/ScriptError.h"
#include "engine/GameObject.h"
#include "foundation/XLog.h"

void XLuaBehaviour::BindLua_LXWnd(engine::GameObject* obj, const script::LuaTablePtr& luaTable) {
  if (!luaTable || !luaTable->IsAlive()) {
    XLog::LogError("BindLua_LXWnd | luaTable == null");
    return;
  }
  if (!obj || obj->IsDestroyed()) return;
  if (XLuaBehaviour* old = obj->GetComponent<XLuaBehaviour>()) {
    XLog::LogWarning("XLuaBehaviour.BindLua_LXWnd | exist old behav");
    engine::Destroy(old);
  }
  auto* behav = obj->AddComponent<XLuaBehaviour>();
  if (!behav) return;
  // the caller's reference becomes the component's, given back at its destruction
  behav->mLXWnd = luaTable;
}

void XLuaBehaviour::CallWndFunc(const std::string& funcName) {
  if (!mLXWnd || !mLXWnd->IsAlive()) {
    XLog::LogError("mLXWnd == null");
    return;
  }
  lua_State* L = mLXWnd->StateL();
  script::StackGuard guard(L);
  script::State* state = script::State::Main();
  // The traceback handler must lie below the function and its argument, and its absolute index
  // stays valid while the stack above it changes.
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->TracebackRef());
  int handler = lua_gettop(L);
  mLXWnd->Push(L);
  lua_getfield(L, -1, funcName.c_str());
  if (!lua_isfunction(L, -1)) {
    XLog::LogError("func == null", funcName);
    return;
  }
  lua_insert(L, -2);  // function, table
  if (lua_pcall(L, 1, 0, handler) != 0) {
    size_t n = 0;
    // An error value that is neither a string nor a number gives null here, hence the fixed text.
    const char* msg = lua_tolstring(L, -1, &n);
    throw script::ScriptError(msg ? std::string(msg, n) : std::string("script error"));
  }
}

void XLuaBehaviour::Awake() { CallWndFunc("XAwake"); }

void XLuaBehaviour::Start() { CallWndFunc("XStart"); }

void XLuaBehaviour::OnDestroy() {
  StopAllCoroutines();
  if (!mLXWnd) return;
  // The table is given back even when "XOnDestroy" fails, or the window would stay referenced.
  struct Drop {
    script::LuaTablePtr& t;
    ~Drop() {
      if (t) t->Release();
      t.reset();
    }
  } drop{mLXWnd};
  CallWndFunc("XOnDestroy");
}
