/*
 * Turns JSON descriptions, PNG bytes with import settings, and CSV tables into the values, object
 * trees and textures a jet bundle is written from. ToValue and ToBlock call each other down a JSON
 * tree, and at each nested object Typed gets the first look, to pick out typed values and links.
 * Links are resolved through the maps of a LinkContext, so its targets and dependencies must be
 * complete beforehand; ToTree adds the object maps itself after walking the whole tree. Malformed
 * input is reported by throwing PackError with its place in front.
 */
#include <climits>
#include <cmath>

#include "engine/Texture2D.h"
#include "tools/jet/JetPackerDetail.h"

namespace jetpack::detail {
namespace {

using engine::jet::ValueType;
using engine::jet::WriteBlock;
using engine::jet::WriteValue;
using nlohmann::json;

// Marked as not returning, so callers can use it to end a branch that would otherwise need a
// value.
[[noreturn]] void Fail(const LinkContext& ctx, const std::string& why) {
  throw PackError(ctx.where + ": " + why);
}

// The array must hold exactly n numbers; slots past n stay 0. The last argument names the value in
// the error text.
std::array<float, 4> Floats(const json& a, std::size_t n, const LinkContext& ctx, const char* what) {
  if (!a.is_array() || a.size() != n)
    Fail(ctx, std::string(what) + " needs " + std::to_string(n) + " numbers");
  std::array<float, 4> f{};
  for (std::size_t i = 0; i < n; ++i) {
    if (!a[i].is_number()) Fail(ctx, std::string(what) + " needs numbers");
    f[i] = a[i].get<float>();
  }
  return f;
}

// A typed value written as a one-key object: {"vector3": [...]}, {"object": "..."} and so on.
std::optional<WriteValue> Typed(const json& j, const LinkContext& ctx) {
  // An object that is not of a typed form gives nullopt, and ToValue then writes it as a plain
  // record. That includes one with "object" beside some key other than "component". Object links
  // work only under ToTree, which supplies the path map.
  if (j.contains("object") && (j.size() == 1 || (j.size() == 2 && j.contains("component")))) {
    if (!ctx.objects) Fail(ctx, "an object link outside an object tree");
    const json& path = j["object"];
    if (!path.is_string()) Fail(ctx, "an object link needs a path");
    auto it = ctx.objects->find(path.get<std::string>());
    if (it == ctx.objects->end())
      Fail(ctx, "links the object '" + path.get<std::string>() + "', not in its tree");
    // -1 links the object itself. Otherwise it is the position in the object's component list,
    // where Transform is 0: with Transform and Image, a link to Image gives 1. Of several
    // components of one type, the first is taken.
    std::int32_t component = -1;
    if (j.contains("component")) {
      const std::string type = j["component"].is_string() ? j["component"].get<std::string>() : "";
      const auto& types = (*ctx.components)[static_cast<std::size_t>(it->second)];
      for (std::size_t k = 0; k < types.size() && component < 0; ++k)
        if (types[k] == type) component = static_cast<std::int32_t>(k);
      if (component < 0) Fail(ctx, "links a " + type + " of '" + it->first + "', which it does not have");
    }
    return WriteValue::Object(it->second, component);
  }
  if (j.contains("asset") && j.size() == 1) {
    const json& path = j["asset"];
    if (!path.is_string()) Fail(ctx, "an asset link needs a content path");
    auto it = ctx.targets->find(path.get<std::string>());
    if (it == ctx.targets->end())
      Fail(ctx, "links '" + path.get<std::string>() + "', which the content does not hold");
    // With late atlases on, a sprite in an atlas is written as a record of atlas tag and sprite
    // name instead of an asset reference. A target without a sub-name still takes the ordinary way
    // below.
    if (ctx.lateAtlases && !it->second.atlasTag.empty() && it->second.sub)
      return WriteValue::Record({{"lateAtlas", WriteValue::String(it->second.atlasTag)},
                                 {"lateSprite", WriteValue::String(*it->second.sub)}});
    // 0 stands for the bundle being written; other bundles get their number from the dependency
    // map. The lookup throws if the bundle is not there, so dependencies have to be gathered
    // before values are converted.
    std::uint32_t bundle = 0;
    if (it->second.bundle != ctx.bundle) bundle = ctx.dependencies->at(it->second.bundle);
    return WriteValue::Asset(bundle, it->second.asset, it->second.sub);
  }
  // The forms below have exactly one key. This also turns away an empty object before its first
  // entry is read.
  if (j.size() != 1) return std::nullopt;
  const std::string key = j.begin().key();
  const json& v = j.begin().value();
  // A value of the wrong kind, such as {"int": "x"}, does not fail but falls through and becomes a
  // record. The vector, colour and rectangle forms do fail on a bad shape.
  if (key == "int" && v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) Fail(ctx, "an int out of range");
    return WriteValue::Int(static_cast<std::int32_t>(n));
  }
  // Needed for small numbers in a 64-bit field, since a bare 5 would be written as an Int.
  if (key == "long" && v.is_number_integer()) return WriteValue::Long(v.get<std::int64_t>());
  if (key == "float" && v.is_number()) return WriteValue::Float(v.get<float>());
  // A bare fraction is written as a Float, so this form is how a value keeps double precision.
  if (key == "double" && v.is_number()) return WriteValue::Double(v.get<double>());
  if (key == "vector2") return WriteValue::Floats(ValueType::Vector2, Floats(v, 2, ctx, "a vector2"));
  if (key == "vector3") return WriteValue::Floats(ValueType::Vector3, Floats(v, 3, ctx, "a vector3"));
  if (key == "vector4") return WriteValue::Floats(ValueType::Vector4, Floats(v, 4, ctx, "a vector4"));
  if (key == "color") return WriteValue::Floats(ValueType::Color, Floats(v, 4, ctx, "a colour"));
  if (key == "rect") return WriteValue::Floats(ValueType::Rect, Floats(v, 4, ctx, "a rectangle"));
  return std::nullopt;
}

// The default applies only when the key is absent; a key that is present with null or a number is
// an error.
std::string Field(const json& o, const char* key, const std::string& def, const LinkContext& ctx) {
  if (!o.contains(key)) return def;
  if (!o[key].is_string()) Fail(ctx, std::string("'") + key + "' needs a string");
  return o[key].get<std::string>();
}

}  // namespace

