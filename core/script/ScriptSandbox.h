#pragma once
// What a script state leaves out of LuaJIT's standard libraries: every way from a script to
// native code other than the binding tables.
//
// - `ffi` and `string.buffer` are gone from package.preload and package.loaded: both hand out raw
//   pointers (cdata) that read and write any memory; so is `jit.util`, which reads constants and
//   upvalues of any function.
// - `load` and `loadstring` take text chunks only. LuaJIT does not verify bytecode, so a binary
//   chunk could do anything; one is refused with BinaryChunkRefused().
// - debug.getupvalue, setupvalue, upvalueid, upvaluejoin, getregistry, getmetatable, setmetatable
//   and setlocal are gone: they reach the upvalues, registry entries and metatables behind the
//   runtime's own closures and the stack slots of native frames. debug.traceback, getinfo,
//   getlocal and the hooks stay.

#include <string>
#include <string_view>

#include "core/script/Lua.h"

namespace script {

// Applies the above to a state fresh from luaL_openlibs.
void CloseNativeDoors(lua_State* L);

// Whether LuaJIT would read these bytes as bytecode: its lexer skips a UTF-8 mark and a first
// line starting with "#" before it looks for the bytecode signature.
bool IsBinaryChunk(std::string_view bytes);

// The error text of a refused binary chunk.
std::string BinaryChunkRefused(std::string_view chunkName);

// luaL_loadbuffer for text only: pushes the function (0) or the error text (a load error).
int LoadTextChunk(lua_State* L, std::string_view bytes, const char* chunkName);

}  // namespace script
