/*
 * Builds a bundle in memory and returns it as one byte vector. Add calls for assets encode their
 * payload at once and queue it, while strings met on the way go into one table shared by the whole
 * bundle and payloads hold 4-byte indexes into it. Finish then orders the queue by name and lays
 * out head, entries, dependencies, strings and payloads. Because payloads already contain string
 * indexes, the table may only grow and an index must never change once given out.
 */
#include "engine/bundle/JetWriter.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "engine/bundle/JetReader.h"

namespace engine::jet {
namespace {

// Appends the low n bytes of v, lowest first, whatever the byte order of the machine: 0x0102 with
// n = 2 gives 02 01. n must not exceed 8, since a shift by 64 bits is undefined.
void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) { Put(out, v, 2); }
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) { Put(out, v, 4); }
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) { Put(out, v, 8); }
// The cast keeps the two's complement bits, so -1 is written as FF FF FF FF.
void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }
void PutF32(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t bits;
  // memcpy takes the bit pattern; a cast to an integer would convert the number and lose the
  // fraction.
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}
void PutF64(std::vector<std::uint8_t>& out, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutU64(out, bits);
}

// Lowers only ASCII A to Z and leaves other bytes alone, so the result does not depend on the
// locale. Finish uses it both to sort and to find duplicates.
std::string Folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The default covers Vector4, Color and Rect. PutValue calls this for the five float types only,
// so other types never reach it.
int FloatCount(ValueType t) {
  switch (t) {
    case ValueType::Vector2:
      return 2;
    case ValueType::Vector3:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

WriteValue WriteValue::None() { return WriteValue(); }

WriteValue WriteValue::Bool(bool b) {
  WriteValue v;
  v.type = ValueType::Bool;
  v.b = b;
  return v;
}
// Int and Long share the 64-bit field i; PutValue narrows an Int back to 32 bits, which loses
// nothing because it came from an int32.
WriteValue WriteValue::Int(std::int32_t i) {
  WriteValue v;
  v.type = ValueType::Int;
  v.i = i;
  return v;
}
WriteValue WriteValue::Long(std::int64_t i) {
  WriteValue v;
  v.type = ValueType::Long;
  v.i = i;
  return v;
}
// The float is widened into d and narrowed again by PutValue; every float fits a double exactly,
// so the number survives.
WriteValue WriteValue::Float(float f) {
  WriteValue v;
  v.type = ValueType::Float;
  v.d = f;
  return v;
}
WriteValue WriteValue::Double(double d) {
  WriteValue v;
  v.type = ValueType::Double;
  v.d = d;
  return v;
}
WriteValue WriteValue::String(std::string s) {
  WriteValue v;
  v.type = ValueType::String;
  v.s = std::move(s);
  return v;
}
// All four floats are kept, but the type decides how many are written: a Vector2 drops the last
// two.
WriteValue WriteValue::Floats(ValueType type, std::array<float, 4> f) {
  WriteValue v;
  v.type = type;
  v.v = f;
  return v;
}
WriteValue WriteValue::Object(std::int32_t object, std::int32_t component) {
  WriteValue v;
  v.type = ValueType::Object;
  v.object = {object, component};
  return v;
}
WriteValue WriteValue::Asset(std::uint32_t bundle, std::string asset, std::optional<std::string> sub) {
  WriteValue v;
  v.type = ValueType::Asset;
  v.bundle = bundle;
  v.s = std::move(asset);
  v.sub = std::move(sub);
  return v;
}
WriteValue WriteValue::Array(std::vector<WriteValue> items) {
  WriteValue v;
  v.type = ValueType::Array;
  v.items = std::move(items);
  return v;
}
WriteValue WriteValue::Record(std::vector<WriteField> fields) {
  WriteValue v;
  v.type = ValueType::Record;
  v.fields = std::move(fields);
  return v;
}

// Interning the bundle's own name first gives it string index 0.
Writer::Writer(std::string bundleName) { Intern(bundleName); }

// Returns the position of s in mStrings, adding it only when it is new, so equal strings share one
// index. mStrings and mIndex must grow together: the size before the push is the new index.
std::uint32_t Writer::Intern(const std::string& s) {
  auto it = mIndex.find(s);
  if (it != mIndex.end()) return it->second;
  const auto index = static_cast<std::uint32_t>(mStrings.size());
  mStrings.push_back(s);
  mIndex.emplace(s, index);
  return index;
}

void Writer::PutString(std::vector<std::uint8_t>& out, const std::string& s) { PutU32(out, Intern(s)); }

// The result is one-based: the first dependency gets 1, the second 2, and 0 is never returned. A
// name added twice takes two places.
std::uint32_t Writer::AddDependency(std::string bundleName) {
  mDependencies.push_back(Intern(bundleName));
  return static_cast<std::uint32_t>(mDependencies.size());
}

// Writes a type byte, then a body whose shape depends on it; None has no body. A Vector2 takes 9
// bytes: the type and two floats. Arrays and records recurse.
void Writer::PutValue(std::vector<std::uint8_t>& out, const WriteValue& v) {
  PutU8(out, static_cast<std::uint8_t>(v.type));
  switch (v.type) {
    case ValueType::None:
      break;
    case ValueType::Bool:
      PutU8(out, v.b ? 1 : 0);
      break;
    case ValueType::Int:
      PutI32(out, static_cast<std::int32_t>(v.i));
      break;
    case ValueType::Long:
      PutU64(out, static_cast<std::uint64_t>(v.i));
      break;
    case ValueType::Float:
      PutF32(out, static_cast<float>(v.d));
      break;
    case ValueType::Double:
      PutF64(out, v.d);
      break;
    case ValueType::String:
      PutString(out, v.s);
      break;
    case ValueType::Vector2:
    case ValueType::Vector3:
    case ValueType::Vector4:
    case ValueType::Color:
    case ValueType::Rect:
      for (int i = 0; i < FloatCount(v.type); ++i) PutF32(out, v.v[static_cast<std::size_t>(i)]);
      break;
    case ValueType::Object:
      PutI32(out, v.object.object);
      PutI32(out, v.object.component);
      break;
    case ValueType::Asset:
      PutU32(out, v.bundle);
      PutString(out, v.s);
      // A missing sub name is written as kNoString, which keeps it distinct from one that is
      // present but empty; the latter is interned like other strings.
      PutU32(out, v.sub ? Intern(*v.sub) : kNoString);
      break;
    case ValueType::Array:
      PutU32(out, static_cast<std::uint32_t>(v.items.size()));
      // Items each carry their own type byte, so one array may mix types.
      for (const auto& item : v.items) PutValue(out, item);
      break;
    case ValueType::Record:
      PutBlock(out, v.fields);
      break;
  }
}

void Writer::PutBlock(std::vector<std::uint8_t>& out, const WriteBlock& b) {
  PutU32(out, static_cast<std::uint32_t>(b.size()));
  for (const auto& f : b) {
    PutString(out, f.name);
    PutValue(out, f.value);
  }
}

void Writer::PutTexture(std::vector<std::uint8_t>& out, const WriteTexture& t) {
  PutU16(out, t.format);
  PutU8(out, t.flags);
  PutU8(out, t.filter);
  PutU8(out, t.wrap);
  // Three zero bytes bring the 5 bytes so far to 8, so width starts at a multiple of 4 from the
  // start of the texture.
  for (int i = 0; i < 3; ++i) PutU8(out, 0);
  PutU32(out, t.width);
  PutU32(out, t.height);
  PutU32(out, static_cast<std::uint32_t>(t.png.size()));
  out.insert(out.end(), t.png.begin(), t.png.end());
}

// Objects stay in the order given and parent is written unchanged, so the caller's numbering is
// what ends up in the file.
void Writer::PutTree(std::vector<std::uint8_t>& out, const std::vector<WriteObject>& objects) {
  PutU32(out, static_cast<std::uint32_t>(objects.size()));
  for (const auto& o : objects) {
    PutString(out, o.name);
    PutI32(out, o.parent);
    PutU8(out, o.active ? 1 : 0);
    PutU8(out, o.layer);
    // Two zero bytes fill up the 4-byte group begun by active and layer.
    PutU16(out, 0);
    PutString(out, o.tag);
    PutU32(out, static_cast<std::uint32_t>(o.components.size()));
    for (const auto& c : o.components) {
      PutString(out, c.type);
      PutU8(out, c.enabled ? 1 : 0);
      PutBlock(out, c.fields);
    }
  }
}

void Writer::AddRaw(std::string name, std::uint16_t kind, std::vector<std::uint8_t> payload) {
  // Must run before name is moved from. Finish looks up every asset name in mIndex without testing
  // for a miss and relies on this call.
  Intern(name);
  mAssets.push_back({std::move(name), kind, std::move(payload)});
}

void Writer::AddText(std::string name, std::vector<std::uint8_t> bytes) {
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::Text), std::move(bytes));
}

