#include "core/script/ScriptClass.h"

namespace script {

namespace detail {
int HandleGcFunction(lua_State* L);  // ScriptDelegate.cpp
}

namespace {

TypeIdT UpvalueType(lua_State* L, int n) {
  return static_cast<TypeIdT>(lua_tonumber(L, lua_upvalueindex(n)));
}

// Looks `key` (at 2) up in the table at registry ref `ref`; leaves the value on top when found.
bool RawLookup(lua_State* L, int ref) {
  if (ref <= 0) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return false;
  }
  lua_remove(L, -2);
  return true;
}

// Calls an accessor found on top of the stack with the stack (object, key[, value]).
int CallAccessor(lua_State* L) {
  lua_CFunction f = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  return f ? f(L) : 0;
}

// Instance __index and __newindex are small script functions, so that a method call finds its
// function by plain table reads that the script compiler keeps in its traces, and a field reaches
// its accessor with one native call. What they do not find (members of base classes, errors) goes
// to the native slow paths below. Their chunk name marks them for error positions (RaiseCaught).
// The first upvalues are kept in place for tools that read a class's side tables: the class table
// and the getters of __index, the setters of __newindex.
constexpr char kIndexChunk[] = R"(
local rawget = rawget
local function index(own, inherited, getters, slow)
  return function(obj, key)
    local mine, get, base = own, getters, inherited
    local v = rawget(mine, key)
    if v ~= nil then return v end
    v = rawget(base, key)
    if v ~= nil then return v end
    local g = rawget(get, key)
    if g ~= nil then return g(obj, key) end
    return slow(obj, key)
  end
end
local function newindex(setters, slow)
  return function(obj, key, value)
    local set = setters
    local s = rawget(set, key)
    if s ~= nil then return s(obj, key, value) end
    return slow(obj, key, value)
  end
end
return index, newindex
)";

// Pushes the two factories of the chunk above, loaded once per state.
void PushIndexFactories(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "zelmora.index_factories");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    lua_remove(L, -3);
    return;
  }
  lua_pop(L, 1);
  if (luaL_loadbuffer(L, kIndexChunk, sizeof kIndexChunk - 1, detail::kIndexChunkName) != 0 ||
      lua_pcall(L, 0, 2, 0) != 0) {
    std::string err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    throw std::runtime_error("the binding runtime's index functions failed to load: " + err);
  }
  lua_createtable(L, 2, 0);
  lua_pushvalue(L, -3);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, LUA_REGISTRYINDEX, "zelmora.index_factories");
}

// Members of base classes, nearest base first: its functions, then its getters. A native
// function found is kept in the class's table of inherited functions, so the next lookup stays
// in script code; anything else a script may replace is looked up each time.
// Upvalues: inherited functions, type id.
int InstanceIndexSlow(lua_State* L) {
  State* s = State::Main();
  for (TypeIdT t = Info(UpvalueType(L, 2)).base; t != kNoType; t = Info(t).base) {
    const ClassSlot* slot = s->FindSlot(t);
    if (!slot) continue;
    if (RawLookup(L, slot->table)) {
      if (lua_iscfunction(L, -1)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -2);
        lua_rawset(L, lua_upvalueindex(1));
      }
      return 1;
    }
    if (RawLookup(L, slot->getters)) return CallAccessor(L);
  }
  return 0;
}

[[noreturn]] void ThrowNoField(lua_State* L, bool readOnly) {
  const char* key = lua_tostring(L, 2);
  throw std::runtime_error(std::string("field or property ") + (key ? key : "?") +
                           (readOnly ? " is read-only" : " does not exist"));
}

int RaiseFieldError(lua_State* L, bool readOnly) {
  std::string err;
  try {
    ThrowNoField(L, readOnly);
  } catch (const std::exception& e) {
    err = e.what();
  }
  return detail::RaiseCaught(L, err);
}

// Instance __newindex past the class's own setters: a read-only field of the class, then the
// setters and getters of each base. Upvalues: setters, getters, type id.
int InstanceNewIndexSlow(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) return CallAccessor(L);
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  bool readOnly = !lua_isnil(L, -1);
  lua_pop(L, 1);
  State* s = State::Main();
  for (TypeIdT t = Info(UpvalueType(L, 3)).base; t != kNoType && !readOnly; t = Info(t).base) {
    const ClassSlot* slot = s->FindSlot(t);
    if (!slot) continue;
    if (RawLookup(L, slot->setters)) return CallAccessor(L);
    if (RawLookup(L, slot->getters)) {
      lua_pop(L, 1);
      readOnly = true;
    }
  }
  return RaiseFieldError(L, readOnly);
}

// Class-table __index for static members: constants, static getters, then the base class.
// Upvalues: constants, static getters, type id.
int StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  if (!lua_isnil(L, -1)) return CallAccessor(L);
  lua_pop(L, 1);
  TypeIdT base = Info(UpvalueType(L, 3)).base;
  const ClassSlot* slot = base != kNoType ? State::Main()->FindSlot(base) : nullptr;
  if (slot && slot->table > 0) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot->table);
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    return 1;
  }
  return 0;
}

