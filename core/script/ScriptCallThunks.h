#pragma once
// Member functions and constructors as native script functions: signatures read from member
// pointers, parameter conversion by position (by-reference parameters come back as extra
// results), the argument-count rule, overload choice by count and types, and their error texts.

#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/script/ScriptDelegate.h"
#include "core/script/ScriptStack.h"

namespace script {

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
  // the common case first: a live handle of exactly this class
  if (Handle* h = ToHandle(L, 1); h && h->head.type == TypeId<C>() && h->Alive()) {
    if constexpr (kIsEngineClass<C>)
      return HandleObject<C>(L, h);
    else
      return static_cast<C*>(h->ptr);
  }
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

// A member function: one overload checks the count, several choose by count and types (as does
// one that its class offers as a choice of forms, kChoose).
template <bool kChoose, auto... F>
int ChooseThunk(lua_State* L) {
  std::string err;
  try {
    int n = lua_gettop(L);
    if constexpr (sizeof...(F) == 1 && !kChoose) {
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

template <auto... F>
int FuncThunk(lua_State* L) {
  return ChooseThunk<false, F...>(L);
}

// Constructors choose by count and types, a single one included: a call that fits none fails
// with the constructor's full name.
template <class T, class... C>
int NewThunk(lua_State* L) {
  std::string err;
  try {
    int n = lua_gettop(L);
    int r = -1;
    ((r < 0 && n == detail::CtorOf<T, C>::kCount && detail::CtorOf<T, C>::Fits(L)
          ? (r = detail::CtorOf<T, C>::Make(L), 0)
          : 0),
     ...);
    if (r >= 0) return r;
    detail::ThrowNoOverload(L, "invalid arguments to ctor method: ");
  } catch (const std::exception& e) {
    err = e.what();
  }
  return detail::RaiseCaught(L, err);
}

}  // namespace script