json ParseJson(const std::vector<std::uint8_t>& bytes, const std::string& where) {
  // Parsing runs with exceptions off, so bad text comes back as a discarded value and can be
  // reported with its place.
  json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (j.is_discarded()) throw PackError(where + ": not valid JSON");
  return j;
}

// Gathers the path of every asset link at any depth, using the same one-key test as Typed so that
// the two agree on what a link is. It needs no context. A path linked twice is listed twice.
void CollectLinks(const json& j, std::vector<std::string>& out) {
  if (j.is_object()) {
    if (j.size() == 1 && j.contains("asset") && j["asset"].is_string())
      out.push_back(j["asset"].get<std::string>());
    for (auto it = j.begin(); it != j.end(); ++it) CollectLinks(it.value(), out);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectLinks(v, out);
  }
}

WriteValue ToValue(const json& j, const LinkContext& ctx) {
  switch (j.type()) {
    case json::value_t::null:
      return WriteValue::None();
    case json::value_t::boolean:
      return WriteValue::Bool(j.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // Checked before the signed read below, where a number above INT64_MAX would turn negative.
      if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        Fail(ctx, "a number out of range");
      const auto n = j.get<std::int64_t>();
      // The size of the number picks the type: 2147483647 becomes an Int, 2147483648 a Long.
      return n >= INT32_MIN && n <= INT32_MAX ? WriteValue::Int(static_cast<std::int32_t>(n))
                                              : WriteValue::Long(n);
    }
    case json::value_t::number_float:
      // The way the number is written matters: 1.0 arrives here as a Float, while 1 is an Int.
      return WriteValue::Float(j.get<float>());
    case json::value_t::string:
      return WriteValue::String(j.get<std::string>());
    case json::value_t::array: {
      std::vector<WriteValue> items;
      for (const auto& v : j) items.push_back(ToValue(v, ctx));
      return WriteValue::Array(std::move(items));
    }
    case json::value_t::object:
      // Typed forms win over records, so a record whose only key is "color" is read as a colour.
      if (auto typed = Typed(j, ctx)) return *typed;
      return WriteValue::Record(ToBlock(j, ctx));
    default:
      Fail(ctx, "a value of no field type");
  }
}

