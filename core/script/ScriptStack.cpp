#include "core/script/ScriptStack.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <random>

namespace script {

namespace detail {

const uint64_t gSeal = [] {
  std::random_device rd;
  return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ 0x9e3779b97f4a7c15ull;
}();

void OpenPreloadedType(lua_State* L, TypeIdT type);  // ScriptClass.cpp

[[noreturn]] void ThrowType(lua_State* L, int idx, const std::string& expected) {
  throw TypeError(TypeErrorText(L, idx, expected));
}

namespace {
// The class table of `type` in this state, or of its nearest registered base; 0 if none.
TypeIdT RegisteredClass(State& state, TypeIdT type) {
  for (TypeIdT t = type; t != kNoType; t = Info(t).base) {
    const ClassSlot* slot = state.FindSlot(t);
    if (slot && slot->table > 0) return t;
  }
  return kNoType;
}
}  // namespace

void PushHostHandle(lua_State* L, TypeIdT type, void* ptr, std::shared_ptr<void> owner) {
  State& state = *State::Main();
  void* mem = lua_newuserdata(L, sizeof(Handle));
  auto* h = new (mem) Handle{{UdKind::Handle, type}, ptr, std::move(owner), {}, false};
  const ClassSlot* slot = state.FindSlot(type);
  int ref = slot ? slot->table : LUA_NOREF;
  if (ref <= 0 && Info(type).kind == TypeKind::Delegate) ref = state.MetaRef(State::Meta::Callback);
  if (ref <= 0) {
    // an unregistered class: usable through its nearest registered base, if any
    TypeIdT base = RegisteredClass(state, type);
    if (base != kNoType) {
      h->ptr = UpcastTo(ptr, type, base);
      h->head.type = base;
      ref = state.Slot(base).table;
    }
  }
  if (ref > 0) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_setmetatable(L, -2);
  } else {
    // without a class table the handle is inert; release its object at once
    h->~Handle();
    new (mem) Handle{{UdKind::Handle, kNoType}, nullptr, {}, {}, false};
  }
}

void* PushInlineHandle(lua_State* L, TypeIdT type, size_t size) {
  const ClassSlot* slot = State::Main()->FindSlot(type);
  if (!slot || slot->values <= 0) {
    lua_pushnil(L);
    return nullptr;
  }
  constexpr size_t kOffset = (sizeof(Handle) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                             alignof(std::max_align_t);
  auto* mem = static_cast<char*>(lua_newuserdata(L, kOffset + size));
  new (mem) Handle{{UdKind::Handle, type}, mem + kOffset, {}, {}, false};
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot->values);
  lua_setmetatable(L, -2);
  return mem + kOffset;
}

void PushEngineHandle(lua_State* L, TypeIdT type, engine::Object* obj) {
  State& state = *State::Main();
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.HandleCacheRef());
  int id = obj->GetInstanceID();
  lua_rawgeti(L, -1, id);
  if (Handle* cached = ToHandle(L, -1)) {
    // an object first seen through a base class is typed more precisely once known better
    if (type != cached->head.type && IsA(type, cached->head.type)) {
      TypeIdT cls = RegisteredClass(state, type);
      if (cls != kNoType && cls != cached->head.type) {
        cached->head.type = cls;
        lua_rawgeti(L, LUA_REGISTRYINDEX, state.Slot(cls).table);
        lua_setmetatable(L, -2);
      }
    }
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  const ClassSlot* own = state.FindSlot(type);
  if (!own || own->table <= 0) detail::OpenPreloadedType(L, type);
  TypeIdT cls = RegisteredClass(state, type);
  if (cls == kNoType) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  void* mem = lua_newuserdata(L, sizeof(Handle));
  new (mem) Handle{{UdKind::Handle, cls}, obj, {}, obj->weak_from_this(), true};
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.Slot(cls).table);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, id);
  lua_remove(L, -2);
}

void PushEnum(lua_State* L, TypeIdT type, int64_t value) {
  State& state = *State::Main();
  const ClassSlot* slot = state.FindSlot(type);
  if (!slot || slot->table <= 0) {
    lua_pushnumber(L, static_cast<lua_Number>(value));  // an enumeration not registered in this state
    return;
  }
  // declared values are cached so a value object keeps its identity as a table key
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot->getters);
  lua_pushnumber(L, static_cast<lua_Number>(value));
  lua_rawget(L, -2);
  if (lua_type(L, -1) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 2);
  auto* box = static_cast<EnumBox*>(lua_newuserdata(L, sizeof(EnumBox)));
  *box = EnumBox{{UdKind::Enum, type}, value};
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot->table);
  lua_setmetatable(L, -2);
}

