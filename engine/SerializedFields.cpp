/*
 * Reads stored fields into engine types without copying the stored data first. Looking a name up
 * in SerializedFields gives a SerializedValue that points into the block, and its As methods check
 * the stored type, convert, or fall back to a default. Arrays and records give further values and
 * fields of the same kind, passing the resolver and the owner's path along, so a warning deep
 * inside still names the full place. The block and the resolver are held by plain pointer and must
 * outlive every value taken from them.
 */
#include "engine/SerializedFields.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace engine {
namespace {

// These words appear only in mismatch warnings; nothing parses them.
const char* TypeName(jet::ValueType t) {
  switch (t) {
    case jet::ValueType::None:
      return "none";
    case jet::ValueType::Bool:
      return "bool";
    case jet::ValueType::Int:
      return "int";
    case jet::ValueType::Long:
      return "long";
    case jet::ValueType::Float:
      return "float";
    case jet::ValueType::Double:
      return "double";
    case jet::ValueType::String:
      return "string";
    case jet::ValueType::Vector2:
      return "vector2";
    case jet::ValueType::Vector3:
      return "vector3";
    case jet::ValueType::Vector4:
      return "vector4";
    case jet::ValueType::Color:
      return "colour";
    case jet::ValueType::Rect:
      return "rectangle";
    case jet::ValueType::Object:
      return "object link";
    case jet::ValueType::Asset:
      return "asset link";
    case jet::ValueType::Array:
      return "array";
    case jet::ValueType::Record:
      return "record";
  }
  return "unknown";
}

// Casting a double outside the target's range is undefined, so the limits are tested first. The
// fraction is dropped towards zero: 2.9 gives 2, -2.9 gives -2, and 1e10 read as a 32-bit integer
// gives 2147483647. NaN fails both comparisons and so needs its own test.
template <class I>
I ClampTo(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  // The largest 64-bit integer rounds up to 2^63 as a double, which no longer fits; >= catches
  // that value before the cast.
  if (d >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(d);
}

}  // namespace

// Builds the path from the parts that are set: base "LoginWnd.XSimplePool", name "items" and index
// 2 give "LoginWnd.XSimplePool.items[2]". An index of -1 means the value is not an array item.
std::string SerializedValue::where() const {
  std::string out = mBase ? *mBase : std::string();
  if (!mName.empty()) {
    if (!out.empty()) out += '.';
    out += mName;
  }
  if (mIndex >= 0) out += "[" + std::to_string(mIndex) + "]";
  return out;
}

void SerializedValue::Mismatch(const char* expected) const {
  Debug::LogWarning("Field '" + where() + "': " + expected + " expected, " + TypeName(type()) + " found");
}

// The common path for numeric reads. It returns false both for a null value, silently, and for a
// wrong type, after a warning; out is then unset, so callers must test the result before using it.
bool SerializedValue::Number(double& out, const char* expected) const {
  if (IsNull()) return false;
  switch (mValue->type) {
    case jet::ValueType::Bool:
      out = std::get<bool>(mValue->data) ? 1 : 0;
      return true;
    case jet::ValueType::Int:
    case jet::ValueType::Long:
      // A double holds integers exactly only up to 2^53, which is why AsInt and AsLong read stored
      // integers directly and come here for the other types.
      out = static_cast<double>(std::get<std::int64_t>(mValue->data));
      return true;
    case jet::ValueType::Float:
    case jet::ValueType::Double:
      out = std::get<double>(mValue->data);
      return true;
    default:
      Mismatch(expected);
      return false;
  }
}

// Any number other than zero is true, so 0.5 reads as true.
bool SerializedValue::AsBool(bool def) const {
  double d;
  return Number(d, "bool") ? d != 0 : def;
}

std::int32_t SerializedValue::AsInt(std::int32_t def) const {
  if (!IsNull() && (mValue->type == jet::ValueType::Int || mValue->type == jet::ValueType::Long))
    return static_cast<std::int32_t>(std::get<std::int64_t>(mValue->data));
  double d;
  return Number(d, "int") ? ClampTo<std::int32_t>(d) : def;
}

std::int64_t SerializedValue::AsLong(std::int64_t def) const {
  if (!IsNull() && (mValue->type == jet::ValueType::Int || mValue->type == jet::ValueType::Long))
    return std::get<std::int64_t>(mValue->data);
  double d;
  return Number(d, "long") ? ClampTo<std::int64_t>(d) : def;
}

float SerializedValue::AsFloat(float def) const {
  double d;
  return Number(d, "float") ? static_cast<float>(d) : def;
}

double SerializedValue::AsDouble(double def) const {
  double d;
  return Number(d, "double") ? d : def;
}

std::optional<std::string> SerializedValue::AsString() const {
  if (IsNull()) return std::nullopt;
  if (mValue->type != jet::ValueType::String) {
    Mismatch("string");
    return std::nullopt;
  }
  return std::string(std::get<std::string_view>(mValue->data));
}

// All five kinds keep their numbers in the same four-float array, so one can be read as another
// without a warning: a Vector3 field read with AsVector2 gives its first two numbers.
bool SerializedValue::Floats(std::array<float, 4>& out, const char* expected) const {
  if (IsNull()) return false;
  switch (mValue->type) {
    case jet::ValueType::Vector2:
    case jet::ValueType::Vector3:
    case jet::ValueType::Vector4:
    case jet::ValueType::Color:
    case jet::ValueType::Rect:
      out = std::get<std::array<float, 4>>(mValue->data);
      return true;
    default:
      Mismatch(expected);
      return false;
  }
}

Vector2 SerializedValue::AsVector2(Vector2 def) const {
  std::array<float, 4> f;
  return Floats(f, "vector2") ? Vector2(f[0], f[1]) : def;
}
Vector3 SerializedValue::AsVector3(Vector3 def) const {
  std::array<float, 4> f;
  return Floats(f, "vector3") ? Vector3(f[0], f[1], f[2]) : def;
}
Vector4 SerializedValue::AsVector4(Vector4 def) const {
  std::array<float, 4> f;
  return Floats(f, "vector4") ? Vector4(f[0], f[1], f[2], f[3]) : def;
}
Color SerializedValue::AsColor(Color def) const {
  std::array<float, 4> f;
  return Floats(f, "colour") ? Color(f[0], f[1], f[2], f[3]) : def;
}
Rect SerializedValue::AsRect(Rect def) const {
  std::array<float, 4> f;
  return Floats(f, "rectangle") ? Rect(f[0], f[1], f[2], f[3]) : def;
}

std::vector<SerializedValue> SerializedValue::AsArray() const {
  std::vector<SerializedValue> out;
  if (IsNull()) return out;
  if (mValue->type != jet::ValueType::Array) {
    Mismatch("array");
    return out;
  }
  const auto& items = std::get<std::vector<jet::Value>>(mValue->data);
  out.reserve(items.size());
  // Null items are kept, so positions in the result match the stored ones. Each item carries the
  // array's base and name plus its own index, for where().
  for (std::size_t i = 0; i < items.size(); ++i)
    out.emplace_back(&items[i], mResolver, mBase, mName, static_cast<int>(i));
  return out;
}

// The record's own path becomes the base of its fields: "count" inside item 2 of "items" is
// reported as "items[2].count" after the owner's name. A null or mistyped record gives fields
// without a block, where each lookup is null and reads as its default, so calls can be chained
// unchecked.
SerializedFields SerializedValue::AsRecord() const {
  if (IsNull()) return {};
  if (mValue->type != jet::ValueType::Record) {
    Mismatch("record");
    return {};
  }
  return SerializedFields(&std::get<jet::Block>(mValue->data), mResolver, where());
}

std::shared_ptr<Object> SerializedValue::AssetOf(const AssetType& type) const {
  if (IsNull()) return nullptr;
  if (mValue->type != jet::ValueType::Asset) {
    Mismatch("asset link");
    return nullptr;
  }
  // Without a resolver the link reads as null with no warning.
  if (!mResolver) return nullptr;
  return mResolver->ResolveAsset(std::get<jet::AssetLink>(mValue->data), type, where());
}

std::shared_ptr<Object> SerializedValue::ObjectOf() const {
  if (IsNull()) return nullptr;
  if (mValue->type != jet::ValueType::Object) {
    Mismatch("object link");
    return nullptr;
  }
  const auto& link = std::get<jet::ObjectLink>(mValue->data);
  // A negative object index counts as no link and gives null silently, before the resolver is
  // asked.
  if (link.object < 0 || !mResolver) return nullptr;
  return mResolver->ResolveObject(link, where());
}

// Searches in stored order and the first match wins. The value keeps a view of the block's own
// copy of the name, not of the argument, so the caller's string may be temporary.
SerializedValue SerializedFields::operator[](std::string_view name) const {
  if (mBlock)
    for (const auto& p : *mBlock)
      if (p.name == name) return SerializedValue(&p.value, mResolver, mWhere, p.name);
  return SerializedValue(nullptr, mResolver, mWhere, {});
}

// The names are views into the block, in stored order, and are valid only while it lives.
std::vector<std::string_view> SerializedFields::Names() const {
  std::vector<std::string_view> out;
  if (mBlock)
    for (const auto& p : *mBlock) out.push_back(p.name);
  return out;
}

}  // namespace engine