void Writer::AddTexture(std::string name, const WriteTexture& texture) {
  // Places the asset name in the table ahead of strings its payload may add; the later Intern in
  // AddRaw finds the same index. The other Add methods that build a payload do likewise.
  Intern(name);
  std::vector<std::uint8_t> p;
  PutTexture(p, texture);
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::Texture), std::move(p));
}

void Writer::AddAtlas(std::string name, std::string tag, const std::vector<WriteSprite>& sprites,
                      const WriteTexture& texture) {
  Intern(name);
  std::vector<std::uint8_t> p;
  PutString(p, tag);
  PutU32(p, static_cast<std::uint32_t>(sprites.size()));
  for (const auto& s : sprites) {
    PutString(p, s.name);
    for (float f : s.rect) PutF32(p, f);
    for (float f : s.pivot) PutF32(p, f);
    for (float f : s.border) PutF32(p, f);
    PutF32(p, s.pixelsPerUnit);
  }
  PutTexture(p, texture);
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::SpriteAtlas), std::move(p));
}

void Writer::AddMaterial(std::string name, std::string shader, const std::vector<std::string>& keywords,
                         const WriteBlock& properties) {
  Intern(name);
  std::vector<std::uint8_t> p;
  PutString(p, shader);
  PutU32(p, static_cast<std::uint32_t>(keywords.size()));
  for (const auto& k : keywords) PutString(p, k);
  PutBlock(p, properties);
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::Material), std::move(p));
}

