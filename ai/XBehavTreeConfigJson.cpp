/*
 * Reads the parsed JSON of a behaviour-tree file into plain records, from the outer object down
 * through the tree to its nodes and edit fields. The from_json overloads name the keys, the Read
 * helpers fetch and check one member each, and Record leads from an array item back into the
 * from_json of its type. A helper that finds no member leaves the target untouched, so the
 * defaults in the record declarations stand. A wrong kind is thrown as std::runtime_error and ends
 * the read at the first fault.
 */
#include "ai/XBehavTreeConfigJson.h"

#include <limits>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// The member of that name, or null when absent or null.
const Json* Member(const Json& j, const char* key) {
  if (!j.is_object()) throw std::runtime_error("object expected");
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

// The library stores a parsed integer as unsigned when it has no minus sign and as signed
// otherwise, so each form gets its own range check. 3000000000 is unsigned and above 2147483647,
// so it throws; 5.0 is a floating-point value and throws as well.
int32_t Int(const Json& v, const char* key) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
    } else {
      const auto i = v.get<int64_t>();
      if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(i);
    }
  }
  throw std::runtime_error(std::string("int32 expected at ") + key);
}

void ReadInt(const Json& j, const char* key, int32_t& out) {
  if (const Json* v = Member(j, key)) out = Int(*v, key);
}

void ReadString(const Json& j, const char* key, std::string& out) {
  const Json* v = Member(j, key);
  if (!v) return;
  if (!v->is_string()) throw std::runtime_error(std::string("string expected at ") + key);
  out = v->get<std::string>();
}

template <class T, class Read>
void ReadArray(const Json& j, const char* key, std::vector<T>& out, Read read) {
  const Json* v = Member(j, key);
  if (!v) return;
  if (!v->is_array()) throw std::runtime_error(std::string("array expected at ") + key);
  out.reserve(v->size());
  // Items go straight to the reader, without the null check of Member: a null array counts as
  // absent, but a null inside an integer or string array throws.
  for (const Json& item : *v) out.push_back(read(item));
}

int32_t IntItem(const Json& v) { return Int(v, "array item"); }
std::string StringItem(const Json& v) {
  if (!v.is_string()) throw std::runtime_error("string expected in typeArgs");
  return v.get<std::string>();
}
template <class T>
T Record(const Json& v) {
  T out;
  from_json(v, out);
  return out;
}

}  // namespace

void from_json(const Json& j, XBehavTreeConfig_editFields& v) {
  ReadString(j, "editTips", v.editTips);
  ReadInt(j, "editPosX", v.editPosX);
  ReadInt(j, "editPosY", v.editPosY);
}

void from_json(const Json& j, XBehavTreeConfig_node& v) {
  ReadInt(j, "id", v.id);
  ReadString(j, "typeName", v.typeName);
  ReadArray(j, "typeArgs", v.typeArgs, StringItem);
  ReadArray(j, "childs", v.childs, IntItem);
  ReadArray(j, "conds", v.conds, IntItem);
  ReadArray(j, "nodeEditFields", v.nodeEditFields, Record<XBehavTreeConfig_editFields>);
}

void from_json(const Json& j, XBehavTreeConfig_Tree& v) {
  ReadInt(j, "treeVersion", v.treeVersion);
  ReadString(j, "treeName", v.treeName);
  ReadArray(j, "treeChilds", v.treeChilds, IntItem);
  ReadArray(j, "treeNodes", v.treeNodes, Record<XBehavTreeConfig_node>);
  ReadArray(j, "treeEditFields", v.treeEditFields, Record<XBehavTreeConfig_editFields>);
  ReadArray(j, "treeEditNodes", v.treeEditNodes, Record<XBehavTreeConfig_node>);
}

void from_json(const Json& j, XBehavTreeConfig_Json& v) {
  // An empty object under this key still gives a tree, with default values; only an absent or null
  // key leaves the optional empty.
  if (const Json* tree = Member(j, "tree")) v.tree = Record<XBehavTreeConfig_Tree>(*tree);
}
