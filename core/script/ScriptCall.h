#pragma once
// A protected call into a script function: begin (error handler and function pushed, stack top
// remembered), push arguments, run, read results, end (stack top restored). Each call keeps its
// own remembered top, so a running function may be called again from inside. A Lua error comes
// out as ScriptError and a result of the wrong kind as TypeError, both after the stack has been
// restored; the destructor restores it on every other path.

#include <string>

#include "core/script/ScriptStack.h"

namespace script {

class Call {
 public:
  // Throws ScriptError when the reference is missing or released.
  explicit Call(const LuaRef* fn) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!fn || !fn->IsAlive()) throw ScriptError("attempt to call a disposed script function");
    mL = fn->StateL();
    mTop = lua_gettop(mL);
    lua_checkstack(mL, 24);
    lua_rawgeti(mL, LUA_REGISTRYINDEX, State::Main()->TracebackRef());
    fn->Push(mL);
  }
  ~Call() { lua_settop(mL, mTop); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  template <class T>
  Call& Arg(const T& v) {
    lua_checkstack(mL, 4);
    script::Push(mL, v);
    ++mArgs;
    return *this;
  }
  // Pushes an argument with a custom push.
  template <class F>
  Call& ArgWith(F&& push) {
    lua_checkstack(mL, 4);
    push(mL);
    ++mArgs;
    return *this;
  }
  lua_State* L() const { return mL; }

  void Run() {
    if (lua_pcall(mL, mArgs, LUA_MULTRET, mTop + 1) != 0) {
      size_t n = 0;
      const char* msg = lua_tolstring(mL, -1, &n);
      std::string text = msg ? std::string(msg, n) : std::string("script error");
      lua_settop(mL, mTop);
      throw ScriptError(text);
    }
    mNext = mTop + 2;
  }

  int ResultCount() const { return lua_gettop(mL) - (mTop + 1); }

  // The next result, read with the reader of R.
  template <class R>
  R Result() {
    lua_checkstack(mL, 4);
    int idx = mNext++;
    try {
      return Traits<R>::Check(mL, idx);
    } catch (const std::exception&) {
      lua_settop(mL, mTop);
      throw;
    }
  }

 private:
  lua_State* mL;
  int mTop;
  int mArgs = 0;
  int mNext = 0;
};

}  // namespace script
