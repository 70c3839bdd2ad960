#pragma once
// Object handles: which classes travel as handles, and the checks and pushes of pointers,
// engine references, shared objects and host values by value. Part of ScriptStack.h, which
// includes it.

#include "core/script/ScriptStack.h"

namespace script {

// ---- object handles -----------------------------------------------------------------------
// Delegates specialise their own traits (ScriptDelegate.h); this marks them.
struct DelegateBase;
template <class T>
constexpr bool kIsDelegate = std::is_base_of_v<DelegateBase, T>;

template <class T>
struct IsLibraryType : std::false_type {};
template <class... A>
struct IsLibraryType<std::vector<A...>> : std::true_type {};
template <class... A>
struct IsLibraryType<std::basic_string<A...>> : std::true_type {};
template <class A>
struct IsLibraryType<std::optional<A>> : std::true_type {};
template <class A>
struct IsLibraryType<std::shared_ptr<A>> : std::true_type {};
template <class A>
struct IsLibraryType<engine::Ref<A>> : std::true_type {};
template <class A>
struct IsLibraryType<std::basic_string_view<A>> : std::true_type {};

#ifdef ZELMORA_SCRIPT_HAS_VECTOR
template <>
struct IsLibraryType<engine::Vector2> : std::true_type {};
template <>
struct IsLibraryType<engine::Vector3> : std::true_type {};
template <>
struct IsLibraryType<engine::Vector4> : std::true_type {};
#endif
#ifdef ZELMORA_SCRIPT_HAS_QUATERNION
template <>
struct IsLibraryType<engine::Quaternion> : std::true_type {};
#endif
#ifdef ZELMORA_SCRIPT_HAS_COLOR
template <>
struct IsLibraryType<engine::Color> : std::true_type {};
#endif
#ifdef ZELMORA_SCRIPT_HAS_RECT
template <>
struct IsLibraryType<engine::Rect> : std::true_type {};
#endif

// Classes that travel as object handles.
template <class T>
constexpr bool kIsHandleClass = std::is_class_v<T> && !kIsDelegate<T> && !IsLibraryType<T>::value;

// The object at idx as T*: nil, a dead engine object and a handle of an unrelated class give
// null for Get; Check throws for anything but nil or an object of T (or a class derived from T).
template <class T>
T* HandleObject(lua_State* L, Handle* h) {
  if constexpr (kIsEngineClass<T>) {
    (void)L;
    // the caller's type check makes the downcast exact
    auto* obj = static_cast<engine::Object*>(h->ptr);
    if constexpr (requires { static_cast<T*>(obj); })
      return static_cast<T*>(obj);
    else
      return dynamic_cast<T*>(obj);
  } else {
    return static_cast<T*>(detail::HandleAs(L, *h, TypeId<T>()));
  }
}

template <class T>
T* ObjectAt(lua_State* L, int idx, bool& fits) {
  fits = true;
  if (lua_isnoneornil(L, idx)) return nullptr;
  Handle* h = ToHandle(L, idx);
  if (!h) {
    fits = false;
    return nullptr;
  }
  if (!IsA(h->head.type, TypeId<T>())) {
    // An engine object may be more than its handle's class says (a class without a script class
    // of its own travels as a registered base): its run-time class decides.
    if constexpr (kIsEngineClass<T>) {
      if (h->engine && h->Alive())
        if (T* obj = dynamic_cast<T*>(static_cast<engine::Object*>(h->ptr))) return obj;
    }
    fits = false;
    return nullptr;
  }
  if (!h->Alive()) return nullptr;
  return HandleObject<T>(L, h);
}

template <class T>
void PushEngineObject(lua_State* L, T* obj) {
  if (!engine::IsAlive(obj)) {
    lua_pushnil(L);
    return;
  }
  TypeIdT type = FindEngineType(*obj);
  detail::PushEngineHandle(L, type != kNoType ? type : TypeId<T>(), obj);
}

template <class T>
struct Traits<T*, std::enable_if_t<kIsHandleClass<T>>> {
  static bool Is(lua_State* L, int idx) {
    bool fits;
    ObjectAt<T>(L, idx, fits);
    return fits;
  }
  static T* Check(lua_State* L, int idx) {
    bool fits;
    T* p = ObjectAt<T>(L, idx, fits);
    if (!fits) detail::ThrowType(L, idx, TypeName(TypeId<T>()));
    return p;
  }
  static void Push(lua_State* L, T* obj) {
    static_assert(kIsEngineClass<T>,
                  "host objects are pushed as std::shared_ptr or by value, never as raw pointers");
    PushEngineObject(L, obj);
  }
};

template <class T>
struct Traits<engine::Ref<T>> {
  static bool Is(lua_State* L, int idx) { return Traits<T*>::Is(L, idx); }
  static engine::Ref<T> Check(lua_State* L, int idx) {
    T* p = Traits<T*>::Check(L, idx);
    if (!p) return {};
    return engine::Ref<T>(std::static_pointer_cast<T>(p->shared_from_this()));
  }
  static void Push(lua_State* L, const engine::Ref<T>& r) { PushEngineObject(L, r.Get()); }
};

template <class T>
struct Traits<std::shared_ptr<T>, std::enable_if_t<kIsHandleClass<T>>> {
  static bool Is(lua_State* L, int idx) { return Traits<T*>::Is(L, idx); }
  static std::shared_ptr<T> Check(lua_State* L, int idx) {
    T* p = Traits<T*>::Check(L, idx);
    if (!p) return nullptr;
    if constexpr (kIsEngineClass<T>) {
      return std::static_pointer_cast<T>(p->shared_from_this());
    } else {
      Handle* h = ToHandle(L, idx);
      return std::shared_ptr<T>(h->owner, p);  // aliasing: shares the handle's ownership
    }
  }
  static void Push(lua_State* L, const std::shared_ptr<T>& p) {
    if (!p) {
      lua_pushnil(L);
      return;
    }
    if constexpr (kIsEngineClass<T>)
      PushEngineObject(L, p.get());
    else
      detail::PushHostHandle(L, TypeId<T>(), p.get(), p);
  }
};

// A host value class by value: arguments copy the object out, results become new objects.
template <class T>
struct Traits<T,
              std::enable_if_t<kIsHandleClass<T> && !kIsEngineClass<T> && std::is_copy_constructible_v<T>>> {
  static bool Is(lua_State* L, int idx) {
    Handle* h = ToHandle(L, idx);
    return h && IsA(h->head.type, TypeId<T>());
  }
  static T Check(lua_State* L, int idx) {
    T* p = Traits<T*>::Check(L, idx);
    if (!p) detail::ThrowType(L, idx, TypeName(TypeId<T>()));
    return *p;
  }
  static void Push(lua_State* L, const T& v) {
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> &&
                  alignof(T) <= alignof(std::max_align_t)) {
      // small plain values live inside the handle: no allocation and no finaliser
      if (void* storage = detail::PushInlineHandle(L, TypeId<T>(), sizeof(T)))
        std::memcpy(storage, &v, sizeof(T));
    } else {
      auto p = std::make_shared<T>(v);
      detail::PushHostHandle(L, TypeId<T>(), p.get(), p);
    }
  }
};

}  // namespace script