// Upvalues: static setters, constants, static getters.
int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) return CallAccessor(L);
  lua_pop(L, 1);
  bool readOnly = false;
  for (int up : {2, 3}) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(up));
    readOnly = readOnly || !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  if (readOnly) return RaiseFieldError(L, true);
  lua_rawset(L, 1);  // a plain entry of the class table (nested tables, script additions)
  return 0;
}

int HandleEq(lua_State* L) {
  Handle* a = ToHandle(L, 1);
  Handle* b = ToHandle(L, 2);
  if (!a || !b || lua_gettop(L) != 2) {
    lua_pushboolean(L, 0);
    return 1;
  }
  void* pa = a->Alive() ? a->ptr : nullptr;
  void* pb = b->Alive() ? b->ptr : nullptr;
  lua_pushboolean(L, pa == pb);
  return 1;
}

int HandleToString(lua_State* L) {
  Handle* h = ToHandle(L, 1);
  if (!h || !h->Alive()) {
    lua_pushnil(L);
    return 1;
  }
  const std::string& full = TypeName(h->head.type);
  if (h->engine) {
    auto dot = full.rfind('.');
    std::string text = static_cast<engine::Object*>(h->ptr)->name() + " (" +
                       (dot == std::string::npos ? full : full.substr(dot + 1)) + ")";
    lua_pushlstring(L, text.data(), text.size());
  } else {
    lua_pushlstring(L, full.data(), full.size());
  }
  return 1;
}

int EnumEq(lua_State* L) {
  auto* a = ToUd<EnumBox>(L, 1, UdKind::Enum);
  auto* b = ToUd<EnumBox>(L, 2, UdKind::Enum);
  lua_pushboolean(L, a && b && a->head.type == b->head.type && a->value == b->value);
  return 1;
}

int EnumToString(lua_State* L) {
  auto* a = ToUd<EnumBox>(L, 1, UdKind::Enum);
  if (!a) return 0;
  const ClassSlot* slot = State::Main()->FindSlot(a->head.type);
  if (slot && slot->setters > 0) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot->setters);
    lua_pushnumber(L, static_cast<lua_Number>(a->value));
    lua_rawget(L, -2);
    if (lua_isstring(L, -1)) return 1;
  }
  lua_pushnumber(L, static_cast<lua_Number>(a->value));
  lua_tostring(L, -1);
  return 1;
}

// IntToEnum(n): the value of that number, truncated toward zero; a non-number gives 0.
int IntToEnum(lua_State* L) {
  int64_t v = lua_type(L, 1) == LUA_TNUMBER ? TruncTo<int64_t>(lua_tonumber(L, 1)) : 0;
  detail::PushEnum(L, UpvalueType(L, 1), v);
  return 1;
}

// One shared function value per metamethod, so Lua sees one __eq for handles of every class.
void PushShared(lua_State* L, const char* key, lua_CFunction f) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, f);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
  }
}

}  // namespace

namespace detail {

void SetField(lua_State* L, int table, const char* name, lua_CFunction f) {
  lua_pushstring(L, name);
  lua_pushcfunction(L, f);
  lua_rawset(L, table);
}

void SetClosure(lua_State* L, int table, const char* name, lua_CFunction f, const std::string& upvalue) {
  lua_pushstring(L, name);
  lua_pushlstring(L, upvalue.data(), upvalue.size());
  lua_pushcclosure(L, f, 1);
  lua_rawset(L, table);
}

void SetNumber(lua_State* L, int table, const char* name, double value) {
  lua_pushstring(L, name);
  lua_pushnumber(L, value);
  lua_rawset(L, table);
}

std::string FullName(Registrar& r, const char* name) {
  std::string path = r.ModulePath();
  return path.empty() ? std::string(name) : path + "." + name;
}

namespace {
// Opens (or reuses) the table `name` in the open module and the class's five side tables.
void OpenTables(Registrar& r, const char* name, TypeIdT type, TypeIdT base, TypeKind kind, ClassTables& t) {
  lua_State* L = r.L();
  State& state = r.GetState();
  TypeInfo& info = Info(type);
  info.name = FullName(r, name);
  info.base = base;
  info.kind = kind;
  int module = r.ModuleIndex();
  lua_pushstring(L, name);
  lua_rawget(L, module);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, module);
  }
  t.table = lua_gettop(L);
  for (int* side : {&t.getters, &t.setters, &t.sgetters, &t.ssetters, &t.consts}) {
    lua_newtable(L);
    *side = lua_gettop(L);
  }
  ClassSlot& slot = state.Slot(type);
  for (auto [ref, idx] :
       {std::pair{&slot.table, t.table}, {&slot.getters, t.getters}, {&slot.setters, t.setters}}) {
    if (*ref > 0) luaL_unref(L, LUA_REGISTRYINDEX, *ref);
    lua_pushvalue(L, idx);
    *ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  // static access through the class table's own metatable
  lua_newtable(L);
  lua_pushvalue(L, t.consts);
  lua_pushvalue(L, t.sgetters);
  lua_pushnumber(L, type);
  lua_pushcclosure(L, StaticIndex, 3);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, t.ssetters);
  lua_pushvalue(L, t.consts);
  lua_pushvalue(L, t.sgetters);
  lua_pushcclosure(L, StaticNewIndex, 3);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, t.table);
}
}  // namespace

