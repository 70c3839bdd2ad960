#pragma once
// The behaviour-tree configuration file: one JSON object read into these records by key name.
// Other keys are ignored; an absent (or null) array counts as empty and an absent string as
// empty. A value of the wrong kind, or an integer outside int32, fails the whole read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct XBehavTreeConfig_editFields {
  std::string editTips;
  int32_t editPosX = -1;
  int32_t editPosY = -1;
};

struct XBehavTreeConfig_node {
  int32_t id = 0;
  std::string typeName;
  std::vector<std::string> typeArgs;
  std::vector<int32_t> childs;
  std::vector<int32_t> conds;
  std::vector<XBehavTreeConfig_editFields> nodeEditFields;
};

struct XBehavTreeConfig_Tree {
  int32_t treeVersion = 0;
  std::string treeName;
  std::vector<int32_t> treeChilds;  // ids of the root's children; the first must be a selector
  std::vector<XBehavTreeConfig_node> treeNodes;
  std::vector<XBehavTreeConfig_editFields> treeEditFields;
  std::vector<XBehavTreeConfig_node> treeEditNodes;
};

struct XBehavTreeConfig_Json {
  std::optional<XBehavTreeConfig_Tree> tree;  // none when the key is absent
};

void from_json(const nlohmann::ordered_json& j, XBehavTreeConfig_editFields& v);
void from_json(const nlohmann::ordered_json& j, XBehavTreeConfig_node& v);
void from_json(const nlohmann::ordered_json& j, XBehavTreeConfig_Tree& v);
void from_json(const nlohmann::ordered_json& j, XBehavTreeConfig_Json& v);
