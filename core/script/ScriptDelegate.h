#pragma once
// Typed callbacks and the bridge from script functions to them.
//
// A callback object (Delegate<R(A...), Tag>) holds an invocation list; each entry is either a
// native function with an identity key or a script entry bound to a bridge object (a script
// function, an optional self table and the call form, Call or CallWithSelf). Callback objects
// are immutable: combining or removing makes a new one. Scripts see them as handles with one
// shared metatable giving `+` and `-`.
//
// Every script entry holds one holder count on its function and table references, so two
// callbacks sharing a bridge object never release what the other still calls; a dropped entry
// queues its release for the state's collection step. The bridge cache of each state is keyed
// by delegate type, function, table and call form and holds bridge objects weakly.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/script/ScriptCall.h"
#include "core/script/ScriptStack.h"

namespace script {

// ---- bridge objects ---------------------------------------------------------------------
struct BridgeObject {
  LuaFunctionPtr func;
  LuaTablePtr self;
  bool withSelf = false;  // bound method: CallWithSelf when set, Call otherwise
  TypeIdT type = kNoType;

  bool HasLiveFunction() const { return func && func->IsAlive(); }
  // Equal when both hold the same live function and the same table (two missing tables alike).
  bool Equals(const BridgeObject& o) const {
    if (!HasLiveFunction() || !o.HasLiveFunction()) return false;
    if (func->RefNumber() != o.func->RefNumber()) return false;
    int a = self && self->IsAlive() ? self->RefNumber() : 0;
    int b = o.self && o.self->IsAlive() ? o.self->RefNumber() : 0;
    return a == b;
  }
};

// One entry of an invocation list.
class DelegateEntry {
 public:
  DelegateEntry(std::shared_ptr<BridgeObject> bridge) : mBridge(std::move(bridge)) { Hold(); }
  DelegateEntry(std::shared_ptr<void> native, const void* key1, uintptr_t key2)
      : mNative(std::move(native)), mKey1(key1), mKey2(key2) {}
  DelegateEntry(const DelegateEntry& o)
      : mBridge(o.mBridge), mNative(o.mNative), mKey1(o.mKey1), mKey2(o.mKey2) {
    Hold();
  }
  DelegateEntry& operator=(const DelegateEntry&) = delete;
  ~DelegateEntry() { Drop(); }

  const std::shared_ptr<BridgeObject>& Bridge() const { return mBridge; }
  void* Native() const { return mNative.get(); }
  // Target and method: the bridge object and its call form, or the native key.
  bool SameTargetAndMethod(const DelegateEntry& o) const {
    if (mBridge || o.mBridge) return mBridge == o.mBridge;
    if (mKey1 || o.mKey1) return mKey1 == o.mKey1 && mKey2 == o.mKey2;
    return mNative == o.mNative;
  }

 private:
  void Hold() {
    if (!mBridge) return;
    if (mBridge->func) mBridge->func->Retain();
    if (mBridge->self) mBridge->self->Retain();
  }
  void Drop() {
    if (!mBridge) return;
    if (mBridge->func) mBridge->func->QueueRelease();
    if (mBridge->self) mBridge->self->QueueRelease();
  }
  std::shared_ptr<BridgeObject> mBridge;
  std::shared_ptr<void> mNative;  // std::function<Sig> of a native entry
  const void* mKey1 = nullptr;
  uintptr_t mKey2 = 0;
};

// ---- callback objects -----------------------------------------------------------------------
struct DelegateBase {
  explicit DelegateBase(TypeIdT type) : mType(type) {}
  virtual ~DelegateBase() = default;
  TypeIdT Type() const { return mType; }
  const std::vector<DelegateEntry>& Entries() const { return mEntries; }
  size_t Count() const { return mEntries.size(); }
  // An empty callback object of the same type.
  virtual std::shared_ptr<DelegateBase> NewEmpty() const = 0;

  std::vector<DelegateEntry> mEntries;

