#pragma once
// Checks and pushes of every value kind the scripts exchange with native code, chosen at
// compile time by Traits<T>:
//   static bool Is(L, idx)      does the value fit (overload choice)
//   static T Check(L, idx)      convert or throw TypeError
//   static void Push(L, value)  push one value
// Kinds: numbers (numeric text accepted, integers truncated toward zero), strict booleans,
// strings (nil allowed), byte buffers as strings with their exact bytes, boxed enum values,
// boxed 64-bit integers and array objects here; vector/rotation/colour/rectangle values and
// counted references to script functions and tables in ScriptValues.h; object handles (engine
// objects held weakly and tested dead, host objects held shared) in ScriptHandles.h; per-frame
// tasks in ScriptTasks.h. This header brings them all: every specialisation is seen wherever
// Traits is used.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/script/ScriptError.h"
#include "core/script/ScriptState.h"
#include "core/script/ScriptTypes.h"
#include "engine/Object.h"
#if __has_include("engine/Vector.h")
#include "engine/Vector.h"
#define ZELMORA_SCRIPT_HAS_VECTOR 1
#endif
#if __has_include("engine/Quaternion.h")
#include "engine/Quaternion.h"
#define ZELMORA_SCRIPT_HAS_QUATERNION 1
#endif
#if __has_include("engine/Color.h")
#include "engine/Color.h"
#define ZELMORA_SCRIPT_HAS_COLOR 1
#endif
#if __has_include("engine/Geometry.h")
#include "engine/Geometry.h"
#define ZELMORA_SCRIPT_HAS_RECT 1
#endif

namespace script {

// ---- userdata layouts ---------------------------------------------------------------------
// Every userdata of the runtime starts with this header; a userdata counts as ours only when its
// size, kind and seal match, so foreign userdata (LPeg patterns) are never misread.
enum class UdKind : uint32_t { Handle = 0x5a480001, Enum, Int64, UInt64, Array, Event };

namespace detail {
// A random value of this process in every userdata header: scripts cannot read native memory,
// so no userdata they can shape (an LPeg pattern) passes for one of ours.
extern const uint64_t gSeal;
}  // namespace detail

struct UdHeader {
  UdHeader(UdKind k, TypeIdT t) : kind(k), type(t), seal(detail::gSeal) {}
  UdKind kind;
  TypeIdT type;
  uint64_t seal;
};

// An object handle. Engine objects are held weakly and test dead once destroyed; host objects
// (and callbacks) are kept alive by the handle.
struct Handle {
  UdHeader head;
  void* ptr;                           // host: the object as `head.type`; engine: engine::Object*
  std::shared_ptr<void> owner;         // host objects
  std::weak_ptr<engine::Object> weak;  // engine objects
  bool engine;