void PushInt64(lua_State* L, int64_t value, bool isUnsigned) {
  auto* box = static_cast<Int64Box*>(lua_newuserdata(L, sizeof(Int64Box)));
  *box = Int64Box{{isUnsigned ? UdKind::UInt64 : UdKind::Int64, kNoType}, value};
  lua_rawgeti(L, LUA_REGISTRYINDEX,
              State::Main()->MetaRef(isUnsigned ? State::Meta::UInt64 : State::Meta::Int64));
  lua_setmetatable(L, -2);
}

bool Int64At(lua_State* L, int idx, int64_t& out, bool& isBoxed) {
  isBoxed = false;
  int t = lua_type(L, idx);
  if (t == LUA_TNUMBER) {
    out = TruncTo<int64_t>(lua_tonumber(L, idx));
    return true;
  }
  if (t == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    auto [end, ec] = std::from_chars(s, s + n, out);
    if (ec == std::errc() && end == s + n) return true;
    uint64_t u = 0;
    auto [end2, ec2] = std::from_chars(s, s + n, u);
    if (ec2 == std::errc() && end2 == s + n) {
      out = static_cast<int64_t>(u);
      return true;
    }
    return false;
  }
  auto* b = ToUd<Int64Box>(L, idx, UdKind::Int64);
  if (!b) b = ToUd<Int64Box>(L, idx, UdKind::UInt64);
  if (!b) return false;
  out = b->value;
  isBoxed = true;
  return true;
}

void PushArray(lua_State* L, std::shared_ptr<void> vec, const ArrayOps* ops) {
  void* mem = lua_newuserdata(L, sizeof(ArrayBox));
  new (mem) ArrayBox{{UdKind::Array, ops->elemType}, std::move(vec), ops};
  lua_rawgeti(L, LUA_REGISTRYINDEX, State::Main()->MetaRef(State::Meta::Array));
  lua_setmetatable(L, -2);
}

namespace {
const char* const kVecFields[] = {"x", "y", "z", "w"};
const char* const kColorFields[] = {"r", "g", "b", "a"};
const char* const kRectFields[] = {"x", "y", "width", "height"};

const char* const* FieldsOf(State::Meta kind) {
  switch (kind) {
    case State::Meta::Color:
      return kColorFields;
    case State::Meta::Rect:
      return kRectFields;
    default:
      return kVecFields;
  }
}
}  // namespace

void PushValue(lua_State* L, State::Meta kind, const float* comps, int n) {
  lua_createtable(L, 0, n);
  const char* const* fields = FieldsOf(kind);
  for (int i = 0; i < n; ++i) {
    lua_pushnumber(L, comps[i]);
    lua_setfield(L, -2, fields[i]);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, State::Main()->MetaRef(kind));
  lua_setmetatable(L, -2);
}

bool ValueAt(lua_State* L, int idx, State::Meta kind, float* comps, int n) {
  if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, State::Main()->MetaRef(kind));
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  if (!same) return false;
  idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
  const char* const* fields = FieldsOf(kind);
  for (int i = 0; i < n; ++i) {
    lua_pushstring(L, fields[i]);
    lua_rawget(L, idx);
    comps[i] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  return true;
}

// ---- metatables of the value kinds -------------------------------------------------------
namespace {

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
  if (!ok) {
    lua_pushboolean(L, 0);
    return 1;
  }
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
    if (d >= 1 && d <= static_cast<double>(n) && d == std::floor(d)) {
      std::string err;
      try {
        a->ops->push(L, a->vec.get(), static_cast<size_t>(d) - 1);
        return 1;
      } catch (const std::exception& e) {
        err = e.what();
      }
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
  if (ArrayBox* a = ArrayAt(L, 1)) a->~ArrayBox();
  return 0;
}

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
    lua_newtable(L);
    for (size_t i = 0; i < fields.size(); ++i) {
      lua_pushstring(L, fields[i]);
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, -2, "__fields");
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
