/*
 * Owns the Lua state and the registry references through which C++ holds script functions and
 * tables. The constructor opens the libraries, narrows them, then fills the registry with the
 * tables that the push and reference code rely on. Each LuaRef reaches the state through a shared
 * StateLife, cleared before the state closes, so a reference may outlive the state and then does
 * nothing. References end at once through Release or Dispose, or later when Collect drains the
 * queue; this work belongs to the main thread.
 */
#include "core/script/ScriptState.h"

#include <utility>

#include "core/script/ScriptError.h"
#include "core/script/ScriptSandbox.h"
#include "core/script/ScriptStack.h"
#include "engine/Log.h"

namespace script {

namespace detail {
void InstallValueKinds(State& state);     // ScriptStack.cpp
void InstallDelegateKinds(State& state);  // ScriptDelegate.cpp
}  // namespace detail

State* State::gMain = nullptr;

namespace {
// Runs as the message handler of lua_pcall, while the failing call's stack still exists. An error
// object whose __tostring yields a string is returned as that text, without a trace; level 1
// leaves this handler out of the trace.
int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

// Pops the top value. A nil gives LUA_REFNIL, which is negative, so the tests for mRef > 0 treat
// it as no reference.
int NewRef(lua_State* L) { return luaL_ref(L, LUA_REGISTRYINDEX); }
}  // namespace

LuaRef::LuaRef(std::shared_ptr<StateLife> life, int ref, bool shared, int holders)
    : mLife(std::move(life)), mRef(ref), mHolders(holders), mShared(shared) {}

LuaRef::~LuaRef() {
  if (mRef > 0 && mLife->state) {
    ENGINE_ASSERT_MAIN_THREAD();
    mLife->state->Unref(*this);
  }
}

// With two holders the first call leaves one and the second disposes. A count already at 0, as a
// shared reference starts with, disposes on the first call.
void LuaRef::Release() {
  ENGINE_ASSERT_MAIN_THREAD();
  if (mHolders > 0) --mHolders;
  if (mHolders == 0) Dispose();
}

// Ends the reference whatever the holder count; a repeated call finds LUA_NOREF and leaves the
// registry alone.
void LuaRef::Dispose() {
  ENGINE_ASSERT_MAIN_THREAD();
  if (mRef > 0 && mLife->state) mLife->state->Unref(*this);
  mRef = LUA_NOREF;
  mHolders = 0;
}

void LuaRef::QueueRelease() {
  ENGINE_ASSERT_MAIN_THREAD();
  // The queue takes shared ownership, so the object survives until Collect even if the caller
  // drops its own pointer.
  if (IsAlive()) mLife->state->QueueRelease(shared_from_this());
}

// Pushes exactly one value either way, so callers can count on the stack depth.
bool LuaRef::Push(lua_State* L) const {
  if (!IsAlive()) {
    lua_pushnil(L);
    return false;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, mRef);
  return true;
}

State::State() {
  for (int& ref : mMetaRefs) ref = LUA_NOREF;
  mL = luaL_newstate();
  if (!mL) throw std::runtime_error("cannot create the script state");
  luaL_openlibs(mL);
  // Must directly follow luaL_openlibs, before any script could keep a copy of what gets removed.
  CloseNativeDoors(mL);
  mLife = std::make_shared<StateLife>();
  mLife->L = mL;
  mLife->state = this;
  // States can nest: the one current until now is remembered, and the destructor makes it current
  // again.
  mPrevMain = gMain;
  gMain = this;

  lua_pushcfunction(mL, Traceback);
  mTracebackRef = NewRef(mL);
  lua_newtable(mL);  // engine object handles by instance id, weak values
  lua_newtable(mL);
  lua_pushliteral(mL, "v");
  lua_setfield(mL, -2, "__mode");
  lua_setmetatable(mL, -2);
  mHandleCacheRef = NewRef(mL);
  // Maps a function or table to its reference number for MakeRef. The keys are strong, so Unref
  // has to remove the entry or the object would never be collected.
  lua_newtable(mL);
  mIdentityRef = NewRef(mL);
  detail::InstallValueKinds(*this);
  detail::InstallDelegateKinds(*this);
  lua_settop(mL, 0);
}

State::~State() {
  // The queue and extensions go while the state is still open, so references they drop can be
  // unregistered. Clearing mLife before lua_close then makes references destroyed by finalizers
  // during the close skip Unref.
  mReleaseQueue.clear();
  mExtensions.clear();
  mLife->L = nullptr;
  mLife->state = nullptr;
  lua_close(mL);
  if (gMain == this) gMain = mPrevMain;
}

// Ignores its argument, so a coroutine's lua_State gives the same State as the main one.
State* State::From(lua_State*) { return gMain; }

void State::OpenNatives() {
  lua_getglobal(mL, "package");
  lua_getfield(mL, -1, "loaded");
  int loaded = lua_gettop(mL);
  const std::pair<const char*, lua_CFunction> natives[] = {
      {"lpeg", luaopen_lpeg}, {"cjson", luaopen_cjson}, {"cjson.safe", luaopen_cjson_safe}};
  for (const auto& [name, open] : natives) {
    lua_pushcfunction(mL, open);
    // Each opener receives its module name as its argument, as require would pass it, and the
    // result goes into package.loaded, where require looks first.
    lua_pushstring(mL, name);
    if (lua_pcall(mL, 1, 1, 0) != 0) {
      // Copied before the stack is cleared, since Lua may free the string once it is popped.
      std::string err = lua_tostring(mL, -1) ? lua_tostring(mL, -1) : "error opening native module";
      lua_settop(mL, 0);
      throw ScriptError(err);
    }
    lua_setfield(mL, loaded, name);
  }
  lua_settop(mL, 0);
}

void State::DoString(const std::string& code, const std::string& chunkName) {
  StackGuard guard(mL);
  lua_rawgeti(mL, LUA_REGISTRYINDEX, mTracebackRef);
  int handler = lua_gettop(mL);
  // A syntax error comes from loading, before the handler is involved, so its text has no
  // traceback; a runtime error has one.
  if (luaL_loadbuffer(mL, code.data(), code.size(), chunkName.c_str()) != 0 ||
      lua_pcall(mL, 0, 0, handler) != 0) {
    const char* msg = lua_tostring(mL, -1);
    throw ScriptError(msg ? msg : "script error");
  }
}

template <class R>
std::shared_ptr<R> State::MakeRef(lua_State* L, int idx, bool shared) {
  ENGINE_ASSERT_MAIN_THREAD();
  // Relative indices become absolute because the pushes below move the top; LUA_REGISTRYINDEX and
  // the pseudo-indices beneath it stay as they are.
  idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
  if (shared) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, mIdentityRef);
    lua_pushvalue(L, idx);
    lua_rawget(L, -2);
    int known = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    // An object not in the identity table reads as nil, which converts to 0. A known number still
    // needs a live LuaRef of the requested type behind it, otherwise a new reference is made.
    if (known > 0) {
      auto it = mShared.find(known);
      if (it != mShared.end())
        if (auto live = std::dynamic_pointer_cast<R>(it->second.lock())) return live;
    }
  }
  lua_pushvalue(L, idx);
  int ref = NewRef(L);
  auto result = std::make_shared<R>(mLife, ref, shared, shared ? 0 : 1);
  if (shared) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, mIdentityRef);
    lua_pushvalue(L, idx);
    lua_pushinteger(L, ref);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // The map does not keep the reference alive; the identity lasts as long as some C++ holder
    // does.
    mShared[ref] = result;
  }
  return result;
}