 private:
  TypeIdT mType;
};
using DelegatePtr = std::shared_ptr<DelegateBase>;

// Makes a callback of `type` from the function at funcIdx (0 or nil: none) and, when
// withSelf, the table at selfIdx (0 or nil: none); a missing function gives the no-op default.
using Creator = DelegatePtr (*)(lua_State* L, int funcIdx, int selfIdx, bool withSelf);

// The creator table: filled by the delegate type table's registration.
void ClearCreators();
void SetCreator(TypeIdT type, Creator creator);
Creator FindCreator(TypeIdT type);
size_t CreatorCount();

// Raises "Delegate {0} not register" when the type has no creator.
DelegatePtr CreateDelegate(TypeIdT type, lua_State* L, int funcIdx);
// Takes `removed` out of `combined` (see the .cpp); null when nothing is left.
DelegatePtr RemoveDelegate(const DelegatePtr& combined, const DelegatePtr& removed);
// The standard removal: the last run of `removed`'s entries in `combined`, compared by target
// and method; releases nothing by itself.
DelegatePtr RemoveByTarget(const DelegatePtr& combined, const DelegatePtr& removed);
// Combination: a's entries, then b's (either may be null).
DelegatePtr CombineDelegates(const DelegatePtr& a, const DelegatePtr& b);
// The script's `a - f`: the first entry of `a` whose bridge holds that function and no table.
DelegatePtr RemoveFunction(const DelegatePtr& a, const LuaRef& fn);

// Drops the bridge-cache entries of bridge objects no callback uses any more.
void DropStaleDelegates();

void PushDelegate(lua_State* L, const DelegatePtr& d);
// The callback object at idx (a handle of a callback), or null.
DelegatePtr DelegateAt(lua_State* L, int idx);

namespace detail {
// Bridge cache lookup and store; a key with no live function is never stored.
std::shared_ptr<BridgeObject> FindBridge(TypeIdT type, const LuaRef* func, const LuaRef* self, bool withSelf);
void CacheBridge(const std::shared_ptr<BridgeObject>& bridge);
size_t BridgeCacheSize();
}  // namespace detail

// Pushes of callback arguments: as the general push, except that arrays (byte arrays
// included) arrive as array objects.
template <class T>
void PushBridgeArg(lua_State* L, const T& v) {
  if constexpr (std::is_same_v<T, Bytes>)
    PushArrayObject(L, v);
  else
    script::Push(L, v);
}

// The zero value of a result type: a rotation's is all four components 0.
template <class R>
R ZeroOf() {
#ifdef ZELMORA_SCRIPT_HAS_QUATERNION
  if constexpr (std::is_same_v<R, engine::Quaternion>)
    return engine::Quaternion(0, 0, 0, 0);
  else
#endif
    return R{};
}

template <class Sig, class Tag = void>
class Delegate;

template <class R, class... A, class Tag>
class Delegate<R(A...), Tag> final : public DelegateBase {
 public:
  using Ptr = std::shared_ptr<Delegate>;
  using Fn = std::function<R(A...)>;
  using Result = R;

  static TypeIdT Id() {
    static const TypeIdT id = [] {
      TypeIdT t = TypeId<Delegate>();
      Info(t).kind = TypeKind::Delegate;
      return t;
    }();
    return id;
  }

  Delegate() : DelegateBase(Id()) {}
  DelegatePtr NewEmpty() const override { return std::make_shared<Delegate>(); }

  // A native callback; key1/key2 (owner and member) give it identity for removal.
  static Ptr Native(Fn fn, const void* key1 = nullptr, uintptr_t key2 = 0) {
    auto d = std::make_shared<Delegate>();
    d->mEntries.emplace_back(std::make_shared<Fn>(std::move(fn)), key1, key2);
    return d;
  }

  // The shared no-op default of this type, made on first use.
  static const Ptr& Noop() {
    static const Ptr noop = Native([](A...) -> R {
      if constexpr (!std::is_void_v<R>) return ZeroOf<R>();
    });
    return noop;
  }

  // The creator: a callback bound to the bridge object cached for this function (and table),
  // or to a new one.
  static DelegatePtr Create(lua_State* L, int funcIdx, int selfIdx, bool withSelf) {
    State& state = *State::Main();
    LuaFunctionPtr func = funcIdx ? state.SharedFunction(L, funcIdx) : nullptr;
    if (!func || !func->IsAlive()) return Noop();
    LuaTablePtr self = withSelf && selfIdx ? state.SharedTable(L, selfIdx) : nullptr;
    auto bridge = detail::FindBridge(Id(), func.get(), self.get(), withSelf);
    if (!bridge) {
      bridge = std::make_shared<BridgeObject>();
      bridge->func = std::move(func);
      bridge->self = std::move(self);
      bridge->withSelf = withSelf;
      bridge->type = Id();
      detail::CacheBridge(bridge);
    }
    auto d = std::make_shared<Delegate>();
    d->mEntries.emplace_back(std::move(bridge));
    return d;
  }

