#include "core/script/XLuaLooper.h"

#include "core/script/ScriptError.h"
#include "core/script/ScriptStack.h"
#include "engine/Time.h"

namespace {

// Calls a global entry with number arguments, if it is a function.
void CallEntry(script::State& state, const char* name, std::initializer_list<double> args) {
  lua_State* L = state.L();
  script::StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.TracebackRef());
  int handler = lua_gettop(L);
  lua_getglobal(L, name);
  if (!lua_isfunction(L, -1)) return;
  for (double a : args) lua_pushnumber(L, a);
  if (lua_pcall(L, static_cast<int>(args.size()), 0, handler) != 0) {
    size_t n = 0;
    const char* msg = lua_tolstring(L, -1, &n);
    throw script::ScriptError(msg ? std::string(msg, n) : std::string("script error"));
  }
}

// The sweep's place in the handle cache between steps (an instance id; 0 starts over).
struct SweepCursor : script::State::Extension {
  lua_Number key = 0;
  bool started = false;
};

}  // namespace

void XLuaLooper::Update() {
  if (!mState) return;
  script::State& state = *mState;
  struct CollectAfter {
    script::State& s;
    ~CollectAfter() { s.Collect(); }
  } collect{state};
  CallEntry(state, "Update", {engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()});
}

void XLuaLooper::LateUpdate() {
  if (!mState) return;
  script::State& state = *mState;
  struct SweepAfter {
    script::State& s;
    ~SweepAfter() { SweepStep(s); }
  } sweep{state};
  CallEntry(state, "LateUpdate", {});
}

void XLuaLooper::FixedUpdate() {
  if (!mState) return;
  CallEntry(*mState, "FixedUpdate", {engine::Time::fixedDeltaTime()});
}

int XLuaLooper::SweepStep(script::State& state, int visits) {
  lua_State* L = state.L();
  script::StackGuard guard(L);
  auto& cursor = state.Ext<SweepCursor>();
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.HandleCacheRef());
  int cache = lua_gettop(L);
  // resume after the last key kept, or start over when it has gone meanwhile
  if (cursor.started) {
    lua_pushnumber(L, cursor.key);
    lua_rawget(L, cache);
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (present)
      lua_pushnumber(L, cursor.key);
    else
      lua_pushnil(L);
  } else {
    lua_pushnil(L);
  }
  int freed = 0;
  bool keep = cursor.started;
  while (true) {
    if (visits-- <= 0) break;  // the key on the stack is the next step's start
    if (lua_next(L, cache) == 0) {
      keep = false;  // walked to the end: the next step starts over
      break;
    }
    script::Handle* h = script::ToHandle(L, -1);
    lua_pop(L, 1);  // key stays for the next lua_next
    if (h && h->engine && !h->Alive()) {
      h->weak.reset();
      h->ptr = nullptr;
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, cache);  // clearing a visited field keeps the traversal valid
      ++freed;
    } else {
      cursor.key = lua_tonumber(L, -1);
      keep = true;
    }
  }
  cursor.started = keep;
  return freed;
}