WriteBlock ToBlock(const json& object, const LinkContext& ctx) {
  WriteBlock block;
  // Null counts as no fields, which ToTree relies on for components without any.
  if (object.is_null()) return block;
  if (!object.is_object()) Fail(ctx, "fields need a JSON object");
  // Only the members are tried as typed values, not the object itself, so a field may be called
  // "object" or "vector3" at this level.
  for (auto it = object.begin(); it != object.end(); ++it)
    block.push_back({it.key(), ToValue(it.value(), ctx)});
  return block;
}

// Works in two passes because a link may name an object that comes later in the tree. The context
// is a copy, so the pointers to local maps set below end with the call and the caller's context is
// untouched.
std::vector<engine::jet::WriteObject> ToTree(const std::vector<const json*>& roots, LinkContext ctx,
                                             bool scene) {
  // Flatten, parents first, and name each object by its path.
  struct Flat {
    // Points into the caller's JSON, which must stay in place until the second pass is done.
    const json* j;
    std::int32_t parent;
    std::string path;
  };
  std::vector<Flat> flat;
  std::map<std::string, std::int32_t> paths;
  std::vector<std::vector<std::string>> types;
  auto visit = [&](auto&& self, const json* o, std::int32_t parent, const std::string& parentPath) -> void {
    if (!o->is_object()) Fail(ctx, "an object needs a JSON object");
    const std::string name = Field(*o, "name", "GameObject", ctx);
    // Paths in a scene start with the root's name; otherwise the root is the empty path and is
    // left out. For Panel > Box > Icon, Icon is "Panel/Box/Icon" in a scene and "Box/Icon"
    // elsewhere.
    std::string path =
        parent < 0 ? (scene ? name : std::string()) : (parentPath.empty() ? name : parentPath + "/" + name);
    // Taken before the push, so it is the object's own position. The output keeps this order,
    // which makes it valid as a parent index and as a link target.
    const auto index = static_cast<std::int32_t>(flat.size());
    flat.push_back({o, parent, path});
    paths.emplace(path, index);  // the first of two same-named siblings keeps the path
    // Transform heads the list because the second pass writes it first; component indices in links
    // depend on the two orders matching.
    std::vector<std::string> t{"Transform"};
    if (o->contains("components")) {
      if (!(*o)["components"].is_array()) Fail(ctx, "'components' needs an array");
      for (const auto& c : (*o)["components"]) {
        // Checked for each component here, so the second pass can read the type without testing
        // again.
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          Fail(ctx, "a component needs a type");
        t.push_back(c["type"].get<std::string>());
      }
    }
    types.push_back(std::move(t));
    if (o->contains("children")) {
      if (!(*o)["children"].is_array()) Fail(ctx, "'children' needs an array");
      for (const auto& child : (*o)["children"]) self(self, &child, index, path);
    }
  };
  for (const json* r : roots) visit(visit, r, -1, "");
  // Set only once all objects have been visited, so links can point forwards as well as back.
  ctx.objects = &paths;
  ctx.components = &types;

  std::vector<engine::jet::WriteObject> out;
  for (const Flat& f : flat) {
    const json& o = *f.j;
    engine::jet::WriteObject w;
    w.name = Field(o, "name", "GameObject", ctx);
    w.parent = f.parent;
    w.tag = Field(o, "tag", "Untagged", ctx);
    if (o.contains("active")) {
      if (!o["active"].is_boolean()) Fail(ctx, "'active' needs true or false");
      w.active = o["active"].get<bool>();
    }
    if (o.contains("layer")) {
      // The type is tested before the range, and the range guarantees that the cast to eight bits
      // loses nothing.
      if (!o["layer"].is_number_integer() || o["layer"].get<int>() < 0 || o["layer"].get<int>() > 31)
        Fail(ctx, "'layer' needs 0 to 31");
      w.layer = static_cast<std::uint8_t>(o["layer"].get<int>());
    }
    // Written for each object even when the description has no transform. Parts that are not given
    // are left out of the fields rather than filled with defaults.
    engine::jet::WriteComponent transform{"Transform", true, {}};
    if (o.contains("transform")) {
      const json& t = o["transform"];
      if (!t.is_object()) Fail(ctx, "'transform' needs a JSON object");
      if (t.contains("localPosition"))
        transform.fields.push_back(
            {"localPosition",
             WriteValue::Floats(ValueType::Vector3, Floats(t["localPosition"], 3, ctx, "localPosition"))});
      if (t.contains("localRotation"))
        transform.fields.push_back(
            {"localRotation",
             WriteValue::Floats(ValueType::Vector4, Floats(t["localRotation"], 4, ctx, "localRotation"))});
      if (t.contains("localScale"))
        transform.fields.push_back(
            {"localScale",
             WriteValue::Floats(ValueType::Vector3, Floats(t["localScale"], 3, ctx, "localScale"))});
    }
    w.components.push_back(std::move(transform));
    if (o.contains("components")) {
      for (const auto& c : o["components"]) {
        engine::jet::WriteComponent wc;
        wc.type = c["type"].get<std::string>();
        if (c.contains("enabled")) {
          if (!c["enabled"].is_boolean()) Fail(ctx, "'enabled' needs true or false");
          wc.enabled = c["enabled"].get<bool>();
        }
        // Absent fields are passed as null and yield an empty block.
        wc.fields = ToBlock(c.contains("fields") ? c["fields"] : json(), ctx);
        w.components.push_back(std::move(wc));
      }
    }
    out.push_back(std::move(w));
  }
  return out;
}