  bool Alive() const {
    if (!engine) return ptr != nullptr;
    return !weak.expired() && !static_cast<engine::Object*>(ptr)->IsDestroyed();
  }
};

struct EnumBox {
  UdHeader head;
  int64_t value;
};

struct Int64Box {
  UdHeader head;
  int64_t value;  // the bits of a uint64 for UdKind::UInt64
};

// An array object: a shared vector and the element operations of its type.
struct ArrayOps {
  size_t (*size)(void* vec);
  void (*push)(lua_State* L, void* vec, size_t i);
  void (*set)(lua_State* L, void* vec, size_t i, int idx);
  TypeIdT elemType;
};
struct ArrayBox {
  UdHeader head;
  std::shared_ptr<void> vec;
  const ArrayOps* ops;
};

// The userdata at idx as one of ours of that kind and exact size, or null.
template <class U>
U* ToUd(lua_State* L, int idx, UdKind kind) {
  if (lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
  size_t size = lua_objlen(L, idx);
  // handles may carry their object after them
  if (std::is_same_v<U, Handle> ? size < sizeof(U) : size != sizeof(U)) return nullptr;
  auto* u = static_cast<U*>(lua_touserdata(L, idx));
  return u->head.kind == kind && u->head.seal == detail::gSeal ? u : nullptr;
}

// The object handle at idx, or null.
inline Handle* ToHandle(lua_State* L, int idx) { return ToUd<Handle>(L, idx, UdKind::Handle); }

// Raw access for the class wrappers.
namespace detail {
[[noreturn]] void ThrowType(lua_State* L, int idx, const std::string& expected);
void PushHostHandle(lua_State* L, TypeIdT type, void* ptr, std::shared_ptr<void> owner);
void PushEngineHandle(lua_State* L, TypeIdT type, engine::Object* obj);
// A handle whose object of `size` bytes is stored in the handle itself; returns that storage
// (null, with nil pushed, when the class is not registered).
void* PushInlineHandle(lua_State* L, TypeIdT type, size_t size);
void PushEnum(lua_State* L, TypeIdT type, int64_t value);
void PushInt64(lua_State* L, int64_t value, bool isUnsigned);
bool Int64At(lua_State* L, int idx, int64_t& out, bool& isBoxed);
void PushArray(lua_State* L, std::shared_ptr<void> vec, const ArrayOps* ops);
void PushValue(lua_State* L, State::Meta kind, const float* comps, int n);
bool ValueAt(lua_State* L, int idx, State::Meta kind, float* comps, int n);
inline void* HandleAs(lua_State*, const Handle& h, TypeIdT want) {
  return h.head.type == want ? h.ptr : UpcastTo(h.ptr, h.head.type, want);
}
}  // namespace detail

template <class T>
constexpr bool kIsEngineClass = std::is_base_of_v<engine::Object, T>;

// Numbers out of an integer type's range saturate, NaN gives 0: a C++ cast would be undefined.
template <class I>
I TruncTo(double d) {
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  if constexpr (std::is_unsigned_v<I> && sizeof(I) <= 4) {
    // negatives wrap modulo 2^32, as the script convention has it
    if (d < -9.2e18 || d > 9.2e18) return 0;
    return static_cast<I>(static_cast<int64_t>(d));
  } else {
    if (d <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (d >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(d);
  }
}

template <class T, class Enable = void>
struct Traits;

// ---- numbers, booleans, text ------------------------------------------------------------
template <>
struct Traits<bool> {
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
  static bool Check(lua_State* L, int idx) {
    if (!Is(L, idx)) detail::ThrowType(L, idx, "boolean");
    return lua_toboolean(L, idx) != 0;
  }
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

template <class T>
struct Traits<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4) ||
                                  std::is_floating_point_v<T>>> {
  static bool Is(lua_State* L, int idx) { return lua_isnumber(L, idx) != 0; }
  static T Check(lua_State* L, int idx) {
    // one call for the common case; 0 may also mean "not a number"
    lua_Number d = lua_tonumber(L, idx);
    if (d == 0 && !lua_isnumber(L, idx)) detail::ThrowType(L, idx, "number");
    return Convert(d);
  }
  static T Convert(double d) {
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<T>(d);
    else
      return TruncTo<T>(d);
  }
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class T>
struct Traits<T, std::enable_if_t<std::is_integral_v<T> && sizeof(T) == 8>> {
  static constexpr bool kUnsigned = std::is_unsigned_v<T>;
  static bool Is(lua_State* L, int idx) {
    int64_t v;
    bool boxed;
    return detail::Int64At(L, idx, v, boxed);
  }
  static T Check(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER) {
      double d = lua_tonumber(L, idx);
      if constexpr (kUnsigned)
        return d < 0 ? static_cast<T>(TruncTo<int64_t>(d)) : TruncTo<T>(d);
      else
        return TruncTo<T>(d);
    }
    int64_t v;
    bool boxed;
    if (!detail::Int64At(L, idx, v, boxed)) detail::ThrowType(L, idx, kUnsigned ? "uint64" : "int64");
    return static_cast<T>(v);
  }
  static void Push(lua_State* L, T v) { detail::PushInt64(L, static_cast<int64_t>(v), kUnsigned); }
};

template <>
struct Traits<std::string> {
  static bool Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNIL;
  }
  static std::string Check(lua_State* L, int idx) {
    size_t n = 0;
    int t = lua_type(L, idx);
    if (t == LUA_TNIL) return {};
    if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::ThrowType(L, idx, "string");
    const char* s = lua_tolstring(L, idx, &n);
    return std::string(s, n);
  }
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// An optional value: nil is none, none pushes as nil.
template <class T>
struct Traits<std::optional<T>> {
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Traits<T>::Is(L, idx); }
  static std::optional<T> Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return Traits<T>::Check(L, idx);
  }
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v)
      Traits<T>::Push(L, *v);
    else
      lua_pushnil(L);
  }
};

// A view into the script string argument; valid while the call runs.
template <>
struct Traits<std::string_view> {
  static bool Is(lua_State* L, int idx) { return Traits<std::string>::Is(L, idx); }
  static std::string_view Check(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNIL) return {};
    if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::ThrowType(L, idx, "string");
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return std::string_view(s, n);
  }
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <>
struct Traits<const char*> {
  static void Push(lua_State* L, const char* v) {
    if (v)
      lua_pushstring(L, v);
    else
      lua_pushnil(L);
  }
};
template <size_t N>
struct Traits<char[N]> {
  static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

// ---- byte buffers and arrays --------------------------------------------------------------
// A byte buffer travels as a script string of exactly its bytes, embedded zeros included;
// a byte-array object is accepted too, and nil gives an empty buffer.
using Bytes = std::vector<uint8_t>;

template <class E>
const ArrayOps* ArrayOpsOf();

template <>
struct Traits<Bytes> {
  static bool Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TSTRING || t == LUA_TNIL) return true;
    auto* a = ToUd<ArrayBox>(L, idx, UdKind::Array);
    return a && a->ops == ArrayOpsOf<uint8_t>();
  }
  static Bytes Check(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNIL) return {};
    if (t == LUA_TSTRING) {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return Bytes(s, s + n);
    }
    auto* a = ToUd<ArrayBox>(L, idx, UdKind::Array);
    if (!a || a->ops != ArrayOpsOf<uint8_t>()) detail::ThrowType(L, idx, "byte[]");
    return *static_cast<Bytes*>(a->vec.get());
  }
  static void Push(lua_State* L, const Bytes& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
};

