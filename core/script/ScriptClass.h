#pragma once
// Class wrappers as declarations. A wrapper reads like the member table it registers:
//
//   r.BeginClass<XVersion>("XVersion")
//       .Func<&XVersion::Parse>("Parse")
//       .Func<Overload<int(XVersion::*)(int)>(&XVersion::Compare), ...>("Compare")
//       .New<Ctor<>, Ctor<int, int>>()
//       .Var<&XVersion::major>("major")
//       .Prop<&XVersion::GetText, &XVersion::SetText>("text")
//       .End();
//
// Argument conversion, the argument-count rule, overload choice by count and type, result
// pushing (by-reference parameters come back as extra results) and the error texts are chosen
// at compile time from the member pointers; nothing is looked up at call time.

#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "core/script/ScriptStack.h"

namespace script {

class Registrar;

// ---- signatures -------------------------------------------------------------------------------
template <class F>
struct FnSig;
template <class R, class... A>
struct FnSig<R (*)(A...)> {
  using Class = void;
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr bool kInstance = false;
};
template <class R, class... A>
struct FnSig<R (*)(A...) noexcept> : FnSig<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnSig<R (C::*)(A...)> {
  using Class = C;
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr bool kInstance = true;
};
template <class R, class C, class... A>
struct FnSig<R (C::*)(A...) const> : FnSig<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnSig<R (C::*)(A...) noexcept> : FnSig<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnSig<R (C::*)(A...) const noexcept> : FnSig<R (C::*)(A...)> {};

// Picks one overload of a member: Overload<int (X::*)(int)>(&X::F).
template <class F>
constexpr F Overload(F f) {
  return f;
}

template <class... A>
struct Ctor {};

// ---- one parameter ----------------------------------------------------------------------------
// A non-const lvalue reference to a value (number, string, vector...) is a by-reference
// parameter: read from its argument and pushed back after the result. A reference to a
// handle class is the object itself.
template <class A>
struct Param {
  using Bare = std::remove_cvref_t<A>;
  static constexpr bool kObject =
      std::is_reference_v<A> && kIsHandleClass<Bare> && !std::is_arithmetic_v<Bare>;
  static constexpr bool kOut =
      std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> && !kObject;
  using Stored = std::conditional_t<kObject, Bare*, Bare>;

