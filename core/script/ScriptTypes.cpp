#include "core/script/ScriptTypes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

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

void MapEngineType(const std::type_info& type, TypeIdT id) { EngineTypes()[std::type_index(type)] = id; }

TypeIdT FindEngineType(const std::type_info& type) {
  auto& map = EngineTypes();
  auto it = map.find(std::type_index(type));
  return it == map.end() ? kNoType : it->second;
}

}  // namespace script
