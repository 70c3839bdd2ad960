/*
 * Encodes and decodes protobuf wire data for Lua through two userdata types: a writer that owns a
 * malloc'd buffer, and a slice that reads a Lua string pinned by a registry reference. The writing
 * methods check their argument, encode it through PutVarint or PutFixed, reserve space through
 * Grow and return the writer so that calls chain. The reading methods take bytes through
 * GetVarint, GetFixed or GetLength, which hand back an error text instead of raising, and the
 * method itself raises it. Integers of 2^53 and beyond cross to Lua boxed, smaller ones as plain
 * numbers. luaopen_zelmora_pb registers both metatables before it hands out the module table.
 */
#include "core/script/pb/XLuaPb.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "core/script/ScriptStack.h"

// Native functions here raise Lua errors with lua_error only from frames that hold no C++
// object with a destructor; every text is built in a plain buffer first.

namespace {

// The two names are registry keys for the metatables, and luaL_checkudata compares against them,
// so a slice passed where a writer is expected raises an error instead of being reinterpreted.
constexpr const char* kWriterMeta = "zelmora.pb.writer";
constexpr const char* kSliceMeta = "zelmora.pb.slice";
// A writer never grows past this: a script loop cannot take all memory through one buffer.
constexpr size_t kWriterLimit = 64u << 20;
constexpr double kExactLimit = 9007199254740992.0;  // 2^53: larger integers travel boxed

enum Wire { kVarint = 0, kFixed64 = 1, kBytes = 2, kStartGroup = 3, kEndGroup = 4, kFixed32 = 5 };

// Owns data, which WriterGc frees. size <= cap <= kWriterLimit holds throughout, and data stays
// null with cap 0 until the first byte is reserved.
struct Writer {
  char* data;
  size_t size;
  size_t cap;
};

// A read cursor over borrowed bytes. Reads keep pos <= size, so size - pos cannot wrap and gives
// the bytes left.
struct Slice {
  int ref;           // registry reference keeping the source string alive
  const char* data;  // the slice's first byte
  size_t size;
  size_t pos;
};

// lua_error does not return. The int result exists so that a caller can write return Fail(...) and
// the compiler sees a finished path.
int Fail(lua_State* L, const char* text) {
  lua_pushstring(L, text);
  return lua_error(L);
}

// ---- values from the stack -------------------------------------------------------------------
uint64_t CheckU64(lua_State* L, int idx) {
  // Yields a 64-bit pattern that the caller may read as signed or unsigned. A plain number and a
  // boxed integer are both accepted; anything else raises a type error.
  int64_t v = 0;
  bool boxed = false;
  if (lua_type(L, idx) == LUA_TNUMBER) {
    double d = lua_tonumber(L, idx);
    // The bound is 2^64, and d != d is true just for NaN. Converting either to an integer would be
    // undefined, so they are refused before any cast.
    if (d >= 18446744073709551616.0 || d != d)
      return static_cast<uint64_t>(Fail(L, "pb: number out of range"));
    // Values from 2^63 up to 2^64 do not fit int64_t and convert straight to unsigned. Smaller
    // ones go through the signed type, so -1 becomes 0xffffffffffffffff.
    if (d >= 9223372036854775808.0) return static_cast<uint64_t>(d);
    return static_cast<uint64_t>(script::TruncTo<int64_t>(d));
  }
  if (!script::detail::Int64At(L, idx, v, boxed)) {
    luaL_typerror(L, idx, "number");
    return 0;
  }
  return static_cast<uint64_t>(v);
}

double CheckDouble(lua_State* L, int idx) { return luaL_checknumber(L, idx); }

// asSigned chooses how the same 64 bits are read. The test runs on the value as a double and is
// strict: 2^53 + 1 rounds to 2^53, fails the comparison and is boxed, so no rounded integer
// reaches a script as a plain number.
void PushU64(lua_State* L, uint64_t v, bool asSigned) {
  if (asSigned) {
    int64_t s = static_cast<int64_t>(v);
    if (static_cast<double>(s) < kExactLimit && static_cast<double>(s) > -kExactLimit)
      lua_pushnumber(L, static_cast<lua_Number>(s));
    else
      script::detail::PushInt64(L, s, false);
  } else if (static_cast<double>(v) < kExactLimit) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
  } else {
    script::detail::PushInt64(L, static_cast<int64_t>(v), true);
  }
}