  static bool Is(lua_State* L, int idx) { return Traits<Stored>::Is(L, idx); }
  static Stored Get(lua_State* L, int idx) {
    if constexpr (kObject) {
      Bare* p = Traits<Bare*>::Check(L, idx);
      if (!p) detail::ThrowType(L, idx, TypeName(TypeId<Bare>()));
      return p;
    } else {
      return Traits<Stored>::Check(L, idx);
    }
  }
  static decltype(auto) Pass(Stored& s) {
    if constexpr (kObject)
      return static_cast<A>(*s);
    else if constexpr (kOut)
      return static_cast<Bare&>(s);
    else
      return static_cast<Stored&&>(std::move(s));
  }
  static int PushOut(lua_State* L, const Stored& s) {
    if constexpr (kOut) {
      Traits<Bare>::Push(L, s);
      return 1;
    } else {
      (void)L;
      (void)s;
      return 0;
    }
  }
};

namespace detail {

inline const char* ShortName(lua_State* L) {
  const char* full = lua_tostring(L, lua_upvalueindex(1));
  if (!full) return "?";
  const char* dot = std::strrchr(full, '.');
  return dot ? dot + 1 : full;
}

[[noreturn]] void ThrowNilMember(lua_State* L);

// The object at position 1 for an instance member.
template <class C>
C* SelfAt(lua_State* L) {
  bool fits;
  C* self = ObjectAt<C>(L, 1, fits);
  if (!fits) ThrowType(L, 1, TypeName(TypeId<C>()));
  if (!self) ThrowNilMember(L);
  return self;
}

template <class Tuple>
struct ParamList;
template <class... A>
struct ParamList<std::tuple<A...>> {
  static constexpr int kCount = sizeof...(A);
  template <size_t... I>
  static bool Fit([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, std::index_sequence<I...>) {
    return (Param<A>::Is(L, base + static_cast<int>(I)) && ...);
  }
  static bool Fits(lua_State* L, int base) { return Fit(L, base, std::index_sequence_for<A...>{}); }
};

template <auto F>
constexpr int Arity() {
  using S = FnSig<decltype(F)>;
  return ParamList<typename S::Args>::kCount + (S::kInstance ? 1 : 0);
}

template <auto F>
bool Fits(lua_State* L) {
  using S = FnSig<decltype(F)>;
  if constexpr (S::kInstance) {
    Handle* h = ToHandle(L, 1);
    if (!h || !IsA(h->head.type, TypeId<typename S::Class>())) return false;
    return ParamList<typename S::Args>::Fits(L, 2);
  } else {
    return ParamList<typename S::Args>::Fits(L, 1);
  }
}

template <class R>
int PushResult(lua_State* L, R&& r) {
  Traits<std::remove_cvref_t<R>>::Push(L, r);
  return 1;
}

template <auto F, class... A, size_t... I>
int InvokeWith(lua_State* L, std::tuple<A...>*, std::index_sequence<I...>) {
  (void)L;
  using S = FnSig<decltype(F)>;
  using R = typename S::Ret;
  constexpr int base = S::kInstance ? 2 : 1;
  [[maybe_unused]] typename S::Class* self = nullptr;
  if constexpr (S::kInstance) self = SelfAt<typename S::Class>(L);
  // braced initialisation converts the arguments strictly left to right
  std::tuple<typename Param<A>::Stored...> args{Param<A>::Get(L, base + static_cast<int>(I))...};
  int n = 0;
  if constexpr (std::is_void_v<R>) {
    if constexpr (S::kInstance)
      (self->*F)(Param<A>::Pass(std::get<I>(args))...);
    else
      F(Param<A>::Pass(std::get<I>(args))...);
  } else {
    if constexpr (S::kInstance)
      n = PushResult(L, (self->*F)(Param<A>::Pass(std::get<I>(args))...));
    else
      n = PushResult(L, F(Param<A>::Pass(std::get<I>(args))...));
  }
  ((n += Param<A>::PushOut(L, std::get<I>(args))), ...);
  return n;
}

template <auto F>
int Invoke(lua_State* L) {
  using Args = typename FnSig<decltype(F)>::Args;
  return InvokeWith<F>(L, static_cast<Args*>(nullptr), std::make_index_sequence<std::tuple_size_v<Args>>{});
}

[[noreturn]] void ThrowArgCount(int given);
[[noreturn]] void ThrowNoOverload(lua_State* L, const char* prefix);

template <class T, class... A, size_t... I>
int ConstructWith(lua_State* L, std::index_sequence<I...>) {
  (void)L;
  std::tuple<typename Param<A>::Stored...> args{Param<A>::Get(L, 1 + static_cast<int>(I))...};
  auto obj = std::make_shared<T>(Param<A>::Pass(std::get<I>(args))...);
  PushHostHandle(L, TypeId<T>(), obj.get(), obj);
  return 1;
}

template <class T, class C>
struct CtorOf;
template <class T, class... A>
struct CtorOf<T, Ctor<A...>> {
  static constexpr int kCount = sizeof...(A);
  static bool Fits(lua_State* L) { return ParamList<std::tuple<A...>>::Fits(L, 1); }
  static int Make(lua_State* L) { return ConstructWith<T, A...>(L, std::index_sequence_for<A...>{}); }
};

}  // namespace detail

// A member function: one overload checks the count, several choose by count and types.
template <auto... F>
int FuncThunk(lua_State* L) {
  std::string err;
  try {
    int n = lua_gettop(L);
    if constexpr (sizeof...(F) == 1) {
      if (n != detail::Arity<F...>()) detail::ThrowArgCount(n);
      return detail::Invoke<F...>(L);
    } else {
      int r = -1;
      ((r < 0 && n == detail::Arity<F>() && detail::Fits<F>(L) ? (r = detail::Invoke<F>(L), 0) : 0), ...);
      if (r >= 0) return r;
      detail::ThrowNoOverload(L, "invalid arguments to method: ");
    }
  } catch (const std::exception& e) {
    err = e.what();
  }
  return detail::RaiseCaught(L, err);
}

template <class T, class... C>
int NewThunk(lua_State* L) {
  std::string err;
  try {
    int n = lua_gettop(L);
    if constexpr (sizeof...(C) == 1) {
      if (n != (detail::CtorOf<T, C>::kCount + ...)) detail::ThrowArgCount(n);
      return (detail::CtorOf<T, C>::Make(L) + ...);
    } else {
      int r = -1;
      ((r < 0 && n == detail::CtorOf<T, C>::kCount && detail::CtorOf<T, C>::Fits(L)
            ? (r = detail::CtorOf<T, C>::Make(L), 0)
            : 0),
       ...);
      if (r >= 0) return r;
      detail::ThrowNoOverload(L, "invalid arguments to ctor method: ");
    }
  } catch (const std::exception& e) {
    err = e.what();
  }
  return detail::RaiseCaught(L, err);
}

// ---- variables ----------------------------------------------------------------------------------
// Getters and setters run from the class's __index/__newindex with (object, name[, value]).
namespace detail {

template <class C>
C* VarSelf(lua_State* L) {
  Handle* h = ToHandle(L, 1);
  if (!h || !IsA(h->head.type, TypeId<C>())) ThrowType(L, 1, TypeName(TypeId<C>()));
  if (!h->Alive()) return nullptr;
  return HandleObject<C>(L, h);
}

[[noreturn]] void ThrowNilIndex(lua_State* L);

template <class M>
struct MemberClass;
template <class V, class C>
struct MemberClass<V C::*> {
  using type = C;
};
template <class M>
struct MemberValue;
template <class V, class C>
struct MemberValue<V C::*> {
  using type = V;
};

template <class F>
constexpr bool kIsFreeFunction = std::is_pointer_v<F>&& std::is_function_v<std::remove_pointer_t<F>>;
template <class F>
constexpr bool kIsRawAccessor = std::is_same_v<F, lua_CFunction>;

// A free function whose first parameter is a pointer to a handle class is an accessor of that
// class's instances: getter R(C*), setter void(C*, V).
template <class F, size_t Arity>
constexpr bool IsFreeInstanceAccessor() {
  if constexpr (!kIsFreeFunction<F> || kIsRawAccessor<F>) {
    return false;
  } else {
    using Args = typename FnSig<F>::Args;
    if constexpr (std::tuple_size_v<Args> != Arity) {
      return false;
    } else {
      using A0 = std::tuple_element_t<0, Args>;
      return std::is_pointer_v<A0> && kIsHandleClass<std::remove_pointer_t<A0>>;
    }
  }
}

template <auto G>
int DoGet(lua_State* L) {
  using Gt = decltype(G);
  if constexpr (kIsRawAccessor<Gt>) {
    return G(L);
  } else if constexpr (IsFreeInstanceAccessor<Gt, 1>()) {
    using C = std::remove_pointer_t<std::tuple_element_t<0, typename FnSig<Gt>::Args>>;
    C* self = VarSelf<C>(L);
    if (!self) ThrowNilIndex(L);
    PushResult(L, G(self));
  } else if constexpr (std::is_member_object_pointer_v<Gt>) {
    using C = typename MemberClass<Gt>::type;
    C* self = VarSelf<C>(L);
    if (!self) ThrowNilIndex(L);
    Traits<std::remove_cvref_t<decltype(self->*G)>>::Push(L, self->*G);
  } else if constexpr (std::is_member_function_pointer_v<Gt>) {
    using C = typename FnSig<Gt>::Class;
    C* self = VarSelf<C>(L);
    if (!self) ThrowNilIndex(L);
    PushResult(L, (self->*G)());
  } else if constexpr (std::is_pointer_v<Gt> && std::is_function_v<std::remove_pointer_t<Gt>>) {
    PushResult(L, G());
  } else {
    Traits<std::remove_cvref_t<decltype(*G)>>::Push(L, *G);
  }
  return 1;
}

template <auto S>
int DoSet(lua_State* L) {
  using St = decltype(S);
  if constexpr (kIsRawAccessor<St>) {
    return S(L);
  } else if constexpr (IsFreeInstanceAccessor<St, 2>()) {
    using Args = typename FnSig<St>::Args;
    using C = std::remove_pointer_t<std::tuple_element_t<0, Args>>;
    using V = std::remove_cvref_t<std::tuple_element_t<1, Args>>;
    C* self = VarSelf<C>(L);
    if (!self) ThrowNilIndex(L);
    S(self, Traits<V>::Check(L, 3));
  } else if constexpr (std::is_member_object_pointer_v<St>) {
    using C = typename MemberClass<St>::type;
    C* self = VarSelf<C>(L);
    if (!self) ThrowNilIndex(L);
    self->*S = Traits<std::remove_cvref_t<decltype(self->*S)>>::Check(L, 3);
  } else if constexpr (std::is_member_function_pointer_v<St>) {
    using C = typename FnSig<St>::Class;
    using V = std::remove_cvref_t<std::tuple_element_t<0, typename FnSig<St>::Args>>;
    C* self = VarSelf<C>(L);
    if (!self) ThrowNilIndex(L);
    (self->*S)(Traits<V>::Check(L, 3));
  } else if constexpr (std::is_pointer_v<St> && std::is_function_v<std::remove_pointer_t<St>>) {
    using V = std::remove_cvref_t<std::tuple_element_t<0, typename FnSig<St>::Args>>;
    S(Traits<V>::Check(L, 3));
  } else {
    *S = Traits<std::remove_cvref_t<decltype(*S)>>::Check(L, 3);
  }
  return 0;
}

// Raises a caught variable error: the nil text when the object is missing or destroyed.
int RaiseVarError(lua_State* L, const std::string& message);

template <auto G>
int GetThunk(lua_State* L) {
  std::string err;
  try {
    return DoGet<G>(L);
  } catch (const std::exception& e) {
    err = e.what();
  }
  return RaiseVarError(L, err);
}

template <auto S>
int SetThunk(lua_State* L) {
  std::string err;
  try {
    return DoSet<S>(L);
  } catch (const std::exception& e) {
    err = e.what();
  }
  return RaiseVarError(L, err);
}

template <class M>
struct EventOf;
template <class D, class C>
struct EventOf<Event<D> C::*> {
  using Delegate = D;
  using Class = C;
};

template <auto M>
int EventGetThunk(lua_State* L) {
  std::string err;
  try {
    using E = EventOf<decltype(M)>;
    if (!VarSelf<typename E::Class>(L)) ThrowNilIndex(L);
    PushEventObject(L, E::Delegate::Id());
    return 1;
  } catch (const std::exception& e) {
    err = e.what();
  }
  return RaiseVarError(L, err);
}

std::string EventAssignText(lua_State* L, TypeIdT cls);

template <auto M>
int EventSetThunk(lua_State* L) {
  std::string err;
  try {
    using E = EventOf<decltype(M)>;
    using D = typename E::Delegate;
    auto* self = VarSelf<typename E::Class>(L);
    if (!self) ThrowNilIndex(L);
    EventBox* box = EventAt(L, 3);
    if (!box || box->op == 0 || box->head.type != D::Id())
      throw std::runtime_error(EventAssignText(L, TypeId<typename E::Class>()));
    auto cb = std::static_pointer_cast<D>(box->cb);
    if (box->op == 1)
      (self->*M).Add(cb);
    else
      (self->*M).Remove(cb);
    return 0;
  } catch (const std::exception& e) {
    err = e.what();
  }
  return RaiseVarError(L, err);
}

}  // namespace detail

// ---- registration -------------------------------------------------------------------------
class Registrar;

namespace detail {
struct ClassTables {
  int table = 0;  // absolute stack positions while the class is open
  int getters = 0;
  int setters = 0;
  int sgetters = 0;
  int ssetters = 0;
  int consts = 0;
  bool staticLib = false;  // functions and static variables only: no instance operations
};
void BeginClassTables(Registrar& r, const char* name, TypeIdT type, TypeIdT base, TypeKind kind,
                      ClassTables& t);
void EndClassTables(Registrar& r, TypeIdT type, bool engineObject, ClassTables& t);
void SetField(lua_State* L, int table, const char* name, lua_CFunction f);
void SetClosure(lua_State* L, int table, const char* name, lua_CFunction f, const std::string& upvalue);
void SetNumber(lua_State* L, int table, const char* name, double value);
std::string FullName(Registrar& r, const char* name);
}  // namespace detail

// Builds one class table; every member is one call.
template <class T>
class ClassBuilder {
 public:
  ClassBuilder(Registrar& r, lua_State* L, const char* name, TypeIdT base, void* (*toBase)(void*),
               bool staticLib)
      : mR(r), mL(L) {
    mT.staticLib = staticLib;
    TypeInfo& info = Info(TypeId<T>());
    info.toBase = toBase;
    if constexpr (kIsEngineClass<T>)
      MapEngineType(typeid(T), TypeId<T>(),
                    [](const engine::Object* o) { return dynamic_cast<const T*>(o) != nullptr; });
    detail::BeginClassTables(
        r, name, TypeId<T>(), base,
        staticLib ? TypeKind::Class : (kIsEngineClass<T> ? TypeKind::EngineClass : TypeKind::Class), mT);
  }