void BeginClassTables(Registrar& r, const char* name, TypeIdT type, TypeIdT base, TypeKind kind,
                      ClassTables& t) {
  lua_State* L = r.L();
  OpenTables(r, name, type, base, kind, t);
  if (t.staticLib) return;
  PushIndexFactories(L);  // index, newindex
  lua_pushvalue(L, -2);
  lua_pushvalue(L, t.table);
  lua_newtable(L);  // inherited functions
  lua_pushvalue(L, t.getters);
  lua_pushvalue(L, -2);
  lua_pushnumber(L, type);
  lua_pushcclosure(L, InstanceIndexSlow, 2);
  lua_call(L, 4, 1);
  lua_setfield(L, t.table, "__index");
  lua_pushvalue(L, -1);
  lua_pushvalue(L, t.setters);
  lua_pushvalue(L, t.setters);
  lua_pushvalue(L, t.getters);
  lua_pushnumber(L, type);
  lua_pushcclosure(L, InstanceNewIndexSlow, 3);
  lua_call(L, 2, 1);
  lua_setfield(L, t.table, "__newindex");
  lua_pop(L, 2);  // the factories
  PushShared(L, "zelmora.handle_gc", HandleGcFunction);
  lua_setfield(L, t.table, "__gc");
}

void EndClassTables(Registrar& r, TypeIdT type, bool engineObject, ClassTables& t) {
  lua_State* L = r.L();
  if (t.staticLib) {
    lua_settop(L, t.table - 1);
    return;
  }
  if (engineObject) {
    PushShared(L, "zelmora.handle_eq", HandleEq);
    lua_setfield(L, t.table, "__eq");
  }
  PushShared(L, "zelmora.handle_tostring", HandleToString);
  lua_setfield(L, t.table, "__tostring");
  // the metatable of by-value instances: the same operations without the finaliser
  lua_newtable(L);
  for (const char* key : {"__index", "__newindex", "__eq", "__tostring"}) {
    lua_getfield(L, t.table, key);
    lua_setfield(L, -2, key);
  }
  ClassSlot& slot = r.GetState().Slot(type);
  if (slot.values > 0) luaL_unref(L, LUA_REGISTRYINDEX, slot.values);
  slot.values = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, t.table - 1);
}

void BeginEnumTables(Registrar& r, const char* name, TypeIdT type, ClassTables& t) {
  lua_State* L = r.L();
  OpenTables(r, name, type, kNoType, TypeKind::Enum, t);
  // for enumerations the side tables are: getters = value objects by number, setters = names
  lua_pushvalue(L, t.table);
  lua_setfield(L, t.table, "__index");
  lua_pushcfunction(L, EnumEq);
  lua_setfield(L, t.table, "__eq");
  lua_pushcfunction(L, EnumToString);
  lua_setfield(L, t.table, "__tostring");
}

void AddEnumValue(Registrar& r, TypeIdT, ClassTables& t, const char* name, int64_t value) {
  lua_State* L = r.L();
  auto* box = static_cast<EnumBox*>(lua_newuserdata(L, sizeof(EnumBox)));
  *box = EnumBox{{UdKind::Enum, kNoType}, value};
  lua_pushvalue(L, t.table);
  lua_setmetatable(L, -2);
  int boxIdx = lua_gettop(L);
  lua_pushstring(L, name);
  lua_pushvalue(L, boxIdx);
  lua_rawset(L, t.consts);
  lua_pushnumber(L, static_cast<lua_Number>(value));
  lua_pushvalue(L, boxIdx);
  lua_rawset(L, t.getters);
  lua_pushnumber(L, static_cast<lua_Number>(value));
  lua_pushstring(L, name);
  lua_rawset(L, t.setters);
  lua_pop(L, 1);
}

void EndEnumTables(Registrar& r, TypeIdT type, ClassTables& t) {
  lua_State* L = r.L();
  // the value objects learn their type now that every one is in place
  lua_pushnil(L);
  while (lua_next(L, t.getters) != 0) {
    if (auto* box = static_cast<EnumBox*>(lua_touserdata(L, -1))) box->head.type = type;
    lua_pop(L, 1);
  }
  lua_pushstring(L, "IntToEnum");
  lua_pushnumber(L, type);
  lua_pushcclosure(L, IntToEnum, 1);
  lua_rawset(L, t.table);
  lua_settop(L, t.table - 1);
}

}  // namespace detail

}  // namespace script