// Interleaves signs so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3. v >> 63 is
// all ones for a negative and flips every bit; the left shift is done unsigned so that it cannot
// overflow.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
// The low bit carries the sign. For 3, v >> 1 is 1 and the mask is -1, and 1 ^ -1 gives -2.
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// ---- writer ----------------------------------------------------------------------------------
Writer* ToWriter(lua_State* L) { return static_cast<Writer*>(luaL_checkudata(L, 1, kWriterMeta)); }

// Makes room for n more bytes; raises the error on the limit or a failed allocation.
char* Grow(lua_State* L, Writer* w, size_t n) {
  // Comparing with the room left, instead of adding first, keeps a huge n from wrapping. Past this
  // test size + n is at most the limit.
  if (n > kWriterLimit - w->size) {
    Fail(L, "pb: writer over its 64 MiB limit");
    return nullptr;
  }
  if (w->size + n > w->cap) {
    // Doubling makes repeated small writes cheap. An empty writer asked for 100 bytes goes from 64
    // to 128.
    size_t cap = w->cap ? w->cap : 64;
    while (cap < w->size + n) cap *= 2;
    if (cap > kWriterLimit) cap = kWriterLimit;
    // The result goes to a separate variable because a failed realloc leaves the old block
    // allocated; w->data must still point to it for WriterGc to free.
    char* grown = static_cast<char*>(std::realloc(w->data, cap));
    if (!grown) {
      Fail(L, "pb: out of memory");
      return nullptr;
    }
    w->data = grown;
    w->cap = cap;
  }
  // size already counts the n bytes here, so the caller must fill them all at once. The pointer
  // holds until the next Grow, which may move the buffer.
  char* at = w->data + w->size;
  w->size += n;
  return at;
}

// Emits seven bits at a time, lowest first, with the top bit set on each byte but the last. 150
// gives 0x96 0x01. Ten bytes cover 64 bits, and the do loop makes zero produce one byte. Encoding
// into buf first means Grow is asked once for the exact length.
void PutVarint(lua_State* L, Writer* w, uint64_t v) {
  unsigned char buf[10];
  int n = 0;
  do {
    unsigned char b = v & 0x7f;
    v >>= 7;
    buf[n++] = static_cast<unsigned char>(v ? b | 0x80 : b);
  } while (v);
  std::memcpy(Grow(L, w, static_cast<size_t>(n)), buf, static_cast<size_t>(n));
}