  template <auto... F>
  ClassBuilder& Func(const char* name) {
    detail::SetClosure(mL, mT.table, name, &FuncThunk<F...>, TypeName(TypeId<T>()) + "." + name);
    return *this;
  }
  // A native function written by hand (a delegate constructor, an operator).
  ClassBuilder& Raw(const char* name, lua_CFunction f) {
    detail::SetField(mL, mT.table, name, f);
    return *this;
  }
  template <class... C>
  ClassBuilder& New() {
    detail::SetClosure(mL, mT.table, "New", &NewThunk<T, C...>, TypeName(TypeId<T>()) + ".New");
    return *this;
  }
  // A field or static variable (read-write unless const), or a getter/setter pair.
  // Accessors: member pointers, free functions R(C*) / void(C*, V) for instances, R() / void(V)
  // and pointers to static variables for the class, or raw lua_CFunctions run with
  // (object, name[, value]) for instances.
  template <auto G, auto S = G>
  ClassBuilder& Var(const char* name) {
    constexpr bool isStatic = IsStatic<G, S>();
    if constexpr (!std::is_same_v<decltype(G), std::nullptr_t>)
      detail::SetField(mL, isStatic ? mT.sgetters : mT.getters, name, &detail::GetThunk<G>);
    if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) {
      // a function given alone is a getter; only a variable is its own setter
      constexpr bool alone = std::is_same_v<decltype(G), decltype(S)> && !IsVariable<S>();
      if constexpr (!alone && Writable<S>())
        detail::SetField(mL, isStatic ? mT.ssetters : mT.setters, name, &detail::SetThunk<S>);
    }
    return *this;
  }
  template <auto G>
  ClassBuilder& ReadOnly(const char* name) {
    return Var<G, nullptr>(name);
  }
  template <auto G, auto S = nullptr>
  ClassBuilder& Prop(const char* name) {
    return Var<G, S>(name);
  }
  ClassBuilder& Const(const char* name, double value) {
    detail::SetNumber(mL, mT.consts, name, value);
    return *this;
  }
  template <auto M>
  ClassBuilder& Event(const char* name) {
    detail::SetField(mL, mT.getters, name, &detail::EventGetThunk<M>);
    detail::SetField(mL, mT.setters, name, &detail::EventSetThunk<M>);
    return *this;
  }
  // A delegate constructor for a delegate type declared inside the class.
  template <class D>
  ClassBuilder& Delegate(const char* name) {
    detail::SetField(mL, mT.table, name, &DelegateCtor<D>);
    return *this;
  }
  // Adds __eq (engine classes) and __tostring, then closes the class.
  void End() { detail::EndClassTables(mR, TypeId<T>(), kIsEngineClass<T>, mT); }

