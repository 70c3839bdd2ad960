// Arbitrary bytes through the scripts' protobuf reader: every read kind, nested slices and
// skips until the slice ends or the reader reports malformed input. An odd first byte takes the
// slice's bounds from the next 16 bytes as two doubles (huge, infinite and NaN ones included).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/script/ScriptState.h"
#include "core/script/pb/XLuaPb.h"

namespace {
constexpr const char* kWalk = R"lua(
local pb, bytes, i, j = ...
local function walk(r, depth)
  local n = 0
  while not r:eof() and n < 256 do
    n = n + 1
    local f, w = r:tag()
    if f == nil then return n end
    if w == 0 then if f % 3 == 0 then r:svarint() elseif f % 3 == 1 then r:int() else r:varint() end
    elseif w == 1 then if f % 2 == 0 then r:double() else r:sfixed64() end
    elseif w == 5 then if f % 2 == 0 then r:float() else r:fixed32() end
    elseif w == 2 then
      if depth < 8 and f % 2 == 0 then n = n + walk(r:sub(), depth + 1) else r:bytes() end
    else r:skip(w) end
  end
  return n
end
local ok, count = pcall(walk, i and pb.slice(bytes, i, j) or pb.slice(bytes), 0)
return ok and count or -1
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
  if (luaL_loadbuffer(L, kWalk, std::char_traits<char>::length(kWalk), "=walk") != 0) return 0;
  lua_getglobal(L, "__pb");
  int args = 2;
  if (size >= 17 && (data[0] & 1)) {
    double bounds[2];
    std::memcpy(bounds, data + 1, sizeof bounds);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 17), size - 17);
    lua_pushnumber(L, bounds[0]);
    lua_pushnumber(L, bounds[1]);
    args = 4;
  } else {
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  }
  if (lua_pcall(L, args, 1, 0) != 0) __builtin_trap();  // the walk catches every reader error itself
  volatile double result = lua_tonumber(L, -1);
  (void)result;
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