// Shifts bytes out lowest first, so the output is little-endian whatever the host's byte order.
void PutFixed(lua_State* L, Writer* w, uint64_t v, int bytes) {
  char* at = Grow(L, w, static_cast<size_t>(bytes));
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// lua_newuserdata leaves the memory unset. The fields are cleared before the metatable is
// attached, because from then on WriterGc may run and would free whatever data holds.
int WriterNew(lua_State* L) {
  auto* w = static_cast<Writer*>(lua_newuserdata(L, sizeof(Writer)));
  w->data = nullptr;
  w->size = 0;
  w->cap = 0;
  luaL_getmetatable(L, kWriterMeta);
  lua_setmetatable(L, -2);
  return 1;
}

// Leaves an empty writer behind, so a second run frees a null pointer, which does nothing.
int WriterGc(lua_State* L) {
  Writer* w = ToWriter(L);
  std::free(w->data);
  w->data = nullptr;
  w->size = w->cap = 0;
  return 0;
}

// Drops the arguments so that the userdata at index 1 is on top and becomes the result, as in
// w:tag(1, 0):varint(5).
int ReturnSelf(lua_State* L) {
  lua_settop(L, 1);
  return 1;
}

int WVarint(lua_State* L) {
  Writer* w = ToWriter(L);
  PutVarint(L, w, CheckU64(L, 2));  // negatives as ten-byte two's complement, as int32/int64 do
  return ReturnSelf(L);
}
// Zigzag keeps small negatives short: -1 is stored as 1 in one byte, where WVarint would use ten.
int WSVarint(lua_State* L) {
  Writer* w = ToWriter(L);
  PutVarint(L, w, ZigZag(static_cast<int64_t>(CheckU64(L, 2))));
  return ReturnSelf(L);
}
// Keeps the low 32 bits, so one function serves fixed32 and sfixed32: -1 is written as four 0xff
// bytes, and 2^32 + 5 is written as 5.
int WFixed32(lua_State* L) {
  Writer* w = ToWriter(L);
  PutFixed(L, w, CheckU64(L, 2) & 0xffffffffu, 4);
  return ReturnSelf(L);
}
int WFixed64(lua_State* L) {
  Writer* w = ToWriter(L);
  PutFixed(L, w, CheckU64(L, 2), 8);
  return ReturnSelf(L);
}
// The value is rounded to single precision first. memcpy takes its bits without the undefined
// behaviour of reading a float through an integer pointer.
int WFloat(lua_State* L) {
  Writer* w = ToWriter(L);
  float f = static_cast<float>(CheckDouble(L, 2));
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutFixed(L, w, bits, 4);
  return ReturnSelf(L);
}
int WDouble(lua_State* L) {
  Writer* w = ToWriter(L);
  double d = CheckDouble(L, 2);
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutFixed(L, w, bits, 8);
  return ReturnSelf(L);
}
// Writes the length as a varint, then the payload: "hi" becomes 02 68 69. An empty string is just
// the zero length byte.
int WBytes(lua_State* L) {
  Writer* w = ToWriter(L);
  size_t n = 0;
  const char* s = luaL_checklstring(L, 2, &n);
  PutVarint(L, w, n);
  if (n) std::memcpy(Grow(L, w, n), s, n);
  return ReturnSelf(L);
}
// Appends the bytes with no length in front, for data that is already encoded.
int WRaw(lua_State* L) {
  Writer* w = ToWriter(L);
  size_t n = 0;
  const char* s = luaL_checklstring(L, 2, &n);
  if (n) std::memcpy(Grow(L, w, n), s, n);
  return ReturnSelf(L);
}
// The key is field * 8 + wire, so field 1 with wire type 2 becomes 10. The largest field number is
// 2^29 - 1.
int WTag(lua_State* L) {
  Writer* w = ToWriter(L);
  lua_Number field = luaL_checknumber(L, 2);
  lua_Number wire = luaL_checknumber(L, 3);
  // The negated range test also rejects NaN and runs first, so the cast after it is in range. The
  // cast then exposes fractions: 1.5 turns into 1 and no longer matches.
  if (!(field >= 1 && field <= 536870911.0) || field != static_cast<double>(static_cast<int64_t>(field)))
    return Fail(L, "pb: field number out of range");
  if (!(wire >= 0 && wire <= 5) || wire != static_cast<double>(static_cast<int>(wire)))
    return Fail(L, "pb: unknown wire type");
  PutVarint(L, w, (static_cast<uint64_t>(field) << 3) | static_cast<uint64_t>(wire));
  return ReturnSelf(L);
}
// Lua copies the bytes, so the writer can go on growing or be reset afterwards. data is null
// before the first write, hence the literal.
int WResult(lua_State* L) {
  Writer* w = ToWriter(L);
  lua_pushlstring(L, w->data ? w->data : "", w->size);
  return 1;
}
int WLen(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(ToWriter(L)->size));
  return 1;
}
// Keeps the allocated buffer, so a writer reused for many messages need not grow again.
int WReset(lua_State* L) {
  ToWriter(L)->size = 0;
  return ReturnSelf(L);
}

// ---- slice reader ----------------------------------------------------------------------------
Slice* ToSlice(lua_State* L) { return static_cast<Slice*>(luaL_checkudata(L, 1, kSliceMeta)); }