 private:
  template <auto V>
  static constexpr bool IsVariable() {
    using Vt = decltype(V);
    return std::is_member_object_pointer_v<Vt> ||
           (std::is_pointer_v<Vt> && !std::is_function_v<std::remove_pointer_t<Vt>>);
  }

  template <auto G, auto S>
  static constexpr bool IsStatic() {
    if constexpr (!std::is_same_v<decltype(G), std::nullptr_t>) {
      using Gt = decltype(G);
      return !std::is_member_pointer_v<Gt> && !detail::kIsRawAccessor<Gt> &&
             !detail::IsFreeInstanceAccessor<Gt, 1>();
    } else {
      using St = decltype(S);
      return !std::is_member_pointer_v<St> && !detail::kIsRawAccessor<St> &&
             !detail::IsFreeInstanceAccessor<St, 2>();
    }
  }

  template <auto S>
  static constexpr bool Writable() {
    using St = decltype(S);
    if constexpr (detail::kIsRawAccessor<St>) {
      return true;
    } else if constexpr (detail::IsFreeInstanceAccessor<St, 2>()) {
      return true;
    } else if constexpr (std::is_member_object_pointer_v<St>) {
      using V = typename detail::MemberValue<St>::type;
      return !std::is_const_v<V>;
    } else if constexpr (std::is_pointer_v<St> && !std::is_function_v<std::remove_pointer_t<St>>) {
      return !std::is_const_v<std::remove_pointer_t<St>>;
    } else if constexpr (std::is_member_function_pointer_v<St> ||
                         (std::is_pointer_v<St> && std::is_function_v<std::remove_pointer_t<St>>)) {
      return std::tuple_size_v<typename FnSig<St>::Args> == 1;
    } else {
      return false;
    }
  }

