// The metatables of the value kinds: boxed 64-bit integers, array objects, and the vector,
// rotation, colour and rectangle tables.

#include <charconv>
#include <cstdio>

#include "core/script/ScriptStack.h"

namespace script {
namespace detail {

// ---- metatables of the value kinds -------------------------------------------------------
namespace {

// Reads a 64-bit integer from either boxed form, then falls back to what Int64At accepts, which
// counts as signed. A UInt64 box leaves its raw bits in v with isUnsigned set, so callers cast v
// back before using it.
bool BoxAt(lua_State* L, int idx, int64_t& v, bool& isUnsigned) {
  if (auto* b = ToUd<Int64Box>(L, idx, UdKind::Int64)) {
    v = b->value;
    isUnsigned = false;
    return true;
  }
  if (auto* b = ToUd<Int64Box>(L, idx, UdKind::UInt64)) {
    v = b->value;
    isUnsigned = true;
    return true;
  }
  bool boxed;
  isUnsigned = false;
  return Int64At(L, idx, v, boxed);
}

int Int64ToString(lua_State* L) {
  int64_t v = 0;
  bool u = false;
  BoxAt(L, 1, v, u);
  // The longest results, -9223372036854775808 and 18446744073709551615, have 20 characters, so the
  // conversion can't run out of room and ec is dropped. to_chars writes no terminator, hence the
  // explicit length below.
  char buf[32];
  auto [end, ec] = u ? std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(v))
                     : std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  lua_pushlstring(L, buf, static_cast<size_t>(end - buf));
  return 1;
}

template <class Op>
int Int64Compare(lua_State* L, Op op) {
  int64_t a = 0, b = 0;
  bool ua = false, ub = false;
  bool ok = BoxAt(L, 1, a, ua) && BoxAt(L, 2, b, ub);
  // An operand that can't be read as a 64-bit integer makes the comparison false instead of
  // raising an error.
  if (!ok) {
    lua_pushboolean(L, 0);
    return 1;
  }
  // An unsigned 18446744073709551615 is stored as the bits of -1, so without the cast it would
  // order below 1.
  bool r = (ua || ub) ? op(static_cast<uint64_t>(a), static_cast<uint64_t>(b)) : op(a, b);
  lua_pushboolean(L, r);
  return 1;
}

int Int64Eq(lua_State* L) {
  return Int64Compare(L, [](auto a, auto b) { return a == b; });
}
int Int64Lt(lua_State* L) {
  return Int64Compare(L, [](auto a, auto b) { return a < b; });
}
int Int64Le(lua_State* L) {
  return Int64Compare(L, [](auto a, auto b) { return a <= b; });
}

ArrayBox* ArrayAt(lua_State* L, int idx) { return ToUd<ArrayBox>(L, idx, UdKind::Array); }

int ArrayIndex(lua_State* L) {
  ArrayBox* a = ArrayAt(L, 1);
  if (!a) return 0;
  size_t n = a->ops->size(a->vec.get());
  if (lua_type(L, 2) == LUA_TNUMBER) {
    double d = lua_tonumber(L, 2);
    // Script indices start at 1: with n = 3, index 3 reads element 2, while 0, 4, 2.5 and NaN fail
    // this test and read as nil.
    if (d >= 1 && d <= static_cast<double>(n) && d == std::floor(d)) {
      std::string err;
      try {
        a->ops->push(L, a->vec.get(), static_cast<size_t>(d) - 1);
        return 1;
      } catch (const std::exception& e) {
        err = e.what();
      }
      // Raised after the handler has ended, since lua_error does not return and would leave the
      // caught exception unfinished. Level 1 puts the position of the indexing script line in
      // front of the message.
      luaL_where(L, 1);
      lua_pushlstring(L, err.data(), err.size());
      lua_concat(L, 2);
      return lua_error(L);
    }
    lua_pushnil(L);
    return 1;
  }
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "Length") == 0) {
    lua_pushnumber(L, static_cast<lua_Number>(n));
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

int ArrayNewIndex(lua_State* L) {
  ArrayBox* a = ArrayAt(L, 1);
  std::string err;
  if (!a) return 0;
  size_t n = a->ops->size(a->vec.get());
  // A key that is no number becomes 0, which the range test rejects; with n = 3, index 4 ends in
  // the same error, so an assignment can't append.
  double d = lua_type(L, 2) == LUA_TNUMBER ? lua_tonumber(L, 2) : 0;
  if (d >= 1 && d <= static_cast<double>(n) && d == std::floor(d)) {
    try {
      a->ops->set(L, a->vec.get(), static_cast<size_t>(d) - 1, 3);
      return 0;
    } catch (const std::exception& e) {
      err = e.what();
    }
  } else {
    err = "array index out of range";
  }
  luaL_where(L, 1);
  lua_pushlstring(L, err.data(), err.size());
  lua_concat(L, 2);
  return lua_error(L);
}

int ArrayLen(lua_State* L) {
  ArrayBox* a = ArrayAt(L, 1);
  lua_pushnumber(L, a ? static_cast<lua_Number>(a->ops->size(a->vec.get())) : 0);
  return 1;
}

int ArrayGc(lua_State* L) {
  // Lua owns the userdata's memory, so the destructor runs in place and nothing is freed here;
  // without this call, what the box holds would not be let go.
  if (ArrayBox* a = ArrayAt(L, 1)) a->~ArrayBox();
  return 0;
}

// Prints the components in the order of the metatable's __fields list, as in "(1, 2.5, 0)" for a
// Vector3. Six significant digits are kept, so 1234567 prints as 1.23457e+06.
int ValueToString(lua_State* L) {
  std::string out = "(";
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "__fields");
  int n = static_cast<int>(lua_objlen(L, -1));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    lua_rawget(L, 1);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (i > 1) out += ", ";
    out += buf;
  }
  out += ")";
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int NewMeta(lua_State* L, std::initializer_list<std::pair<const char*, lua_CFunction>> fns) {
  lua_newtable(L);
  for (const auto& [name, fn] : fns) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
  }
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// `Kind.New(a, b, ...)`: a value from its components, missing ones 0.
int ValueNew(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));  // metatable
  int meta = lua_gettop(L);
  lua_getfield(L, meta, "__fields");
  int fields = lua_gettop(L);
  int n = static_cast<int>(lua_objlen(L, fields));
  lua_createtable(L, 0, n);
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, fields, i);
    // The arguments sit from index 1 upward, below the tables pushed here. With too few of them,
    // index i lands on one of those tables or on the field name just pushed, none of which
    // converts to a number, so the component becomes 0.
    lua_pushnumber(L, lua_tonumber(L, i));
    lua_rawset(L, -3);
  }
  lua_pushvalue(L, meta);
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace

void InstallValueKinds(State& state) {
  lua_State* L = state.L();
  state.SetMetaRef(
      State::Meta::Int64,
      NewMeta(L, {{"__tostring", Int64ToString}, {"__eq", Int64Eq}, {"__lt", Int64Lt}, {"__le", Int64Le}}));
  state.SetMetaRef(
      State::Meta::UInt64,
      NewMeta(L, {{"__tostring", Int64ToString}, {"__eq", Int64Eq}, {"__lt", Int64Lt}, {"__le", Int64Le}}));
  state.SetMetaRef(State::Meta::Array, NewMeta(L, {{"__index", ArrayIndex},
                                                   {"__newindex", ArrayNewIndex},
                                                   {"__len", ArrayLen},
                                                   {"__gc", ArrayGc}}));
  const std::pair<State::Meta, std::vector<const char*>> kinds[] = {
      {State::Meta::Vector2, {"x", "y"}},           {State::Meta::Vector3, {"x", "y", "z"}},
      {State::Meta::Vector4, {"x", "y", "z", "w"}}, {State::Meta::Quaternion, {"x", "y", "z", "w"}},
      {State::Meta::Color, {"r", "g", "b", "a"}},   {State::Meta::Rect, {"x", "y", "width", "height"}}};
  for (const auto& [kind, fields] : kinds) {
    lua_newtable(L);
    // This inner table becomes the __fields list that New and __tostring walk, so the order given
    // above decides both argument order and print order.
    lua_newtable(L);
    for (size_t i = 0; i < fields.size(); ++i) {
      lua_pushstring(L, fields[i]);
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, -2, "__fields");
    // The metatable is its own __index, so a key missing from a value is looked up here, where New
    // also lives.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ValueToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, ValueNew, 1);
    lua_setfield(L, -2, "New");
    state.SetMetaRef(kind, luaL_ref(L, LUA_REGISTRYINDEX));
  }
}

}  // namespace detail
}  // namespace script