// pb.slice(s [, i [, j]]): bytes i..j of s (1-based, inclusive, as string.sub counts).
int SliceNew(lua_State* L) {
  // A number argument is converted to a string in place, so stack slot 1 holds the very string
  // that s points into; that slot is what gets referenced below.
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  lua_Number i = luaL_optnumber(L, 2, 1);
  lua_Number j = luaL_optnumber(L, 3, static_cast<lua_Number>(n));
  // Both bounds are clamped as numbers before they become sizes: a huge, infinite or NaN bound
  // has no size.
  const lua_Number length = static_cast<lua_Number>(n);
  // Both tests are negated so that NaN falls into the clamp too. A negative bound is clamped, not
  // counted from the end: i of -1 becomes 1 and j of -1 becomes 0, an empty slice.
  if (!(i >= 1)) i = 1;
  if (i > length + 1) i = length + 1;
  if (!(j <= length)) j = length;
  if (j < 0) j = 0;
  // Turns the inclusive 1-based pair into a zero-based half-open range. For "hello" with 2 and 4,
  // first is 1 and last is 4, giving the three bytes "ell". i greater than j gives size 0.
  size_t first = static_cast<size_t>(i) - 1;
  size_t last = static_cast<size_t>(j);
  auto* slice = static_cast<Slice*>(lua_newuserdata(L, sizeof(Slice)));
  slice->ref = LUA_NOREF;
  slice->data = s + (first < n ? first : n);
  slice->size = last > first ? last - first : 0;
  slice->pos = 0;
  luaL_getmetatable(L, kSliceMeta);
  lua_setmetatable(L, -2);
  // ref stays LUA_NOREF until luaL_ref succeeds, so if that call raises, the finaliser has nothing
  // to release. Until then the argument on the stack keeps the string alive.
  lua_pushvalue(L, 1);
  slice->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return 1;
}

// Once the reference is given up the string may be collected, so the slice is also emptied: a
// later read finds its end instead of touching data.
int SliceGc(lua_State* L) {
  Slice* s = ToSlice(L);
  if (s->ref != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, s->ref);
  s->ref = LUA_NOREF;
  s->size = s->pos = 0;
  return 0;
}

// Rebuilds the value from seven-bit groups, lowest first: 0x96 0x01 gives 22 + (1 << 7) = 150. pos
// moves with each byte taken, even when the read then fails.
bool GetVarint(Slice* s, uint64_t& out, const char*& err) {
  uint64_t v = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (s->pos >= s->size) {
      err = "pb: truncated varint";
      return false;
    }
    auto b = static_cast<unsigned char>(s->data[s->pos++]);
    // The tenth byte has room for bit 63 alone. Anything above 1 would lose bits or, with 0x80
    // set, ask for an eleventh byte.
    if (shift == 63 && b > 1) {
      err = "pb: varint too long";
      return false;
    }
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) {
      out = v;
      return true;
    }
  }
  err = "pb: varint too long";
  return false;
}

// Checks the whole width against what is left before reading, so a failure leaves pos where it
// was.
bool GetFixed(Slice* s, int bytes, uint64_t& out, const char*& err) {
  if (s->size - s->pos < static_cast<size_t>(bytes)) {
    err = bytes == 4 ? "pb: truncated fixed32" : "pb: truncated fixed64";
    return false;
  }
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<uint64_t>(static_cast<unsigned char>(s->data[s->pos + i])) << (8 * i);
  s->pos += static_cast<size_t>(bytes);
  out = v;
  return true;
}

