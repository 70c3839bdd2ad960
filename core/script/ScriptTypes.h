#pragma once
// Process-wide type ids of everything the binding runtime hands to scripts: classes,
// enumerations and delegate types. An id is a small integer given on first use; the class
// graph (script-visible base, the cast to it) is recorded when the class is registered and
// is the same for every state.

#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {
class Object;
}

namespace script {

using TypeIdT = uint32_t;
constexpr TypeIdT kNoType = 0;

enum class TypeKind : uint8_t { Unknown, Class, EngineClass, Enum, Delegate };

struct TypeInfo {
  std::string name;                  // full dotted script name ("Tovrin.XVersion")
  TypeIdT base = kNoType;            // script-visible base class
  void* (*toBase)(void*) = nullptr;  // pointer to this type -> pointer to base
  TypeKind kind = TypeKind::Unknown;
  const std::type_info* cpp = nullptr;  // the C++ type the id was given for
};

namespace detail {
TypeIdT NewTypeId(const std::type_info& type);
}

template <class T>
TypeIdT TypeId() {
  static const TypeIdT id = detail::NewTypeId(typeid(T));
  return id;
}

TypeInfo& Info(TypeIdT id);
const std::string& TypeName(TypeIdT id);

// True when `derived` is `base` or has it among its script-visible bases.
inline bool IsA(TypeIdT derived, TypeIdT base);

// Casts an object pointer of type `from` up to type `to` (to must be among from's bases).
void* UpcastTo(void* ptr, TypeIdT from, TypeIdT to);

// Engine classes are found by their run-time C++ type so a handle carries the most derived
// class: the object's own class when it is mapped, else the nearest mapped one among its C++
// bases. A class is mapped when it is registered, or announced for registration on first use.
void MapEngineType(TypeIdT id);
TypeIdT FindEngineType(const engine::Object& obj);
// A class registered on first use, known before then: it is mapped, and until it is registered
// it reads as `name` with the nearest mapped class above it as its base (registration then sets
// both), so its objects are found as it and lookups by name or base see it as they will.
void AnnounceEngineType(TypeIdT id, const std::string& name);

namespace detail {
extern TypeInfo* gInfos;
extern size_t gInfoCount;
}  // namespace detail

inline bool IsA(TypeIdT derived, TypeIdT base) {
  while (derived != kNoType) {
    if (derived == base) return true;
    derived = derived < detail::gInfoCount ? detail::gInfos[derived].base : kNoType;
  }
  return false;
}

}  // namespace script