void Writer::AddTemplate(std::string name, const std::vector<WriteObject>& objects) {
  Intern(name);
  std::vector<std::uint8_t> p;
  PutTree(p, objects);
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::Template), std::move(p));
}

void Writer::AddScene(std::string name, std::string sceneName, const std::vector<WriteObject>& objects) {
  Intern(name);
  std::vector<std::uint8_t> p;
  PutString(p, sceneName);
  PutTree(p, objects);
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::Scene), std::move(p));
}

void Writer::AddData(std::string name, std::string type, const WriteBlock& fields) {
  Intern(name);
  std::vector<std::uint8_t> p;
  PutString(p, type);
  PutBlock(p, fields);
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::Data), std::move(p));
}

void Writer::AddManifest(std::string name, const std::vector<WriteManifestEntry>& bundles) {
  Intern(name);
  std::vector<std::uint8_t> p;
  PutU32(p, static_cast<std::uint32_t>(bundles.size()));
  for (const auto& b : bundles) {
    PutString(p, b.name);
    PutU32(p, b.crc);
    // The hash goes in as bare bytes with no length before it, unlike the dependency list that
    // follows.
    p.insert(p.end(), b.hash.begin(), b.hash.end());
    PutU32(p, static_cast<std::uint32_t>(b.dependencies.size()));
    for (std::uint32_t d : b.dependencies) PutU32(p, d);
  }
  AddRaw(std::move(name), static_cast<std::uint16_t>(AssetKind::Manifest), std::move(p));
}