// The PNG bytes are stored as they are, with only the size read from them. Without settings the
// texture keeps the defaults of WriteTexture; with settings, even an empty object, format, filter
// and wrap are set from the defaults given below.
engine::jet::WriteTexture TextureOf(const std::vector<std::uint8_t>& png, const json& settings,
                                    const std::string& where) {
  engine::jet::WriteTexture t;
  int w = 0, h = 0;
  if (!engine::PeekPngSize(png, w, h)) throw PackError(where + ": not a PNG of 1 to 4096 pixels a side");
  t.width = static_cast<std::uint32_t>(w);
  t.height = static_cast<std::uint32_t>(h);
  t.png = png;
  if (settings.is_null()) return t;
  if (!settings.is_object()) throw PackError(where + ": import settings need a JSON object");
  // Maps a setting's name to its stored number. An absent key gives the default, but an unknown
  // name or a value that is not a string throws, so a typing mistake is not silently ignored.
  auto pick = [&](const char* key, std::initializer_list<std::pair<const char*, int>> names, int def) {
    if (!settings.contains(key)) return def;
    const json& v = settings[key];
    for (const auto& [n, value] : names)
      if (v.is_string() && v.get<std::string>() == n) return value;
    throw PackError(where + ": unknown " + key + " '" + v.dump() + "'");
  };
  t.format = static_cast<std::uint16_t>(
      pick("format", {{"RGBA32", 4}, {"RGB24", 3}, {"ARGB32", 5}, {"Alpha8", 1}}, 4));
  t.filter = static_cast<std::uint8_t>(pick("filter", {{"Point", 0}, {"Bilinear", 1}, {"Trilinear", 2}}, 1));
  t.wrap = static_cast<std::uint8_t>(
      pick("wrap", {{"Repeat", 0}, {"Clamp", 1}, {"Mirror", 2}, {"MirrorOnce", 3}}, 0));
  // Absent leaves the flags as they were; false clears them.
  if (settings.contains("mipmaps")) {
    if (!settings["mipmaps"].is_boolean()) throw PackError(where + ": 'mipmaps' needs true or false");
    t.flags = settings["mipmaps"].get<bool>() ? engine::jet::kTextureMipChain : 0;
  }
  return t;
}