// Reads the bits as unsigned, so a field written from -1 comes back as a boxed 2^64 - 1; RInt
// gives -1 for the same bytes.
int RVarint(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetVarint(s, v, err)) return Fail(L, err);
  PushU64(L, v, false);
  return 1;
}
// A varint read as a signed 64-bit value (int32/int64 fields carry negatives so).
int RInt(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetVarint(s, v, err)) return Fail(L, err);
  PushU64(L, v, true);
  return 1;
}
int RSVarint(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetVarint(s, v, err)) return Fail(L, err);
  PushU64(L, static_cast<uint64_t>(UnZigZag(v)), true);
  return 1;
}
// Any 32-bit value is exact in a double, so neither 32-bit reader needs PushU64.
int RFixed32(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetFixed(s, 4, v, err)) return Fail(L, err);
  lua_pushnumber(L, static_cast<lua_Number>(v));
  return 1;
}
// Narrowing to 32 bits before the signed cast restores the sign: 0xffffffff becomes -1, not
// 4294967295.
int RSFixed32(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetFixed(s, 4, v, err)) return Fail(L, err);
  lua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(static_cast<uint32_t>(v))));
  return 1;
}
int RFixed64(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetFixed(s, 8, v, err)) return Fail(L, err);
  PushU64(L, v, false);
  return 1;
}
int RSFixed64(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetFixed(s, 8, v, err)) return Fail(L, err);
  PushU64(L, v, true);
  return 1;
}
int RFloat(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetFixed(s, 4, v, err)) return Fail(L, err);
  auto bits = static_cast<uint32_t>(v);
  float f;
  std::memcpy(&f, &bits, 4);
  lua_pushnumber(L, f);
  return 1;
}
int RDouble(lua_State* L) {
  Slice* s = ToSlice(L);
  uint64_t v;
  const char* err = nullptr;
  if (!GetFixed(s, 8, v, err)) return Fail(L, err);
  double d;
  std::memcpy(&d, &v, 8);
  lua_pushnumber(L, d);
  return 1;
}
// Leaves pos on the first payload byte; the caller moves past the payload. The length is compared
// in 64 bits before it is narrowed to size_t.
bool GetLength(Slice* s, size_t& n, const char*& err) {
  uint64_t len;
  if (!GetVarint(s, len, err)) return false;
  if (len > s->size - s->pos) {
    err = "pb: length past the end";
    return false;
  }
  n = static_cast<size_t>(len);
  return true;
}
int RBytes(lua_State* L) {
  Slice* s = ToSlice(L);
  size_t n;
  const char* err = nullptr;
  if (!GetLength(s, n, err)) return Fail(L, err);
  lua_pushlstring(L, s->data + s->pos, n);
  s->pos += n;
  return 1;
}
// A length-delimited field as a new slice over the same string (nested messages, packed lists).
int RSub(lua_State* L) {
  // The new slice takes its own reference to the source string, so it stays usable after its
  // parent is collected.
  Slice* s = ToSlice(L);
  size_t n;
  const char* err = nullptr;
  if (!GetLength(s, n, err)) return Fail(L, err);
  auto* sub = static_cast<Slice*>(lua_newuserdata(L, sizeof(Slice)));
  sub->data = s->data + s->pos;
  sub->size = n;
  sub->pos = 0;
  // ref is filled in before the metatable is attached, so SliceGc cannot see it unset. The
  // parent's reference keeps the string alive meanwhile.
  lua_rawgeti(L, LUA_REGISTRYINDEX, s->ref);
  sub->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  luaL_getmetatable(L, kSliceMeta);
  lua_setmetatable(L, -2);
  s->pos += n;
  return 1;
}
// Returns nil at a clean end, so a script can loop until the field is nil; a key cut short still
// raises. A key of 10 splits into field 1 and wire type 2.
int RTag(lua_State* L) {
  Slice* s = ToSlice(L);
  if (s->pos >= s->size) {
    lua_pushnil(L);
    return 1;
  }
  uint64_t key;
  const char* err = nullptr;
  if (!GetVarint(s, key, err)) return Fail(L, err);
  uint64_t wire = key & 7;
  uint64_t field = key >> 3;
  if (wire > 5) return Fail(L, "pb: unknown wire type");
  if (field == 0 || field > 536870911u) return Fail(L, "pb: field number out of range");
  lua_pushnumber(L, static_cast<lua_Number>(field));
  lua_pushnumber(L, static_cast<lua_Number>(wire));
  return 2;
}
// Reads the value and discards it, using the wire type that RTag returned. NaN and out-of-range
// types map to -1 and, like the two group types, raise an error.
int RSkip(lua_State* L) {
  Slice* s = ToSlice(L);
  lua_Number w = luaL_checknumber(L, 2);
  int wire = w >= 0 && w <= 5 ? static_cast<int>(w) : -1;
  uint64_t v;
  size_t n;
  const char* err = nullptr;
  bool ok = false;
  if (wire == kVarint)
    ok = GetVarint(s, v, err);
  else if (wire == kFixed64)
    ok = GetFixed(s, 8, v, err);
  else if (wire == kFixed32)
    ok = GetFixed(s, 4, v, err);
  else if (wire == kBytes) {
    ok = GetLength(s, n, err);
    if (ok) s->pos += n;
  } else
    err = "pb: cannot skip this wire type";
  if (!ok) return Fail(L, err);
  return ReturnSelf(L);
}
int REof(lua_State* L) {
  Slice* s = ToSlice(L);
  lua_pushboolean(L, s->pos >= s->size);
  return 1;
}
// 1-based and relative to this slice, so a slice made by sub starts at 1 again.
int RPos(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(ToSlice(L)->pos + 1));
  return 1;
}
// The full size of the slice, which reading does not reduce.
int RLen(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(ToSlice(L)->size));
  return 1;
}