// Each call makes a separate reference with one holder, even for the same function; nil or a
// missing argument gives a null pointer.
LuaFunctionPtr State::ToFunction(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  if (t != LUA_TFUNCTION) throw TypeError(TypeErrorText(L, idx, "function"));
  return MakeRef<LuaFunction>(L, idx, false);
}

LuaTablePtr State::ToTable(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  if (t != LUA_TTABLE) throw TypeError(TypeErrorText(L, idx, "table"));
  return MakeRef<LuaTable>(L, idx, false);
}

// While an earlier shared reference to the same function lives, that very LuaFunction is returned,
// so C++ code can compare the pointers.
LuaFunctionPtr State::SharedFunction(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  if (t != LUA_TFUNCTION) throw TypeError(TypeErrorText(L, idx, "function"));
  return MakeRef<LuaFunction>(L, idx, true);
}

LuaTablePtr State::SharedTable(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  if (t != LUA_TTABLE) throw TypeError(TypeErrorText(L, idx, "table"));
  return MakeRef<LuaTable>(L, idx, true);
}

void State::Unref(LuaRef& ref) {
  if (ref.mShared) {
    lua_rawgeti(mL, LUA_REGISTRYINDEX, mIdentityRef);
    // The identity table is keyed by the object itself, so it must be fetched through the
    // reference before luaL_unref frees the slot. The number can be reused after that, which is
    // why both lookups are cleared first.
    lua_rawgeti(mL, LUA_REGISTRYINDEX, ref.mRef);
    lua_pushnil(mL);
    lua_rawset(mL, -3);
    lua_pop(mL, 1);
    mShared.erase(ref.mRef);
  }
  luaL_unref(mL, LUA_REGISTRYINDEX, ref.mRef);
  ref.mRef = LUA_NOREF;
}

