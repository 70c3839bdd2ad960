#pragma once
// JsonAllBundles: the web build's all-bundles list, a JSON object that names every bundle of the
// content by its plain name and its hashed file name, in six lists, with the content's version.
// Decoding is the typed JSON reader's (XJsonUtil::DoJsonDecode); the layout is tabled above
// from_json. Collect turns a decoded list into the lookups the resource manager keeps.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/XJsonUtil.h"
#include "pak/XVersion.h"

// One entry: the plain bundle name and its hashed name.
struct JsonAllBundles_bundlesKV {
  std::string k;
  std::string v;
  bool operator==(const JsonAllBundles_bundlesKV&) const = default;
};

class JsonAllBundles : public XJsonObj {
 public:
  using List = std::vector<JsonAllBundles_bundlesKV>;

  std::shared_ptr<JsonVersion_pak> version;
  int32_t bundlesCount = 0;
  int32_t headCount = 0;
  int32_t luaCount_Base = 0;
  int32_t luaCount_Protobuf = 0;
  int32_t luaCount_MapSettings = 0;
  int32_t fontCount = 0;
  int32_t resCount = 0;
  List headKV;
  List luaKV_Base;
  List luaKV_Protobuf;
  List luaKV_MapSettings;
  List fontKV;
  List resKV;

  // What the resource manager keeps of a list: every entry of the six lists (plain -> hashed;
  // a later list's entry of a name replaces an earlier one), the plain names of the first five
  // lists in file order, and the hashed name of the manifest bundle from the head list (the last
  // entry whose plain name equals `manifestName` ignoring case).
  struct Lookups {
    std::map<std::string, std::string> all;
    std::optional<std::string> manifest;
    std::vector<std::string> head, luaBase, luaProtobuf, luaMapSettings, font;
  };
  Lookups Collect(const std::string& manifestName) const;
};

void from_json(const nlohmann::ordered_json& j, JsonAllBundles& out);
void to_json(nlohmann::ordered_json& j, const JsonAllBundles& in);