// ---- module functions ----------------------------------------------------------------------
int MVarint(lua_State* L) {
  // a one-field buffer without a writer
  unsigned char buf[10];
  uint64_t v = CheckU64(L, 1);
  int n = 0;
  do {
    unsigned char b = v & 0x7f;
    v >>= 7;
    buf[n++] = static_cast<unsigned char>(v ? b | 0x80 : b);
  } while (v);
  lua_pushlstring(L, reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  return 1;
}
int MZigZag(lua_State* L) {
  PushU64(L, ZigZag(static_cast<int64_t>(CheckU64(L, 1))), false);
  return 1;
}
int MUnZigZag(lua_State* L) {
  PushU64(L, static_cast<uint64_t>(UnZigZag(CheckU64(L, 1))), true);
  return 1;
}

// Stores the metatable in the registry under meta, with the methods in a separate __index table.
// The __metatable field makes getmetatable return "locked" and setmetatable fail, so scripts
// cannot reach __gc that way.
void Methods(lua_State* L, const char* meta, const luaL_Reg* methods, lua_CFunction gc) {
  luaL_newmetatable(L, meta);
  lua_newtable(L);
  luaL_register(L, nullptr, methods);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, gc);
  lua_setfield(L, -2, "__gc");
  lua_pushliteral(L, "locked");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

}  // namespace

extern "C" int luaopen_zelmora_pb(lua_State* L) {
  // Signed and unsigned names share a function where the bytes are the same, as with varint and
  // int. The reader needs separate ones, because there the name decides the sign.
  static const luaL_Reg writer[] = {
      {"varint", WVarint},    {"int", WVarint},      {"svarint", WSVarint},  {"fixed32", WFixed32},
      {"sfixed32", WFixed32}, {"fixed64", WFixed64}, {"sfixed64", WFixed64}, {"float", WFloat},
      {"double", WDouble},    {"bytes", WBytes},     {"raw", WRaw},          {"tag", WTag},
      {"result", WResult},    {"len", WLen},         {"reset", WReset},      {nullptr, nullptr}};
  static const luaL_Reg slice[] = {{"varint", RVarint},     {"int", RInt},           {"svarint", RSVarint},
                                   {"fixed32", RFixed32},   {"sfixed32", RSFixed32}, {"fixed64", RFixed64},
                                   {"sfixed64", RSFixed64}, {"float", RFloat},       {"double", RDouble},
                                   {"bytes", RBytes},       {"sub", RSub},           {"tag", RTag},
                                   {"skip", RSkip},         {"eof", REof},           {"pos", RPos},
                                   {"len", RLen},           {nullptr, nullptr}};
  static const luaL_Reg module[] = {{"writer", WriterNew}, {"slice", SliceNew},     {"varint", MVarint},
                                    {"zigzag", MZigZag},   {"unzigzag", MUnZigZag}, {nullptr, nullptr}};
  // Both metatables must be registered before a script can call writer or slice, which look them
  // up by name.
  Methods(L, kWriterMeta, writer, WriterGc);
  Methods(L, kSliceMeta, slice, SliceGc);
  lua_newtable(L);
  luaL_register(L, nullptr, module);
  const std::pair<const char*, int> wires[] = {{"VARINT", kVarint},      {"FIXED64", kFixed64},
                                               {"BYTES", kBytes},        {"START_GROUP", kStartGroup},
                                               {"END_GROUP", kEndGroup}, {"FIXED32", kFixed32}};
  for (const auto& [name, value] : wires) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, name);
  }
  return 1;
}