void State::QueueRelease(std::shared_ptr<LuaRef> ref) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (ref && ref->IsAlive()) mReleaseQueue.push_back(std::move(ref));
}

void State::Collect() {
  ENGINE_ASSERT_MAIN_THREAD();
  // Releases can queue further releases (a dropped callback lets go of its bridge), so drain
  // until empty.
  while (!mReleaseQueue.empty()) {
    // Moved to a local list because Release may append to mReleaseQueue, which would invalidate
    // the iteration.
    auto queue = std::move(mReleaseQueue);
    mReleaseQueue.clear();
    for (auto& ref : queue) ref->Release();
  }
}

namespace {
std::function<void(const std::string&)>& DebugSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void SetDebugLog(std::function<void(const std::string&)> sink) { DebugSink() = std::move(sink); }

void DebugLog(const std::string& line) {
  if (auto& sink = DebugSink())
    sink(line);
  else
    engine::Debug::Log(line);
}

// Drops cached handles of destroyed engine objects, which weak values alone would keep while a
// script still refers to them, then advances the collector by one step instead of a full cycle.
void State::StepCollect() {
  ENGINE_ASSERT_MAIN_THREAD();
  StackGuard guard(mL);
  lua_rawgeti(mL, LUA_REGISTRYINDEX, mHandleCacheRef);
  int cache = lua_gettop(mL);
  // Ids are gathered first and removed after the walk, so the table stays unchanged under
  // lua_next.
  std::vector<lua_Number> dead;
  lua_pushnil(mL);
  while (lua_next(mL, cache) != 0) {
    auto* h = ToUd<Handle>(mL, -1, UdKind::Handle);
    if (h && !h->Alive()) dead.push_back(lua_tonumber(mL, -2));
    lua_pop(mL, 1);
  }
  for (lua_Number id : dead) {
    lua_pushnumber(mL, id);
    lua_pushnil(mL);
    lua_rawset(mL, cache);
  }
  lua_gc(mL, LUA_GCSTEP, 0);
}

// Builds text such as "table expected, got nil"; an index past the top of the stack reads "no
// value".
std::string TypeErrorText(lua_State* L, int idx, const std::string& expected) {
  const char* got = lua_type(L, idx) == LUA_TNONE ? "no value" : luaL_typename(L, idx);
  return expected + " expected, got " + got;
}

}  // namespace script
