/*
 * Converts the all-bundles list to and from JSON and builds the lookup tables from a decoded list.
 * Decoding goes member by member through small typed readers, which leave a default in place or
 * throw std::invalid_argument with the member's key. The result is built in a local object and
 * moved out at the end, so a refused list leaves the caller's object unchanged. Encoding writes
 * every member in a fixed order, including those that still have their defaults.
 */
#include "res/JsonAllBundles.h"

#include <limits>
#include <stdexcept>

#include "foundation/XString.h"

using ordered_json = nlohmann::ordered_json;

namespace {

// Does not return, so callers need no else branch after a failed check.
[[noreturn]] void Refuse(const std::string& key, const char* expected) {
  throw std::invalid_argument("\"" + key + "\" is not " + expected);
}

// An absent or null member keeps the default, as the typed reader of the engine does.
const ordered_json* Member(const ordered_json& obj, const char* key) {
  // The pointer returned below points into obj and is valid only while obj lives and is not
  // changed.
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

void Int(const ordered_json& obj, const char* key, int32_t& out) {
  const ordered_json* v = Member(obj, key);
  if (!v) return;
  // The unsigned test has to come first, because is_number_integer is true for unsigned numbers
  // too. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check. Here
  // 2147483647 is accepted and 2147483648 refused.
  if (v->is_number_unsigned()) {
    const auto n = v->get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) Refuse(key, "an int");
    out = static_cast<int32_t>(n);
  } else if (v->is_number_integer()) {
    const auto n = v->get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) Refuse(key, "an int");
    out = static_cast<int32_t>(n);
  } else {
    // Numbers with a fraction or exponent land here too: 3.0 is stored as a float and refused.
    Refuse(key, "an int");
  }
}

void Text(const ordered_json& obj, const char* key, std::string& out) {
  const ordered_json* v = Member(obj, key);
  if (!v) return;
  if (!v->is_string()) Refuse(key, "a text");
  out = v->get<std::string>();
}

// Does not go through Member because null has a meaning of its own here: it clears the value,
// while an absent key leaves it as it was.
void OptText(const ordered_json& obj, const char* key, std::optional<std::string>& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  if (it->is_null()) {
    out.reset();
    return;
  }
  if (!it->is_string()) Refuse(key, "a text");
  out = it->get<std::string>();
}

void Entries(const ordered_json& obj, const char* key, JsonAllBundles::List& out) {
  const ordered_json* v = Member(obj, key);
  if (!v) return;
  if (!v->is_array()) Refuse(key, "an array");
  // An array that is present replaces the list, even when it is empty. Order and duplicate names
  // are kept.
  out.clear();
  out.reserve(v->size());
  for (const ordered_json& item : *v) {
    if (item.is_null()) {
      out.emplace_back();
      continue;
    }
    if (!item.is_object()) Refuse(key, "an array of objects");
    JsonAllBundles_bundlesKV kv;
    // An entry without "k" or "v" is accepted, with that name left empty.
    Text(item, "k", kv.k);
    Text(item, "v", kv.v);
    out.push_back(std::move(kv));
  }
}

ordered_json EntriesJson(const JsonAllBundles::List& list) {
  ordered_json a = ordered_json::array();
  // The library turns a braced list of pairs that each start with a string into an object, so each
  // entry becomes {"k": ..., "v": ...}.
  for (const auto& kv : list) a.push_back({{"k", kv.k}, {"v", kv.v}});
  return a;
}

ordered_json TextJson(const std::optional<std::string>& v) { return v ? ordered_json(*v) : ordered_json(nullptr); }

}  // namespace