  // Invokes every entry in order; the result is the last entry's.
  R operator()(A... a) const {
    if constexpr (std::is_void_v<R>) {
      for (const auto& e : mEntries) InvokeEntry(e, a...);
    } else {
      R r = ZeroOf<R>();
      for (const auto& e : mEntries) r = InvokeEntry(e, a...);
      return r;
    }
  }

  // The bridge call: push the arguments in order (the self table first for CallWithSelf),
  // run protected, read the first result.
  static R CallBridge(const BridgeObject& b, A... a) {
    Call call(b.func.get());
    if (b.withSelf) call.Arg(b.self);
    (call.ArgWith([&](lua_State* L) { PushBridgeArg(L, a); }), ...);
    call.Run();
    if constexpr (!std::is_void_v<R>) return call.template Result<R>();
  }

 private:
  static R InvokeEntry(const DelegateEntry& e, A... a) {
    if (e.Bridge()) return CallBridge(*e.Bridge(), a...);
    return (*static_cast<Fn*>(e.Native()))(a...);
  }
};

template <class D>
using Callback = std::shared_ptr<D>;

// Delegate-typed values: nil gives none; a script function goes through the type's creator
// (raising "Delegate {0} not register" for a type without one); a callback object must be of
// exactly this type. For overload choice only nil and callbacks of this type fit.
template <class D>
struct Traits<std::shared_ptr<D>, std::enable_if_t<kIsDelegate<D>>> {
  static bool Is(lua_State* L, int idx) {
    if (lua_isnil(L, idx)) return true;
    auto d = DelegateAt(L, idx);
    return d && d->Type() == D::Id();
  }
  static std::shared_ptr<D> Check(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
    if (t == LUA_TFUNCTION) return std::static_pointer_cast<D>(CreateDelegate(D::Id(), L, idx));
    auto d = DelegateAt(L, idx);
    if (!d || d->Type() != D::Id()) detail::ThrowType(L, idx, TypeName(D::Id()));
    return std::static_pointer_cast<D>(d);
  }
  static void Push(lua_State* L, const std::shared_ptr<D>& d) { PushDelegate(L, d); }
};

// The per-type check and push of the delegate type table.
template <class D>
bool CheckDelegate(lua_State* L, int idx) {
  return Traits<std::shared_ptr<D>>::Is(L, idx);
}
template <class D>
void PushDelegateOf(lua_State* L, const std::shared_ptr<D>& d) {
  PushDelegate(L, d);
}

// ---- delegate constructors --------------------------------------------------------------------
namespace detail {
int RaiseCaught(lua_State* L, const std::string& message);
DelegatePtr ConstructDelegate(lua_State* L, TypeIdT type);
}  // namespace detail

// The script function `Module.TypeName(func [, self])`.
template <class D>
int DelegateCtor(lua_State* L) {
  std::string err;
  try {
    PushDelegate(L, detail::ConstructDelegate(L, D::Id()));
    return 1;
  } catch (const std::exception& e) {
    err = e.what();
  }
  return detail::RaiseCaught(L, err);
}

// ---- events -----------------------------------------------------------------------------------
// A public event of a class: scripts add and remove callbacks only through `e = e + f` and
// `e = e - f`.
template <class D>
class Event {
 public:
  using Ptr = std::shared_ptr<D>;
  void Add(const Ptr& cb) { mCombined = std::static_pointer_cast<D>(CombineDelegates(mCombined, cb)); }
  // Removes by target and method; no script reference is released here.
  void Remove(const Ptr& cb) {
    if (!mCombined || !cb) return;
    mCombined = std::static_pointer_cast<D>(RemoveByTarget(mCombined, cb));
  }
  const Ptr& Handlers() const { return mCombined; }
  size_t Count() const { return mCombined ? mCombined->Count() : 0; }
  template <class... A>
  auto operator()(A&&... a) const {
    if (!mCombined) {
      if constexpr (!std::is_void_v<typename D::Result>)
        return ZeroOf<typename D::Result>();
      else
        return;
    } else {
      auto keep = mCombined;  // a handler may change the event while it runs
      return (*keep)(std::forward<A>(a)...);
    }
  }

 private:
  Ptr mCombined;
};

// The event object that an event getter hands out.
struct EventBox {
  UdHeader head;  // head.type: the delegate type
  int op;         // 0 none, 1 add, 2 remove
  DelegatePtr cb;
};

namespace detail {
void PushEventObject(lua_State* L, TypeIdT delegateType);
EventBox* EventAt(lua_State* L, int idx);
}  // namespace detail

}  // namespace script