namespace {

// RFC 4180 rows: quoted cells may hold commas, quotes (doubled) and line breaks.
std::vector<std::vector<std::string>> CsvRows(const std::vector<std::uint8_t>& bytes,
                                              const std::string& where) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  // quoted is true between the quotes of a cell. any records that the row has had a comma or a
  // quote, so a line holding just "" is a row with one empty cell, while a blank line is no row.
  bool quoted = false, any = false;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first column's name.
  std::size_t i = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  auto endRow = [&] {
    if (any || !cell.empty() || !row.empty()) {
      // The last cell has no comma after it, so it is added here. It follows that each stored row
      // has at least one cell.
      row.push_back(std::move(cell));
      rows.push_back(std::move(row));
    }
    // Row and cell have been moved from, so they are cleared to a known state before reuse.
    row.clear();
    cell.clear();
    any = false;
  };
  for (; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (quoted) {
      if (c == '"') {
        // Two quotes inside a quoted cell stand for one, and the second is skipped: "a""b" reads
        // as a"b.
        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
      any = true;
    } else if (c == '\n') {
      endRow();
    } else if (c != '\r') {
      // A carriage return outside quotes is dropped, so both kinds of line ending work; inside
      // quotes it is kept as part of the cell.
      cell += c;
    }
  }
  if (quoted) throw PackError(where + ": a quoted cell is not closed");
  // Adds a last row that has no line break after it; after a final line break there is nothing
  // left to add.
  endRow();
  return rows;
}

}  // namespace

// The first row names the columns and the others are data, with the first cell as key. Columns and
// rows are both written as k/v records, a dictionary laid out as an array that keeps the file's
// order.
WriteBlock ConfTable(const std::string& name, const std::vector<std::uint8_t>& csv,
                     const std::string& where) {
  auto rows = CsvRows(csv, where);
  if (rows.empty()) throw PackError(where + ": a table needs a row of column names");
  std::vector<WriteValue> cols, body;
  std::map<std::string, int> seen;
  for (const std::string& col : rows[0]) {
    if (col.empty()) throw PackError(where + ": a column without a name");
    if (!seen.emplace(col, 1).second) throw PackError(where + ": column '" + col + "' twice");
    cols.push_back(WriteValue::Record(
        {{"k", WriteValue::String(col)}, {"v", WriteValue::Record({{"colName", WriteValue::String(col)}})}}));
  }
  // The same map checks column names and then row keys, so it is emptied in between; a key may
  // equal a column's name.
  seen.clear();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::string& key = rows[r][0];
    // Counts from 1 with the header as row 1, so the first data row is reported as row 2. Blank
    // lines are not counted.
    if (key.empty()) throw PackError(where + ": row " + std::to_string(r + 1) + " has no key");
    if (!seen.emplace(key, 1).second) throw PackError(where + ": row key '" + key + "' twice");
    std::vector<WriteValue> vals;
    // The key cell is included, so a value's position is the same as its column's.
    for (const std::string& v : rows[r]) vals.push_back(WriteValue::String(v));
    body.push_back(
        WriteValue::Record({{"k", WriteValue::String(key)},
                            {"v", WriteValue::Record({{"rowKey", WriteValue::String(key)},
                                                      {"rowVals", WriteValue::Array(std::move(vals))}})}}));
  }
  return {{"confName", WriteValue::String(name)},
          {"confTabCols", WriteValue::Array(std::move(cols))},
          {"confTabRows", WriteValue::Array(std::move(body))}};
}

}  // namespace jetpack::detail
