#include "core/script/ScriptTypes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace script {
namespace detail {
TypeInfo* gInfos = nullptr;
size_t gInfoCount = 0;
}  // namespace detail

namespace {
// Types are declared in code, so their number is bounded; a fixed capacity keeps every
// TypeInfo at a stable address for the lock-free lookups in IsA.
constexpr size_t kMaxTypes = 8192;

std::vector<TypeInfo>& Infos() {
  static std::vector<TypeInfo> infos = [] {
    std::vector<TypeInfo> v;
    v.reserve(kMaxTypes);
    v.emplace_back();  // id 0 is "no type"
    detail::gInfos = v.data();
    detail::gInfoCount = 1;
    return v;
  }();
  return infos;
}
std::unordered_map<std::type_index, TypeIdT>& EngineTypes() {
  static std::unordered_map<std::type_index, TypeIdT> map;
  return map;
}
// Run-time types without a class of their own, with the registered base they travel as; a new
// registration may know them better, so it empties this.
std::unordered_map<std::type_index, TypeIdT>& EngineBaseTypes() {
  static std::unordered_map<std::type_index, TypeIdT> map;
  return map;
}
struct EngineClass {
  TypeIdT id;
  bool (*isA)(const engine::Object*);
};
std::vector<EngineClass>& EngineClasses() {
  static std::vector<EngineClass> classes;
  return classes;
}
size_t BaseDepth(TypeIdT id) {
  size_t depth = 0;
  for (TypeIdT t = Info(id).base; t != kNoType; t = Info(t).base) ++depth;
  return depth;
}
TypeInfo gNone;
}  // namespace

namespace detail {
TypeIdT NewTypeId(const std::type_info& type) {
  auto& infos = Infos();
  if (infos.size() >= kMaxTypes) std::abort();
  infos.emplace_back();
  // until registration names it, a type reads as its C++ name
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  infos.back().name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  gInfoCount = infos.size();
  return static_cast<TypeIdT>(infos.size() - 1);
}
}  // namespace detail

TypeInfo& Info(TypeIdT id) {
  auto& infos = Infos();
  return id != kNoType && id < infos.size() ? infos[id] : gNone;
}

const std::string& TypeName(TypeIdT id) { return Info(id).name; }

void* UpcastTo(void* ptr, TypeIdT from, TypeIdT to) {
  while (from != to && from != kNoType && ptr) {
    TypeInfo& info = Info(from);
    ptr = info.toBase ? info.toBase(ptr) : ptr;
    from = info.base;
  }
  return ptr;
}

void MapEngineType(const std::type_info& type, TypeIdT id, bool (*isA)(const engine::Object*)) {
  EngineTypes()[std::type_index(type)] = id;
  EngineBaseTypes().clear();
  auto& classes = EngineClasses();
  for (const EngineClass& c : classes)
    if (c.id == id) return;
  classes.push_back({id, isA});
}

// Main thread, as every push is. A run-time type met for the first time is matched against the
// registered engine classes once; the answer is kept.
TypeIdT FindEngineType(const engine::Object& obj) {
  const std::type_index type(typeid(obj));
  auto& exact = EngineTypes();
  if (auto it = exact.find(type); it != exact.end()) return it->second;
  auto& bases = EngineBaseTypes();
  if (auto it = bases.find(type); it != bases.end()) return it->second;
  TypeIdT best = kNoType;
  size_t bestDepth = 0;
  for (const EngineClass& c : EngineClasses()) {
    if (!c.isA(&obj)) continue;
    const size_t depth = BaseDepth(c.id);
    if (best == kNoType || depth > bestDepth) {
      best = c.id;
      bestDepth = depth;
    }
  }
  bases[type] = best;
  return best;
}

}  // namespace script
