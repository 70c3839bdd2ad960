/*
 * Limits load and loadstring to text chunks and removes some native modules and debug functions
 * from the script's reach. CloseNativeDoors installs Load under both names; Load gathers the
 * source from a string or a reader and hands it to LoadTextChunk, which refuses bytecode before
 * the Lua loader sees it. PushLoadResult then turns the status into what the script receives.
 * CloseNativeDoors needs the package and debug libraries already open, since it edits their
 * tables.
 */
#include "core/script/ScriptSandbox.h"

#include <exception>

#include "core/script/ScriptState.h"

namespace script {

namespace {

constexpr char kBytecodeMark = '\x1b';

// Expects the compiled function or the error message on top of the stack. On failure nil goes
// beneath the message, so the script receives nil, then the message.
int PushLoadResult(lua_State* L, int status, int envIdx) {
  if (status == 0) {
    if (lua_istable(L, envIdx)) {
      lua_pushvalue(L, envIdx);
      lua_setfenv(L, -2);
    }
    return 1;
  }
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// load(chunk [, chunkname [, mode [, env]]]): a string or a reader function; the mode is always
// text. A reader's pieces are gathered first, so the whole chunk is judged at once.
int Load(lua_State* L) {
  const char* name = luaL_optstring(L, 2, nullptr);
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    // Pads or cuts the arguments to four, so index 4 is nil when no environment was given and the
    // chunk keeps its default one.
    lua_settop(L, 4);
    return PushLoadResult(L, LoadTextChunk(L, {s, n}, name ? name : s), 4);
  }
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 4);
  std::string text;
  std::string error;
  try {
    for (;;) {
      lua_pushvalue(L, 1);
      // The protected call keeps a reader's error from jumping past the C++ strings above, which
      // could skip their destructors.
      if (lua_pcall(L, 0, 1, 0) != 0) {
        const char* msg = lua_tostring(L, -1);
        error = msg ? msg : "error in the reader function";
        break;
      }
      if (lua_isnil(L, -1)) break;
      if (lua_type(L, -1) != LUA_TSTRING) {
        error = "reader function must return a string";
        break;
      }
      size_t n = 0;
      const char* piece = lua_tolstring(L, -1, &n);
      if (n == 0) break;
      text.append(piece, n);
      lua_pop(L, 1);
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  lua_settop(L, 4);
  if (!error.empty()) {
    lua_pushnil(L);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  return PushLoadResult(L, LoadTextChunk(L, text, name ? name : "=(load)"), 4);
}

}  // namespace

bool IsBinaryChunk(std::string_view b) {
  size_t i = 0;
  if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  if (i < b.size() && b[i] == '#') {
    while (i < b.size() && b[i] != '\n' && b[i] != '\r') ++i;
    if (i < b.size()) {
      const char eol = b[i++];
      // A mixed pair counts as one line end: in "#x\r\n" followed by the mark, i goes from 2 to 4
      // and the mark is found. Of "\n\n" only the first is skipped.
      if (i < b.size() && (b[i] == '\n' || b[i] == '\r') && b[i] != eol) ++i;
    }
  }
  return i < b.size() && b[i] == kBytecodeMark;
}

std::string BinaryChunkRefused(std::string_view chunkName) {
  if (!chunkName.empty() && (chunkName.front() == '=' || chunkName.front() == '@'))
    chunkName.remove_prefix(1);
  if (chunkName.size() > 60) chunkName = chunkName.substr(0, 60);
  return "attempt to load a binary chunk (" + std::string(chunkName) + "): scripts load text chunks only";
}

int LoadTextChunk(lua_State* L, std::string_view bytes, const char* chunkName) {
  if (IsBinaryChunk(bytes)) {
    const std::string text = BinaryChunkRefused(chunkName);
    lua_pushlstring(L, text.data(), text.size());
    return LUA_ERRSYNTAX;
  }
  // The lexer's own check too, whatever it skips before the signature.
  return luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName, "t");
}

void CloseNativeDoors(lua_State* L) {
  StackGuard guard(L);
  lua_getglobal(L, "package");
  for (const char* table : {"preload", "loaded"}) {
    lua_getfield(L, -1, table);
    // Cleared in both tables, so require finds neither a loaded module nor a preloaded opener
    // under these names.
    for (const char* name : {"ffi", "string.buffer", "jit.util"}) {
      lua_pushnil(L);
      lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);

  lua_getglobal(L, "debug");
  for (const char* name : {"getupvalue", "setupvalue", "upvalueid", "upvaluejoin", "getregistry",
                           "getmetatable", "setmetatable", "setlocal"}) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);

  lua_pushcfunction(L, Load);
  lua_pushvalue(L, -1);
  lua_setglobal(L, "load");
  lua_setglobal(L, "loadstring");
}

}  // namespace script
