/*
 * Turns a variable or event named as a template argument into a function Lua can call. GetThunk
 * and SetThunk wrap DoGet and DoSet, which choose the access path at compile time from the
 * argument's type; VarSelf resolves the object at stack index 1, and setters read the value at
 * index 3. Reading an event pushes an event object, and assigning one back adds or removes the
 * callback it carries. Failures travel as C++ exceptions up to the thunk, which copies the text
 * and raises it as a script error through RaiseVarError.
 */
#pragma once
// Variables and events as getter and setter functions run from a class's __index/__newindex
// with (object, name[, value]).

#include <string>
#include <tuple>
#include <type_traits>

#include "core/script/ScriptCallThunks.h"

namespace script {

// ---- variables ----------------------------------------------------------------------------------
// Getters and setters run from the class's __index/__newindex with (object, name[, value]).
namespace detail {

// A value of the wrong type throws, but a destroyed object of the right type returns null, which
// callers turn into the nil-index error that names the key. The type is tested first, so a wrong
// type is reported even when the object is gone.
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
// lua_CFunction is itself a free function pointer, so this test has to come before the free
// function branches.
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
    // The count is tested in its own step because tuple_element_t<0> would not compile for a
    // getter without parameters.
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
    // A raw accessor pushes its own results, so its count is returned instead of the 1 below.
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
    // Neither a free function without an object parameter nor the plain pointer below looks at
    // index 1: both serve static variables.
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
    // Check throws before the assignment happens, so a value of the wrong type leaves the member
    // as it was.
    self->*S = Traits<std::remove_cvref_t<decltype(self->*S)>>::Check(L, 3);
  } else if constexpr (std::is_member_function_pointer_v<St>) {
    using C = typename FnSig<St>::Class;
    using V = std::remove_cvref_t<std::tuple_element_t<0, typename FnSig<St>::Args>>;
    C* self = VarSelf<C>(L);
    if (!self) ThrowNilIndex(L);
    (self->*S)(Traits<V>::Check(L, 3));
  } else if constexpr (std::is_pointer_v<St> && std::is_function_v<std::remove_pointer_t<St>>) {
    using V = std::remove_cvref_t<std::tuple_element_t<0, typename FnSig<St>::Args>>;
    // A setter void(Foo*) also lands here: with one parameter it fails the arity of 2, so Foo* is
    // the value and not the object.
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
    // The text is copied because it dies with the exception, and the raise waits until the handler
    // has ended.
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
    // The object is checked but not passed on: the event object is made from the delegate's type
    // id alone.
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
    // A plain event object has op 0, so assigning one without adding or removing a callback is
    // refused, as is one of another delegate type.
    if (!box || box->op == 0 || box->head.type != D::Id())
      throw std::runtime_error(EventAssignText(L, TypeId<typename E::Class>()));
    // The static cast relies on the type id test above.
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

}  // namespace script
