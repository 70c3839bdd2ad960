// Shared ground of the tests that check what a class table offers the scripts: the probe that
// lists a table's own entries, and a fixture with the whole registration bound, a temporary
// folder with a writable "root" and an "outside" the path guard refuses.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bindings/DelegateFactory.h"
#include "bindings/LuaBinder.h"
#include "core/script/ScriptState.h"
#include "core/tests/core_state.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"

namespace wrapstest {

// The tests' own window onto a closure's upvalues (the scripts' debug library has none):
// __upvalue(f, i) gives the i-th upvalue of f.
inline int UpvalueHook(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  if (!lua_getupvalue(L, 1, static_cast<int>(luaL_checkinteger(L, 2)))) lua_pushnil(L);
  return 1;
}
inline void InstallUpvalueHook(lua_State* L) { lua_register(L, "__upvalue", &UpvalueHook); }

// offered(cls) lists a class table's own entries, not its bases': "f" function, "rw"/"r"/"w"
// variables, "srw"/"sr"/"sw" static variables, "c=<value>" constants.
inline constexpr const char* kOfferedProbe = R"lua(
local up = __upvalue
function offered(cls)
  local C = Tovrin[cls]
  if C == nil or getmetatable(C) == nil then return "" end
  local mt = getmetatable(C)
  local consts, sget, sset = up(mt.__index, 1), up(mt.__index, 2), up(mt.__newindex, 1)
  local get, set = up(rawget(C, "__index"), 2), up(rawget(C, "__newindex"), 1)
  local out = {}
  for k, v in pairs(C) do
    if type(v) == "function" and not k:find("^__") then out[#out + 1] = k .. ":f" end
  end
  local function vars(g, s, prefix)
    local names = {}
    for k in pairs(g) do names[k] = true end
    for k in pairs(s) do names[k] = true end
    for k in pairs(names) do out[#out + 1] = k .. ":" .. prefix .. (g[k] and "r" or "") .. (s[k] and "w" or "") end
  end
  vars(get, set, "")
  vars(sget, sset, "s")
  for k, v in pairs(consts) do out[#out + 1] = k .. ":c=" .. tostring(v) end
  return table.concat(out, " ")
end
)lua";

inline std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "name:kind name:kind ..." as a name -> kind map.
inline std::map<std::string, std::string> ParseOffered(const std::string& offered) {
  std::map<std::string, std::string> got;
  for (const std::string& entry : Words(offered)) {
    auto colon = entry.find(':');
    got[entry.substr(0, colon)] = entry.substr(colon + 1);
  }
  return got;
}

class ScriptWrapsFixture : public ::testing::Test {
 protected:
  explicit ScriptWrapsFixture(const std::string& tag)
      : base(std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()))) {
    LuaBinder::Bind(state);
    DelegateFactory::Init();
    InstallUpvalueHook(L);
    state.DoString(kOfferedProbe);
    std::filesystem::create_directories(base / "root");
    std::filesystem::create_directories(base / "outside");
    XPathGuard::ResetRoots();
    XPathGuard::SetAllowedRoots({(base / "root").string()});
    SetGlobal("root", (base / "root").string());
    SetGlobal("outside", (base / "outside").string());
  }
  ~ScriptWrapsFixture() override {
    XPathGuard::ResetRoots();
    std::filesystem::remove_all(base);
  }

  void SetGlobal(const char* name, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setglobal(L, name);
  }
  // A global as text: strings as they are, nil and booleans by name.
  std::string Global(const char* name) {
    script::StackGuard guard(L);
    lua_getglobal(L, name);
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    if (s) return std::string(s, n);
    return lua_isnil(L, -1) ? "nil" : lua_toboolean(L, -1) ? "true" : "false";
  }
  // The error text of a chunk, or "no error".
  std::string Error(const std::string& code) {
    try {
      state.DoString(code);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }
  // A global function called with one text argument; its first result as text.
  std::string Call(const char* fn, const std::string& arg = "") {
    script::StackGuard guard(L);
    lua_getglobal(L, fn);
    lua_pushstring(L, arg.c_str());
    if (lua_pcall(L, 1, 1, 0) != 0) return std::string("error ") + lua_tostring(L, -1);
    const char* s = lua_tostring(L, -1);
    return s ? s : "";
  }
  std::map<std::string, std::string> Offered(const std::string& cls) {
    return ParseOffered(Call("offered", cls));
  }

  coretest::FreshCoreState fresh;  // ahead of the world: reset again once the world is gone
  engine::World world;
  script::State state;
  lua_State* L = state.L();
  std::filesystem::path base;
};

}  // namespace wrapstest
