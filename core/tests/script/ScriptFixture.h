#pragma once
// A fresh script state per test with helpers to run snippets and read their results or errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/script/ScriptClass.h"
#include "core/script/ScriptState.h"

namespace script::testing {

class ScriptTest : public ::testing::Test {
 protected:
  State state;
  lua_State* L = state.L();

  // Runs a chunk that returns one value and gives it as text ("nil" for nil).
  std::string Eval(const std::string& code) {
    StackGuard guard(L);
    state.DoString("__result = tostring((function() " + code + " end)())");
    lua_getglobal(L, "__result");
    size_t n = 0;
    const char* text = lua_tolstring(L, -1, &n);
    std::string out(text, n);
    lua_pushnil(L);
    lua_setglobal(L, "__result");
    return out;
  }
  // Runs a chunk expected to fail and gives the error text ("" when it did not fail).
  std::string Error(const std::string& code) {
    try {
      state.DoString(code);
    } catch (const ScriptError& e) {
      return e.what();
    }
    return "";
  }
};

}  // namespace script::testing
