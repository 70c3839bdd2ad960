/*
 * Carries C++ values onto the Lua stack and reads some of them back. Most pushes allocate a
 * userdata, build a box with a sealed header in it and attach a metatable held in the registry;
 * small float values become tables tagged by their metatable instead. The reading side accepts a
 * value by that header or metatable, not by its shape. Registry references come from
 * State::Main(), so a State has to exist before these pushes run.
 */
#include "core/script/ScriptStack.h"

#include <charconv>
#include <random>

namespace script {

namespace detail {

// Drawn once per process and constant afterwards, so a box made early still matches when ToUd
// compares it later.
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
  // Walks from the type towards its root and stops at the first class with a table: for C deriving
  // from B deriving from A, with just A registered, the result is A. Valid registry references are
  // positive, hence the test against 0.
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
  // Lua hands out raw memory, so the Handle has to be constructed in place before anything reads
  // it or its smart pointers.
  auto* h = new (mem) Handle{{UdKind::Handle, type}, ptr, std::move(owner), {}, false};
  const ClassSlot* slot = state.FindSlot(type);
  int ref = slot ? slot->table : LUA_NOREF;
  if (ref <= 0 && Info(type).kind == TypeKind::Delegate) ref = state.MetaRef(State::Meta::Callback);
  if (ref <= 0) {
    // an unregistered class: usable through its nearest registered base, if any
    TypeIdT base = RegisteredClass(state, type);
    if (base != kNoType) {
      // An upcast may move the address, so ptr and head.type change together; HandleAs later
      // converts starting from head.type.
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
    // Lua frees a userdata block without running C++ destructors, and with no metatable there is
    // no finalizer to drop the owner. An empty Handle is rebuilt in the block so that ToHandle
    // still finds a valid one, which tests dead because ptr is null.
    new (mem) Handle{{UdKind::Handle, kNoType}, nullptr, {}, {}, false};
  }
}

void* PushInlineHandle(lua_State* L, TypeIdT type, size_t size) {
  const ClassSlot* slot = State::Main()->FindSlot(type);
  if (!slot || slot->values <= 0) {
    lua_pushnil(L);
    return nullptr;
  }
  // Rounds the Handle size up to the strictest standard alignment so the object can follow it: a
  // 72-byte Handle with an alignment of 16 gives (72 + 15) / 16 * 16 = 80.
  constexpr size_t kOffset = (sizeof(Handle) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                             alignof(std::max_align_t);
  auto* mem = static_cast<char*>(lua_newuserdata(L, kOffset + size));
  // The owner stays empty because the object lives in the same block as its handle, and ptr points
  // into that block.
  new (mem) Handle{{UdKind::Handle, type}, mem + kOffset, {}, {}, false};
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot->values);
  lua_setmetatable(L, -2);
  return mem + kOffset;
}

// Leaves one value on the stack: the cached handle, a new one, or nil when no class in the chain
// is registered. obj must not be null, since its instance id is the cache key.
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
        // The handle is retyped in place, so references the scripts already hold gain the more
        // precise class too. ptr needs no upcast, because engine handles store it as
        // engine::Object*.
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
  // Looked up after OpenPreloadedType, so that a class registered by that call is found before a
  // base is settled for.
  TypeIdT cls = RegisteredClass(state, type);
  if (cls == kNoType) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  void* mem = lua_newuserdata(L, sizeof(Handle));
  // The weak pointer comes from the object's own shared ownership; an object not held by a
  // shared_ptr would give an empty one and a handle that tests dead.
  new (mem) Handle{{UdKind::Handle, cls}, obj, {}, obj->weak_from_this(), true};
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.Slot(cls).table);
  lua_setmetatable(L, -2);
  // lua_rawseti pops what it stores, so a copy goes into the cache and the original stays as the
  // result.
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
  // A value without a cached object gets a new box on each push, so two pushes of it are different
  // table keys unless the metatable compares them.
  auto* box = static_cast<EnumBox*>(lua_newuserdata(L, sizeof(EnumBox)));
  *box = EnumBox{{UdKind::Enum, type}, value};
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot->table);
  lua_setmetatable(L, -2);
}

// An unsigned value travels as its bit pattern: the largest uint64 arrives here as -1 with
// isUnsigned set, and the kind in the header tells the two apart.
void PushInt64(lua_State* L, int64_t value, bool isUnsigned) {
  auto* box = static_cast<Int64Box*>(lua_newuserdata(L, sizeof(Int64Box)));
  *box = Int64Box{{isUnsigned ? UdKind::UInt64 : UdKind::Int64, kNoType}, value};
  lua_rawgeti(L, LUA_REGISTRYINDEX,
              State::Main()->MetaRef(isUnsigned ? State::Meta::UInt64 : State::Meta::Int64));
  lua_setmetatable(L, -2);
}

// Accepts a number, decimal text or a boxed integer; out is meaningful only when the result is
// true.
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
    // The whole text must be consumed, so "12x" is refused. "18446744073709551615" overflows the
    // signed parse, passes the unsigned one below and comes out as -1, the same bits.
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
  // The box shares ownership of the vector, while ops is a bare pointer that must outlive it;
  // ArrayOpsOf returns a static, and its address also serves as the element type check in Traits.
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

// n may be at most 4, the length of the name lists; a smaller n takes the leading names, so a
// vector with n = 2 gets x and y.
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
  // The metatable is the type tag: a script table with the right fields but another metatable is
  // refused.
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  if (!same) return false;
  // Made absolute because the pushes below shift relative indices; with three values on the stack,
  // -1 becomes 3.
  idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
  const char* const* fields = FieldsOf(kind);
  for (int i = 0; i < n; ++i) {
    lua_pushstring(L, fields[i]);
    // A raw read runs no __index metamethod; a missing field reads as nil and becomes 0.
    lua_rawget(L, idx);
    comps[i] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  return true;
}

}  // namespace detail
}  // namespace script
