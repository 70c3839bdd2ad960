#pragma once
// Shared fixtures of the thread framework tests: a recording script function, bounded waiting,
// and a queue that is open for the test's duration.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/script/ScriptState.h"
#include "core/script/XLuaCallUtil.h"

namespace thread_test {

// A script state whose function `record` appends "lua:<ret>:<result>:<target>" to the script
// table `journal`; asynchronous script calls run at once, as the Lua manager's one-step tasks do.
class ScriptJournal {
 public:
  ScriptJournal() {
    state.DoString(
        "journal = {} record = function(ret, result, rate, target) "
        "journal[#journal + 1] = 'lua:' .. ret .. ':' .. result .. ':' .. target end");
    XLuaCallUtil::SetAsyncRunner([](std::function<void()> step) {
      step();
      return true;
    });
  }
  ~ScriptJournal() { XLuaCallUtil::SetAsyncRunner(nullptr); }

  // A new held reference to `record`.
  script::LuaFunctionPtr Record() {
    lua_getglobal(state.L(), "record");
    script::LuaFunctionPtr function = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    return function;
  }
  void Note(const std::string& entry) { state.DoString("journal[#journal + 1] = '" + entry + "'"); }
  std::string Journal() {
    lua_State* L = state.L();
    const int top = lua_gettop(L);
    state.DoString("text = table.concat(journal, ',')");
    lua_getglobal(L, "text");
    std::string text = lua_tostring(L, -1);
    lua_settop(L, top);
    return text;
  }

  script::State state;
};

// Waits until `done` holds, polling; false after `limit`.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Opens the event queue (as a live thread manager does) and empties it afterwards.
class OpenQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    XThreadEventQueue::Open();
    XThreadBase::SetErrorPause(std::chrono::milliseconds(1));
  }
  void TearDown() override { XThreadEventQueue::Close(); }
};

}  // namespace thread_test
