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
// Mapped engine classes by their exact C++ type.
std::unordered_map<std::type_index, TypeIdT>& EngineTypes() {
  static std::unordered_map<std::type_index, TypeIdT> map;
  return map;
}
// Run-time types met so far, by the address of their type information, with the class they are
// found as: a push costs one lookup of a pointer. A newly mapped class may know a type better, so
// mapping one empties this.
std::unordered_map<const std::type_info*, TypeIdT>& SeenTypes() {
  static std::unordered_map<const std::type_info*, TypeIdT> map;
  return map;
}

// The public direct bases of a class, from its run-time type information (the Itanium C++ ABI
// that g++ and clang follow here).
template <class F>
void ForEachBase(const std::type_info& type, F&& visit) {
  if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
    visit(*single->__base_type);
  } else if (const auto* many = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
    for (unsigned i = 0; i < many->__base_count; ++i)
      if (many->__base_info[i].__is_public_p()) visit(*many->__base_info[i].__base_type);
  }
}

// The mapped class nearest to `type`, breadth first through its bases: the type itself first
// unless `above`.
TypeIdT NearestEngineType(const std::type_info& type, bool above) {
  const auto& exact = EngineTypes();
  std::vector<const std::type_info*> level{&type}, next;
  for (bool self = true; !level.empty(); self = false) {
    for (const std::type_info* t : level) {
      if (!(self && above))
        if (auto it = exact.find(std::type_index(*t)); it != exact.end()) return it->second;
      ForEachBase(*t, [&next](const std::type_info& base) { next.push_back(&base); });
    }
    level.swap(next);
    next.clear();
  }
  return kNoType;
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
  infos.back().cpp = &type;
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

void MapEngineType(TypeIdT id) {
  const std::type_info* type = Info(id).cpp;
  if (!type) return;
  auto [it, added] = EngineTypes().try_emplace(std::type_index(*type), id);
  if (!added && it->second == id) return;
  it->second = id;
  SeenTypes().clear();
}

void AnnounceEngineType(TypeIdT id, const std::string& name) {
  TypeInfo& info = Info(id);
  if (!info.cpp) return;
  MapEngineType(id);
  if (info.kind != TypeKind::Unknown) return;  // registered already: it knows better
  info.name = name;
  info.base = NearestEngineType(*info.cpp, true);
}

// Main thread, as every push is.
TypeIdT FindEngineType(const engine::Object& obj) {
  const std::type_info& type = typeid(obj);
  auto& seen = SeenTypes();
  if (auto it = seen.find(&type); it != seen.end()) return it->second;
  const TypeIdT id = NearestEngineType(type, false);
  seen.emplace(&type, id);
  return id;
}

}  // namespace script
