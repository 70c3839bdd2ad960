#pragma once
// The scripts' "pb" module: protobuf wire format by hand (varints, zigzag, fixed 32/64-bit
// values, floats, length-delimited fields), with a growing buffer writer and a reader over a
// slice of a string. Malformed input (a truncated value, a length past the end, an over-long
// varint, an unknown wire type) raises a script error naming the fault; nothing is read outside
// the slice.
//
//   local w = pb.writer()
//   w:tag(1, pb.VARINT):varint(150):tag(2, pb.BYTES):bytes("hi")
//   local r = pb.slice(w:result())
//   local field, wire = r:tag()       -- 1, 0
//   local n = r:varint()              -- 150

#include "core/script/Lua.h"

extern "C" int luaopen_zelmora_pb(lua_State* L);
