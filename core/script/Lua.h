#pragma once
// The LuaJIT C API and the openers of the native modules linked into the state.
// lua-cjson's and LPeg's headers lack extern "C" (and the safe cjson opener), so the openers
// are declared here; their other bare C names (match, compile, strbuf_*) are never reused.

#include <lua.hpp>

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
}
