/*
 * Turns script functions into native callbacks and gives scripts + and - on callbacks and events.
 * A table indexed by type id supplies the creator that builds a callback of a given type;
 * CreateDelegate and ConstructDelegate both go through it and throw when the type has no creator.
 * A weak per-state cache finds an existing bridge object again by function, self and type.
 * Combining or removing builds a new entry list and leaves the operands as they were, and removing
 * the last entry yields null, which scripts see as nil. InstallDelegateKinds must run before event
 * objects are pushed, since they take their metatable from it.
 */
#include "core/script/ScriptDelegate.h"

#include <algorithm>
#include <cstring>

namespace script {

// ---- creator table ---------------------------------------------------------------------------
namespace {
std::vector<Creator>& Creators() {
  static std::vector<Creator> creators;
  return creators;
}
}  // namespace

// Afterwards CreateDelegate and ConstructDelegate throw for each type until SetCreator registers
// it again.
void ClearCreators() { Creators().clear(); }

void SetCreator(TypeIdT type, Creator creator) {
  auto& c = Creators();
  // Ids may arrive in any order, so gaps are filled with null: registering id 5 in an empty table
  // gives six slots, five of them null. CreatorCount skips those.
  if (type >= c.size()) c.resize(type + 1, nullptr);
  c[type] = creator;
}

Creator FindCreator(TypeIdT type) {
  auto& c = Creators();
  return type < c.size() ? c[type] : nullptr;
}

size_t CreatorCount() {
  auto& c = Creators();
  return static_cast<size_t>(std::count_if(c.begin(), c.end(), [](Creator f) { return f != nullptr; }));
}

DelegatePtr CreateDelegate(TypeIdT type, lua_State* L, int funcIdx) {
  Creator creator = FindCreator(type);
  if (!creator) throw std::runtime_error("Delegate " + TypeName(type) + " not register");
  // Stack index 0 tells the creator that there is no function; the final false says that no self
  // argument was given.
  return creator(L, lua_isnoneornil(L, funcIdx) ? 0 : funcIdx, 0, false);
}

// ---- bridge cache ----------------------------------------------------------------------------
namespace {
// Identity of a bridge by registry reference numbers, with 0 for an absent function or self.
// withSelf keeps a callback built with an explicit nil self apart from one built without a self
// argument, though both have self 0.
struct BridgeKey {
  TypeIdT type;
  int func;
  int self;
  bool withSelf;
  bool operator==(const BridgeKey&) const = default;
};
struct BridgeKeyHash {
  size_t operator()(const BridgeKey& k) const {
    size_t h = k.type;
    h = h * 1000003u ^ static_cast<size_t>(k.func);
    h = h * 1000003u ^ static_cast<size_t>(k.self);
    return h * 2u + (k.withSelf ? 1u : 0u);
  }
};
// Holds weak pointers, so being cached does not keep a bridge alive.
struct BridgeCache : State::Extension {
  std::unordered_map<BridgeKey, std::weak_ptr<BridgeObject>, BridgeKeyHash> map;
};

BridgeKey KeyOf(TypeIdT type, const LuaRef* func, const LuaRef* self, bool withSelf) {
  return {type, func ? func->RefNumber() : 0, self && self->IsAlive() ? self->RefNumber() : 0, withSelf};
}
}  // namespace

namespace detail {
std::shared_ptr<BridgeObject> FindBridge(TypeIdT type, const LuaRef* func, const LuaRef* self,
                                         bool withSelf) {
  if (!func || !func->IsAlive()) return nullptr;
  auto& map = State::Main()->Ext<BridgeCache>().map;
  auto it = map.find(KeyOf(type, func, self, withSelf));
  if (it == map.end()) return nullptr;
  auto live = it->second.lock();
  // A bridge can outlive its function. Its entry has to go as well, because luaL_ref hands out
  // freed numbers again and the key could then match a different function.
  if (!live || !live->HasLiveFunction()) {
    map.erase(it);
    return nullptr;
  }
  return live;
}

void CacheBridge(const std::shared_ptr<BridgeObject>& bridge) {
  if (!bridge->HasLiveFunction()) return;
  // The sweep needs a size above 64 that is a multiple of 64, so it first runs at 128 entries,
  // then at 192.
  auto& map = State::Main()->Ext<BridgeCache>().map;
  // an occasional sweep keeps entries of collected bridge objects from piling up
  if (map.size() > 64 && map.size() % 64 == 0)
    std::erase_if(map, [](const auto& kv) { return kv.second.expired(); });
  map[KeyOf(bridge->type, bridge->func.get(), bridge->self.get(), bridge->withSelf)] = bridge;
}

size_t BridgeCacheSize() {
  // Expired entries are swept first so that they do not count.
  DropStaleDelegates();
  return State::Main()->Ext<BridgeCache>().map.size();
}
}  // namespace detail

void DropStaleDelegates() {
  auto& map = State::Main()->Ext<BridgeCache>().map;
  std::erase_if(map, [](const auto& kv) { return kv.second.expired(); });
}

// ---- combination and removal -------------------------------------------------------------
DelegatePtr CombineDelegates(const DelegatePtr& a, const DelegatePtr& b) {
  if (!a) return b;
  if (!b) return a;
  if (a->Type() != b->Type()) throw TypeError("delegates of different types cannot be combined");
  auto out = a->NewEmpty();
  out->mEntries.reserve(a->Count() + b->Count());
  for (const auto& e : a->Entries()) out->mEntries.push_back(e);
  for (const auto& e : b->Entries()) out->mEntries.push_back(e);
  return out;
}

namespace {
DelegatePtr Without(const DelegatePtr& a, size_t from, size_t count) {
  // No entries left is expressed as null, not as an empty callback object.
  if (a->Count() == count) return nullptr;
  auto out = a->NewEmpty();
  for (size_t i = 0; i < a->Count(); ++i)
    if (i < from || i >= from + count) out->mEntries.push_back(a->Entries()[i]);
  return out;
}
}  // namespace

DelegatePtr RemoveByTarget(const DelegatePtr& combined, const DelegatePtr& removed) {
  if (!combined || !removed) return combined;
  const auto& c = combined->Entries();
  const auto& r = removed->Entries();
  // A longer r must leave here: the unsigned subtraction below would wrap.
  if (r.empty() || r.size() > c.size()) return combined;
  // Runs from the last possible position down to 0, so the latest matching run is removed. For c =
  // A B A B and r = A B, start begins at 3, is lowered to 2 and matches there, leaving the first A
  // B.
  for (size_t start = c.size() - r.size() + 1; start-- > 0;) {
    bool match = true;
    for (size_t j = 0; j < r.size() && match; ++j) match = c[start + j].SameTargetAndMethod(r[j]);
    if (match) return Without(combined, start, r.size());
  }
  return combined;
}

// A single entry with a live bridge is matched by bridge equality, first match from the front, and
// a null combined is an error. Anything else goes to RemoveByTarget, which accepts null and
// searches from the back. When nothing matches, combined itself comes back.
DelegatePtr RemoveDelegate(const DelegatePtr& combined, const DelegatePtr& removed) {
  if (!removed) throw std::runtime_error("the callback to remove is missing");
  const BridgeObject* bridge = removed->Count() == 1 ? removed->Entries()[0].Bridge().get() : nullptr;
  bool live = bridge && (bridge->HasLiveFunction() || (bridge->self && bridge->self->IsAlive()));
  if (!live) return RemoveByTarget(combined, removed);
  if (!combined) throw std::runtime_error("cannot remove a callback from no callback");
  const auto& c = combined->Entries();
  for (size_t i = 0; i < c.size(); ++i) {
    // the dropped entry lets go of its holder counts when the old callback object goes
    if (c[i].Bridge() && c[i].Bridge()->Equals(*bridge)) return Without(combined, i, 1);
  }
  return combined;
}

DelegatePtr RemoveFunction(const DelegatePtr& a, const LuaRef& fn) {
  const auto& c = a->Entries();
  for (size_t i = 0; i < c.size(); ++i) {
    const BridgeObject* b = c[i].Bridge().get();
    // Only a callback made from the bare function matches; one bound to a self stays. Comparing
    // numbers relies on the same function being held under the same reference number.
    if (b && b->HasLiveFunction() && b->func->RefNumber() == fn.RefNumber() &&
        !(b->self && b->self->IsAlive()) && !b->withSelf)
      return Without(a, i, 1);
  }
  return a;
}

// ---- handles of callbacks -------------------------------------------------------------------
void PushDelegate(lua_State* L, const DelegatePtr& d) {
  if (!d) {
    lua_pushnil(L);
    return;
  }
  // d is also passed as the owner, which is where DelegateAt gets the shared pointer back.
  detail::PushHostHandle(L, d->Type(), d.get(), d);
}

DelegatePtr DelegateAt(lua_State* L, int idx) {
  Handle* h = ToHandle(L, idx);
  // The kind check must precede the cast: owner is untyped, and only handles of delegate types
  // hold a DelegateBase there.
  if (!h || Info(h->head.type).kind != TypeKind::Delegate) return nullptr;
  return std::static_pointer_cast<DelegateBase>(h->owner);
}

namespace detail {

int RaiseCaught(lua_State* L, const std::string& message) {
  if (State* s = State::Main()) s->SetLastError(message);
  lua_Debug ar;
  // Level 1 is normally the script line at fault. When the caller is one of the generated index
  // functions, level 2 is the script that touched the field, so the position points there. The
  // stored last error has no position.
  const bool underIndex =
      lua_getstack(L, 1, &ar) && lua_getinfo(L, "S", &ar) && std::strcmp(ar.source, kIndexChunkName) == 0;
  luaL_where(L, underIndex ? 2 : 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  return lua_error(L);
}

DelegatePtr ConstructDelegate(lua_State* L, TypeIdT type) {
  int n = lua_gettop(L);
  int t = lua_type(L, 1);
  if (t != LUA_TNIL && t != LUA_TFUNCTION) ThrowType(L, 1, "function");
  Creator creator = FindCreator(type);
  if (!creator) throw std::runtime_error("Delegate " + TypeName(type) + " not register");
  int func = t == LUA_TNIL ? 0 : 1;
  // The argument count decides withSelf: (f) passes self 0 and false, (f, nil) passes 0 and true,
  // (f, t) passes 2 and true. A call with no arguments already failed above, since none is not
  // nil.
  if (n == 1) return creator(L, func, 0, false);
  int s = lua_type(L, 2);
  if (s != LUA_TNIL && s != LUA_TTABLE) ThrowType(L, 2, "table");
  return creator(L, func, s == LUA_TNIL ? 0 : 2, true);
}

}  // namespace detail

// ---- script operators ---------------------------------------------------------------------------
namespace {

// `b` converted to the callback type `type`: nil none, a function through CreateDelegate, a
// callback of that type as it is.
DelegatePtr ConvertTo(lua_State* L, int idx, TypeIdT type) {
  int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
  if (t == LUA_TFUNCTION) return CreateDelegate(type, L, idx);
  auto d = DelegateAt(L, idx);
  if (!d || d->Type() != type) detail::ThrowType(L, idx, TypeName(type));
  return d;
}

template <class F>
int Guarded(lua_State* L, F&& body) {
  std::string err;
  try {
    return body();
  } catch (const std::exception& e) {
    err = e.what();
  }
  // Raised after the catch block has ended, so the exception and the locals of body are already
  // destroyed when lua_error jumps out.
  return detail::RaiseCaught(L, err);
}

int CallbackAdd(lua_State* L) {
  return Guarded(L, [L] {
    if (lua_isnil(L, 1)) {
      lua_pushvalue(L, 2);
      return 1;
    }
    if (lua_type(L, 1) == LUA_TFUNCTION) {
      auto b = DelegateAt(L, 2);
      if (!b) detail::ThrowType(L, 2, "Delegate");
      // The function is appended after the existing entries even though it was written on the
      // left.
      PushDelegate(L, CombineDelegates(b, CreateDelegate(b->Type(), L, 1)));
      return 1;
    }
    auto a = DelegateAt(L, 1);
    if (!a) detail::ThrowType(L, 1, "Delegate");
    PushDelegate(L, CombineDelegates(a, ConvertTo(L, 2, a->Type())));
    return 1;
  });
}

int CallbackSub(lua_State* L) {
  return Guarded(L, [L] {
    auto a = DelegateAt(L, 1);
    if (!a) {
      if (!lua_isnil(L, 1)) detail::ThrowType(L, 1, "Delegate");
      auto b = DelegateAt(L, 2);
      if (b) RemoveDelegate(nullptr, b);  // raises for a bridge-backed callback
      lua_pushnil(L);
      return 1;
    }
    if (lua_type(L, 2) == LUA_TFUNCTION) {
      // the temporary reference made for the lookup dies with this scope
      LuaFunctionPtr fn = State::Main()->SharedFunction(L, 2);
      PushDelegate(L, RemoveFunction(a, *fn));
      return 1;
    }
    auto b = DelegateAt(L, 2);
    // Unlike addition, subtracting nil is an error here.
    if (!b) detail::ThrowType(L, 2, "Delegate");
    PushDelegate(L, RemoveDelegate(a, b));
    return 1;
  });
}

int CallbackToString(lua_State* L) {
  auto d = DelegateAt(L, 1);
  if (!d) return 0;
  lua_pushstring(L, TypeName(d->Type()).c_str());
  return 1;
}

int HandleGc(lua_State* L) {
  // Lua frees the memory itself; only the destructor has to run, releasing the owner.
  if (auto* h = ToUd<Handle>(L, 1, UdKind::Handle)) h->~Handle();
  return 0;
}

// The event operand is not changed. The result is a fresh event object that records the operation,
// 1 for add and 2 for subtract, with the converted callback, which is null for nil. The event must
// be the left operand.
int EventOp(lua_State* L, int op) {
  return Guarded(L, [L, op] {
    EventBox* e = detail::EventAt(L, 1);
    if (!e) detail::ThrowType(L, 1, "event");
    DelegatePtr cb = ConvertTo(L, 2, e->head.type);
    detail::PushEventObject(L, e->head.type);
    EventBox* out = detail::EventAt(L, -1);
    out->op = op;
    out->cb = std::move(cb);
    return 1;
  });
}
int EventAdd(lua_State* L) { return EventOp(L, 1); }
int EventSub(lua_State* L) { return EventOp(L, 2); }
int EventGc(lua_State* L) {
  if (auto* e = ToUd<EventBox>(L, 1, UdKind::Event)) e->~EventBox();
  return 0;
}

}  // namespace

namespace detail {

void PushEventObject(lua_State* L, TypeIdT delegateType) {
  void* mem = lua_newuserdata(L, sizeof(EventBox));
  // Constructed before the metatable is set, so __gc cannot meet raw memory.
  new (mem) EventBox{{UdKind::Event, delegateType}, 0, nullptr};
  lua_rawgeti(L, LUA_REGISTRYINDEX, State::Main()->MetaRef(State::Meta::Event));
  lua_setmetatable(L, -2);
}

EventBox* EventAt(lua_State* L, int idx) { return ToUd<EventBox>(L, idx, UdKind::Event); }

// Gives the file-local finaliser external linkage, so class tables can install the same one.
int HandleGcFunction(lua_State* L) { return HandleGc(L); }

void InstallDelegateKinds(State& state) {
  lua_State* L = state.L();
  lua_newtable(L);
  lua_pushcfunction(L, CallbackAdd);
  lua_setfield(L, -2, "__add");
  lua_pushcfunction(L, CallbackSub);
  lua_setfield(L, -2, "__sub");
  lua_pushcfunction(L, CallbackToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, HandleGc);
  lua_setfield(L, -2, "__gc");
  // luaL_ref pops the finished table, leaving the stack as it was.
  state.SetMetaRef(State::Meta::Callback, luaL_ref(L, LUA_REGISTRYINDEX));
  lua_newtable(L);
  lua_pushcfunction(L, EventAdd);
  lua_setfield(L, -2, "__add");
  lua_pushcfunction(L, EventSub);
  lua_setfield(L, -2, "__sub");
  lua_pushcfunction(L, EventGc);
  lua_setfield(L, -2, "__gc");
  state.SetMetaRef(State::Meta::Event, luaL_ref(L, LUA_REGISTRYINDEX));
}

}  // namespace detail
}  // namespace script