  Registrar& mR;
  lua_State* mL;
  detail::ClassTables mT;
};

template <class E>
class EnumBuilder {
 public:
  EnumBuilder(Registrar& r, lua_State* L, const char* name);
  EnumBuilder& Value(const char* name, E value);
  // Registers IntToEnum and closes the enumeration.
  void End();

 private:
  Registrar& mR;
  lua_State* mL;
  detail::ClassTables mT;
};

// Builds the module tree: modules nest strictly; a module opened under the name of a class
// already registered in the enclosing module is that class's own table.
class Registrar {
 public:
  explicit Registrar(State& state);
  ~Registrar();
  Registrar(const Registrar&) = delete;
  Registrar& operator=(const Registrar&) = delete;

  lua_State* L() const { return mL; }
  State& GetState() const { return mState; }

  // No name (nullptr) opens the global table.
  void BeginModule(const char* name);
  void EndModule();
  // The dotted path of the open module ("" for the global table).
  std::string ModulePath() const;
  int ModuleIndex() const { return mModules.back().index; }

  // A plain function in the open module, replacing an earlier entry of that name.
  void Function(const char* name, lua_CFunction f);

  template <class T, class Base = void>
  ClassBuilder<T> BeginClass(const char* name) {
    if constexpr (std::is_void_v<Base>) {
      return ClassBuilder<T>(*this, mL, name, kNoType, nullptr, false);
    } else {
      static_assert(std::is_base_of_v<Base, T>, "the script-visible base must be a C++ base");
      return ClassBuilder<T>(
          *this, mL, name, TypeId<Base>(),
          [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); }, false);
    }
  }
  // A class without instances: functions and static variables only.
  template <class Tag>
  ClassBuilder<Tag> BeginStaticLib(const char* name) {
    return ClassBuilder<Tag>(*this, mL, name, kNoType, nullptr, true);
  }
  template <class E>
  EnumBuilder<E> BeginEnum(const char* name) {
    return EnumBuilder<E>(*this, mL, name);
  }

