// The scripts' protobuf writer and reader: values chosen by the bytes are written, read back
// field by field and compared; a mismatch or a reader error traps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/script/ScriptState.h"
#include "core/script/pb/XLuaPb.h"

namespace {
constexpr const char* kRoundTrip = R"lua(
local pb, data = ...
local w, expect, pos = pb.writer(), {}, 1
local function byte() local b = data:byte(pos) or 0 pos = pos + 1 return b end
local function num(k) local v = 0 for _ = 1, k do v = v * 256 + byte() end return v end
while pos <= #data and #expect < 256 do
  local op, field = byte() % 8, 1 + byte() % 2000
  local e
  if op == 0 then e = {0, "varint", num(6)} w:tag(field, 0):varint(e[3])
  elseif op == 1 then e = {0, "svarint", num(6) - 2^47} w:tag(field, 0):svarint(e[3])
  elseif op == 2 then e = {0, "int", num(6) - 2^47} w:tag(field, 0):int(e[3])
  elseif op == 3 then e = {5, "fixed32", num(4)} w:tag(field, 5):fixed32(e[3])
  elseif op == 4 then e = {5, "sfixed32", num(4) - 2^31} w:tag(field, 5):sfixed32(e[3])
  elseif op == 5 then e = {1, "double", (num(6) - 2^47) / 1024} w:tag(field, 1):double(e[3])
  elseif op == 6 then e = {1, "sfixed64", num(6) - 2^47} w:tag(field, 1):sfixed64(e[3])
  else
    local n = byte() % 40
    e = {2, "bytes", data:sub(pos, pos + n - 1)}
    pos = pos + n
    w:tag(field, 2):bytes(e[3])
  end
  e.field = field
  expect[#expect + 1] = e
end
local r = pb.slice(w:result())
for _, e in ipairs(expect) do
  local f, wire = r:tag()
  if f ~= e.field or wire ~= e[1] then return false end
  if r[e[2]](r) ~= e[3] then return false end
end
return r:eof() and w:len() == #w:result()
)lua";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static script::State* state = [] {
    auto* s = new script::State();
    lua_pushcfunction(s->L(), luaopen_zelmora_pb);
    lua_call(s->L(), 0, 1);
    lua_setglobal(s->L(), "__pb");
    return s;
  }();
  lua_State* L = state->L();
  script::StackGuard guard(L);
  if (luaL_loadbuffer(L, kRoundTrip, std::char_traits<char>::length(kRoundTrip), "=roundtrip") != 0) return 0;
  lua_getglobal(L, "__pb");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 2, 1, 0) != 0 || !lua_toboolean(L, -1)) __builtin_trap();
  // The writer's buffer is freed by its collector step: run it now, or the leak check (which
  // cannot see into the state's own memory) reports the buffer.
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
