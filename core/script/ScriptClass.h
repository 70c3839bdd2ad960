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

#include <string>
#include <type_traits>
#include <vector>

#include "core/script/ScriptCallThunks.h"
#include "core/script/ScriptVarThunks.h"

namespace script {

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
    if constexpr (kIsEngineClass<T>) MapEngineType(TypeId<T>());
    detail::BeginClassTables(
        r, name, TypeId<T>(), base,
        staticLib ? TypeKind::Class : (kIsEngineClass<T> ? TypeKind::EngineClass : TypeKind::Class), mT);
  }

  template <auto... F>
  ClassBuilder& Func(const char* name) {
    detail::SetClosure(mL, mT.table, name, &FuncThunk<F...>, TypeName(TypeId<T>()) + "." + name);
    return *this;
  }
  // A member whose calls choose among its forms even when it has one: a call that fits none
  // fails with "invalid arguments to method: " and the member's full name.
  template <auto... F>
  ClassBuilder& Choice(const char* name) {
    detail::SetClosure(mL, mT.table, name, &ChooseThunk<true, F...>, TypeName(TypeId<T>()) + "." + name);
    return *this;
  }
  // A native function written by hand that reads the member's full name from upvalue 1 (for
  // its error texts).
  ClassBuilder& Named(const char* name, lua_CFunction f) {
    detail::SetClosure(mL, mT.table, name, f, TypeName(TypeId<T>()) + "." + name);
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

  // package.preload[fullName] = opener; the type is opened on first use as well: the first of
  // its objects pushed, through whatever pointer type, opens it.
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
