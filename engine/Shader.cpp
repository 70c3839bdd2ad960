/*
 * Keeps the process-wide shader state: the named engine set, the property ids, and the global
 * values and keywords. Each sits in a function-level static built on first use, so it is ready
 * even when called during another file's static initialisation. Resetting the engine set or the
 * globals leaves the property ids alone, since callers may hold them for the whole run.
 */
#include "engine/Shader.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/MainThread.h"
#include "engine/SystemInfo.h"

namespace engine {
namespace {

// The is_transparent mark, together with equal_to<>, lets the map be searched by string_view
// without building a std::string for each lookup.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct PropertyIds {
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
  // Points at the keys inside ids. An unordered_map keeps its elements in place when it rehashes,
  // so the pointers hold as long as no entry is erased.
  std::vector<const std::string*> names{nullptr};  // by id; id 0 is none
  long long calls = 0;
};

PropertyIds& Ids() {
  static PropertyIds ids;
  return ids;
}

using ShaderSet = std::map<std::string, std::shared_ptr<Shader>, std::less<>>;

ShaderSet BuiltInSet() {
  ShaderSet set;
  auto add = [&set](std::string name, std::vector<std::string> props) {
    // The name is copied here because the next line moves it into the map as the key.
    auto s = Shader::Create(name, std::move(props), 1);
    set.emplace(std::move(name), std::move(s));
  };
  add("Standard", {"_Color", "_MainTex", "_Cutoff", "_Glossiness", "_Metallic", "_BumpMap", "_EmissionColor"});
  add("Unlit/Texture", {"_MainTex"});
  add("Unlit/Color", {"_Color"});
  add("Unlit/Transparent", {"_MainTex"});
  add("Sprites/Default", {"_MainTex", "_Color", "PixelSnap"});
  add("UI/Default", {"_MainTex", "_Color", "_StencilComp", "_Stencil", "_StencilOp", "_StencilWriteMask",
                     "_StencilReadMask", "_ColorMask", "_UseUIAlphaClip"});
  add("Hidden/BlitCopy", {"_MainTex"});
  return set;
}

ShaderSet& EngineSet() {
  static ShaderSet set = BuiltInSet();
  return set;
}

ShaderProperties& Globals() {
  static ShaderProperties globals;
  return globals;
}

std::vector<std::string>& GlobalKeywords() {
  static std::vector<std::string> keywords;
  return keywords;
}

}  // namespace

bool Shader::isSupported() const { return SystemInfo::IsShaderSupported(name()); }

bool Shader::HasDeclaredProperty(std::string_view name) const {
  return std::find(propertyNames.begin(), propertyNames.end(), name) != propertyNames.end();
}

Shader* Shader::Find(std::string_view name) { return FindShared(name).get(); }

// A destroyed shader stays in the set but is answered as null; EngineSetNames still lists it.
std::shared_ptr<Shader> Shader::FindShared(std::string_view name) {
  ENGINE_ASSERT_MAIN_THREAD();
  auto& set = EngineSet();
  auto it = set.find(name);
  return it != set.end() && !it->second->IsDestroyed() ? it->second : nullptr;
}

void Shader::AddToEngineSet(std::shared_ptr<Shader> shader) {
  if (!shader) return;
  EngineSet().insert_or_assign(shader->name(), std::move(shader));
}

void Shader::RemoveFromEngineSet(std::string_view name) {
  auto& set = EngineSet();
  // Found first and erased by iterator, as erasing by key would need a std::string.
  if (auto it = set.find(name); it != set.end()) set.erase(it);
}

// Makes new shader objects even for the built-in names, so a raw pointer from an earlier Find may
// dangle unless something else shares ownership.
void Shader::ResetEngineSet() { EngineSet() = BuiltInSet(); }

std::vector<std::string> Shader::EngineSetNames() {
  std::vector<std::string> names;
  for (const auto& [name, shader] : EngineSet()) names.push_back(name);
  return names;
}

// The next id is the length of names, which starts at 1 for the null entry: the first name gets 1,
// the second 2, and asking for the first again gives 1. Repeats are counted in calls too.
int Shader::PropertyToID(std::string_view name) {
  PropertyIds& ids = Ids();
  ++ids.calls;
  if (auto it = ids.ids.find(name); it != ids.ids.end()) return it->second;
  const int id = static_cast<int>(ids.names.size());
  auto [it, inserted] = ids.ids.emplace(std::string(name), id);
  ids.names.push_back(&it->first);
  return id;
}

int Shader::FindPropertyID(std::string_view name) {
  const PropertyIds& ids = Ids();
  auto it = ids.ids.find(name);
  return it != ids.ids.end() ? it->second : 0;
}

// Zero, negative and unissued ids give a static empty string, so the returned reference stays
// valid.
const std::string& Shader::PropertyName(int id) {
  static const std::string kNone;
  const PropertyIds& ids = Ids();
  return id > 0 && id < static_cast<int>(ids.names.size()) ? *ids.names[static_cast<std::size_t>(id)] : kNone;
}

long long Shader::propertyToIDCalls() { return Ids().calls; }

ShaderProperties& Shader::globals() { return Globals(); }

void Shader::EnableKeyword(std::string_view keyword) {
  auto& k = GlobalKeywords();
  // Each keyword is held once, so one disable undoes any number of enables.
  if (std::find(k.begin(), k.end(), keyword) == k.end()) k.emplace_back(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
  std::erase_if(GlobalKeywords(), [&](const std::string& k) { return k == keyword; });
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
  const auto& k = GlobalKeywords();
  return std::find(k.begin(), k.end(), keyword) != k.end();
}

void Shader::ResetGlobals() {
  Globals().Clear();
  GlobalKeywords().clear();
}

}  // namespace engine