// The caller picks the kind and the payload is just the block, without the leading type string
// that AddData writes.
void Writer::AddRecord(std::string name, AssetKind kind, const WriteBlock& fields) {
  Intern(name);
  std::vector<std::uint8_t> p;
  PutBlock(p, fields);
  AddRaw(std::move(name), static_cast<std::uint16_t>(kind), std::move(p));
}

// Changes no member, so it can be called again, also after more Add calls. Throws
// std::invalid_argument when two asset names differ at most in ASCII case.
std::vector<std::uint8_t> Writer::Finish() const {
  // Sorts indexes rather than the assets, so the queue keeps its order.
  std::vector<std::size_t> order(mAssets.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<std::string> folded;
  folded.reserve(mAssets.size());
  for (const auto& a : mAssets) folded.push_back(Folded(a.name));
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return folded[a] < folded[b]; });
  // After sorting, equal names are neighbours, so one pass finds them: "Hud" and "hud" collide.
  // The stable sort keeps them in the order added, so the message names the later one.
  for (std::size_t i = 1; i < order.size(); ++i)
    if (folded[order[i]] == folded[order[i - 1]])
      throw std::invalid_argument("asset name '" + mAssets[order[i]].name + "' twice");

  std::vector<std::uint8_t> strings;
  for (const auto& s : mStrings) {
    // The length counts bytes and no terminator follows. An index is a position in this sequence,
    // not a byte offset.
    PutU32(strings, static_cast<std::uint32_t>(s.size()));
    strings.insert(strings.end(), s.begin(), s.end());
  }

  std::vector<std::uint8_t> out;
  out.reserve(kHeadSize + mAssets.size() * kEntrySize + strings.size());
  out.insert(out.end(), {'Z', 'J', 'E', 'T'});
  PutU16(out, kFormatVersion);
  PutU16(out, mFlags);
  PutU32(out, static_cast<std::uint32_t>(mAssets.size()));
  PutU32(out, static_cast<std::uint32_t>(mDependencies.size()));
  // This is the size of the string section in bytes, not the number of strings.
  PutU32(out, static_cast<std::uint32_t>(strings.size()));
  PutU32(out, 0);  // CRC, below
  PutU64(out, 0);  // file length, below
  std::uint64_t offset = 0;
  for (std::size_t i : order) {
    const Pending& a = mAssets[i];
    PutU32(out, mIndex.find(a.name)->second);
    PutU16(out, a.kind);
    PutU16(out, 0);
    // Offsets count from the start of the payload section: payloads of 10 and 6 bytes get 0 and
    // 10. That holds only because the payload loop below walks the same order.
    PutU64(out, offset);
    PutU32(out, static_cast<std::uint32_t>(a.payload.size()));
    offset += a.payload.size();
  }
  for (std::uint32_t d : mDependencies) PutU32(out, d);
  out.insert(out.end(), strings.begin(), strings.end());
  for (std::size_t i : order) out.insert(out.end(), mAssets[i].payload.begin(), mAssets[i].payload.end());

  // The length is known only now, so it is patched over the zeros at bytes 24 to 31.
  const std::uint64_t length = out.size();
  for (int i = 0; i < 8; ++i)
    out[24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  // The CRC covers bytes 32 to the end, so patching the length or the CRC itself at byte 20 does
  // not alter it. Everything from byte 32 on must be final here.
  const std::uint32_t crc = BundleCrc(out);
  for (int i = 0; i < 4; ++i)
    out[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
  return out;
}

}  // namespace engine::jet