  // package.preload[fullName] = opener; the type is opened on first use as well.
  void BeginPreload() {}
  void AddPreload(const std::string& fullName, lua_CFunction opener, TypeIdT type);
  void EndPreload() {}

 private:
  struct Module {
    int index;
    std::string name;
  };
  State& mState;
  lua_State* mL;
  int mBaseTop;
  std::vector<Module> mModules;
};

// The opener of a preloaded class: registers it into its module and returns its table.
namespace detail {
int OpenPreload(lua_State* L, const char* modulePath, void (*reg)(Registrar&), TypeIdT type);
}
template <void (*Reg)(Registrar&), class T>
int PreloadOpener(lua_State* L) {
  return detail::OpenPreload(L, lua_tostring(L, 1), Reg, TypeId<T>());
}

// ---- enumerations ---------------------------------------------------------------------------
namespace detail {
void BeginEnumTables(Registrar& r, const char* name, TypeIdT type, ClassTables& t);
void AddEnumValue(Registrar& r, TypeIdT type, ClassTables& t, const char* name, int64_t value);
void EndEnumTables(Registrar& r, TypeIdT type, ClassTables& t);
}  // namespace detail

template <class E>
EnumBuilder<E>::EnumBuilder(Registrar& r, lua_State* L, const char* name) : mR(r), mL(L) {
  detail::BeginEnumTables(r, name, TypeId<E>(), mT);
}
template <class E>
EnumBuilder<E>& EnumBuilder<E>::Value(const char* name, E value) {
  detail::AddEnumValue(mR, TypeId<E>(), mT, name, static_cast<int64_t>(value));
  return *this;
}
template <class E>
void EnumBuilder<E>::End() {
  detail::EndEnumTables(mR, TypeId<E>(), mT);
}

}  // namespace script