// An array result or argument of another element type is an array object, indexed from 1;
// a script table of elements is accepted as an argument.
template <class E>
struct Traits<std::vector<E>, std::enable_if_t<!std::is_same_v<E, uint8_t>>> {
  static bool Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNIL || t == LUA_TTABLE) return true;
    auto* a = ToUd<ArrayBox>(L, idx, UdKind::Array);
    return a && a->ops == ArrayOpsOf<E>();
  }
  static std::vector<E> Check(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNIL) return {};
    if (t == LUA_TTABLE) {
      std::vector<E> out;
      size_t n = lua_objlen(L, idx);
      out.reserve(n);
      for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, static_cast<int>(i));
        out.push_back(Traits<E>::Check(L, -1));
        lua_pop(L, 1);
      }
      return out;
    }
    auto* a = ToUd<ArrayBox>(L, idx, UdKind::Array);
    if (!a || a->ops != ArrayOpsOf<E>()) detail::ThrowType(L, idx, "array");
    return *static_cast<std::vector<E>*>(a->vec.get());
  }
  static void Push(lua_State* L, const std::vector<E>& v) {
    detail::PushArray(L, std::make_shared<std::vector<E>>(v), ArrayOpsOf<E>());
  }
};

// Pushes a byte array (or any vector) as an array object, as callbacks hand arrays over.
template <class E>
void PushArrayObject(lua_State* L, std::vector<E> v) {
  detail::PushArray(L, std::make_shared<std::vector<E>>(std::move(v)), ArrayOpsOf<E>());
}

template <class E>
const ArrayOps* ArrayOpsOf() {
  static const ArrayOps ops{[](void* vec) { return static_cast<std::vector<E>*>(vec)->size(); },
                            [](lua_State* L, void* vec, size_t i) {
                              auto& v = *static_cast<std::vector<E>*>(vec);
                              if constexpr (std::is_same_v<E, uint8_t>)
                                lua_pushnumber(L, v[i]);
                              else if constexpr (std::is_same_v<E, bool>)
                                lua_pushboolean(L, static_cast<bool>(v[i]));
                              else
                                Traits<E>::Push(L, v[i]);
                            },
                            [](lua_State* L, void* vec, size_t i, int idx) {
                              auto& v = *static_cast<std::vector<E>*>(vec);
                              if constexpr (std::is_same_v<E, uint8_t>)
                                v[i] = static_cast<uint8_t>(Traits<int>::Check(L, idx));
                              else if constexpr (std::is_same_v<E, bool>)
                                v[i] = Traits<bool>::Check(L, idx);
                              else
                                v[i] = Traits<E>::Check(L, idx);
                            },
                            TypeId<E>()};
  return &ops;
}

// ---- enumerations -------------------------------------------------------------------------
// A registered enumeration travels as its boxed value object; a number is accepted too.
template <class E>
struct Traits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Is(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER) return true;
    auto* b = ToUd<EnumBox>(L, idx, UdKind::Enum);
    return b && b->head.type == TypeId<E>();
  }
  static E Check(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER) return static_cast<E>(TruncTo<int64_t>(lua_tonumber(L, idx)));
    auto* b = ToUd<EnumBox>(L, idx, UdKind::Enum);
    if (!b || b->head.type != TypeId<E>()) detail::ThrowType(L, idx, TypeName(TypeId<E>()));
    return static_cast<E>(b->value);
  }
  static void Push(lua_State* L, E v) { detail::PushEnum(L, TypeId<E>(), static_cast<int64_t>(v)); }
};

// ---- general push of a value whose type is only known as a variant ------------------------
template <class T>
void Push(lua_State* L, const T& v) {
  Traits<std::decay_t<T>>::Push(L, v);
}
inline void Push(lua_State* L, const char* v) { Traits<const char*>::Push(L, v); }
inline void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }

template <class T>
T Check(lua_State* L, int idx) {
  return Traits<T>::Check(L, idx);
}

}  // namespace script

#include "core/script/ScriptHandles.h"
#include "core/script/ScriptTasks.h"
#include "core/script/ScriptValues.h"
