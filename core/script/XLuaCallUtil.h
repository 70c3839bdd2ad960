#pragma once
// Calls a held script function with typed arguments on the main thread.
//
// CallFunction: a missing (null or released) function does nothing. Otherwise the function is
// called in a protected call with its arguments pushed by type; results are discarded and the
// stack is restored. A script error reaches the caller as script::ScriptError and the function
// stays held; otherwise, with bDispose, the reference is released.
//
// CallFunctionAsync runs the same call as a one-step per-frame task of the Lua manager; the
// script host installs that runner. Without a runner nothing is called or released.

#include <functional>
#include <utility>

#include "core/script/ScriptCall.h"
#include "core/script/ScriptStack.h"

class XLuaCallUtil {
 public:
  template <class... T>
  static void CallFunction(bool bDispose, const script::LuaFunctionPtr& luaFunc, const T&... args) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!luaFunc || !luaFunc->IsAlive()) return;
    {
      script::Call call(luaFunc.get());
      (call.Arg(args), ...);
      call.Run();
    }
    if (bDispose) luaFunc->Release();
  }

  // The runner starts a task of the Lua manager whose single step is the call; it returns
  // false when no Lua manager exists. Errors in the step end that task.
  using AsyncRunner = std::function<bool(std::function<void()> step)>;
  static void SetAsyncRunner(AsyncRunner runner) { Runner() = std::move(runner); }

  template <class... T>
  static void CallFunctionAsync(bool bDispose, const script::LuaFunctionPtr& luaFunc, T... args) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto& runner = Runner();
    if (!runner) return;
    runner([bDispose, luaFunc, args...] { CallFunction(bDispose, luaFunc, args...); });
  }

 private:
  static AsyncRunner& Runner() {
    static AsyncRunner runner;
    return runner;
  }
};