// The all-bundles list, a JSON object (members in any order; absent or null ones keep their
// defaults; other JSON types refuse the whole list):
//   "version"                      object: "major", "minor", "build", "revision", "time" (texts)
//   "bundlesCount", "headCount",   integers fitting 32 bits; counts of the lists, not checked
//   "luaCount_Base", "luaCount_Protobuf", "luaCount_MapSettings", "fontCount", "resCount"
//   "headKV", "luaKV_Base",        arrays of objects {"k": plain name, "v": hashed name} (texts;
//   "luaKV_Protobuf",              a null item is an entry of two empty names)
//   "luaKV_MapSettings", "fontKV", "resKV"
void from_json(const ordered_json& j, JsonAllBundles& out) {
  if (!j.is_object()) throw std::invalid_argument("not an object");
  JsonAllBundles r;
  if (const ordered_json* v = Member(j, "version")) {
    if (!v->is_object()) Refuse("version", "an object");
    // Made only when the member is present, so a null version pointer means the list named none.
    // to_json writes that back as null.
    auto version = std::make_shared<JsonVersion_pak>();
    OptText(*v, "major", version->major);
    OptText(*v, "minor", version->minor);
    OptText(*v, "build", version->build);
    OptText(*v, "revision", version->revision);
    OptText(*v, "time", version->time);
    r.version = std::move(version);
  }
  Int(j, "bundlesCount", r.bundlesCount);
  Int(j, "headCount", r.headCount);
  Int(j, "luaCount_Base", r.luaCount_Base);
  Int(j, "luaCount_Protobuf", r.luaCount_Protobuf);
  Int(j, "luaCount_MapSettings", r.luaCount_MapSettings);
  Int(j, "fontCount", r.fontCount);
  Int(j, "resCount", r.resCount);
  Entries(j, "headKV", r.headKV);
  Entries(j, "luaKV_Base", r.luaKV_Base);
  Entries(j, "luaKV_Protobuf", r.luaKV_Protobuf);
  Entries(j, "luaKV_MapSettings", r.luaKV_MapSettings);
  Entries(j, "fontKV", r.fontKV);
  Entries(j, "resKV", r.resKV);
  // Nothing above has touched out, so an exception from any reader leaves it whole.
  out = std::move(r);
}

void to_json(ordered_json& j, const JsonAllBundles& in) {
  j = ordered_json::object();
  if (in.version)
    j["version"] = {{"major", TextJson(in.version->major)},       {"minor", TextJson(in.version->minor)},
                    {"build", TextJson(in.version->build)},       {"revision", TextJson(in.version->revision)},
                    {"time", TextJson(in.version->time)}};
  else
    j["version"] = nullptr;
  j["bundlesCount"] = in.bundlesCount;
  j["headCount"] = in.headCount;
  j["luaCount_Base"] = in.luaCount_Base;
  j["luaCount_Protobuf"] = in.luaCount_Protobuf;
  j["luaCount_MapSettings"] = in.luaCount_MapSettings;
  j["fontCount"] = in.fontCount;
  j["resCount"] = in.resCount;
  j["headKV"] = EntriesJson(in.headKV);
  j["luaKV_Base"] = EntriesJson(in.luaKV_Base);
  j["luaKV_Protobuf"] = EntriesJson(in.luaKV_Protobuf);
  j["luaKV_MapSettings"] = EntriesJson(in.luaKV_MapSettings);
  j["fontKV"] = EntriesJson(in.fontKV);
  j["resKV"] = EntriesJson(in.resKV);
}

JsonAllBundles::Lookups JsonAllBundles::Collect(const std::string& manifestName) const {
  Lookups out;
  auto names = [&out](const List& list, std::vector<std::string>* plain) {
    for (const auto& kv : list) {
      // Assignment lets a later entry win, so the order of the calls below decides. If "a" maps to
      // h1 in headKV and to h2 in resKV, all["a"] is h2. The plain-name lists do not merge
      // duplicates.
      out.all[kv.k] = kv.v;
      if (plain) plain->push_back(kv.k);
    }
  };
  const std::string manifest = XString::ToLowerAscii(manifestName);
  // There is no break, so the last match wins. Without a match the manifest stays empty.
  for (const auto& kv : headKV)
    if (XString::ToLowerAscii(kv.k) == manifest) out.manifest = kv.v;
  names(headKV, &out.head);
  names(luaKV_Base, &out.luaBase);
  names(luaKV_Protobuf, &out.luaProtobuf);
  names(luaKV_MapSettings, &out.luaMapSettings);
  names(fontKV, &out.font);
  // The names in resKV go only into the combined map, so no list is passed.
  names(resKV, nullptr);
  return out;
}
