// The .jet asset bundle, format version 1. Every number is little-endian; "string" is a u32
// index into the string table.
//
// Head, 32 bytes:
// | bytes | field                                                                        |
// |-------|------------------------------------------------------------------------------|
// | 0–3   | magic "ZJET"                                                                 |
// | 4–5   | format version: 1; any other is refused                                      |
// | 6–7   | flags: bit 0 streamed-scene bundle; the other bits 0                         |
// | 8–11  | asset count A                                                                |
// | 12–15 | dependency count D                                                           |
// | 16–19 | string table length S, in bytes                                              |
// | 20–23 | CRC-32 (zlib's) of bytes 32 to the end                                       |
// | 24–31 | file length (u64): equals the bytes given                                    |
//
// Then, from byte 32:
// | size   | field                                                                         |
// |--------|-------------------------------------------------------------------------------|
// | 20 × A | asset entries, sorted by ASCII-case-folded name, no name twice: name (string), |
// |        | kind (u16), 0 (u16), payload offset in the payload area (u64), payload length  |
// |        | (u32)                                                                          |
// | 4 × D  | direct dependencies: bundle names (strings)                                   |
// | S      | string table: strings back to back, each a u32 byte count and that many UTF-8 |
// |        | bytes; string 0 is the bundle's own name                                      |
// | rest   | payload area                                                                  |
//
// A value is a type byte, then:
// | type                            | value                                                    |
// |---------------------------------|----------------------------------------------------------|
// | 0 none                          | nothing                                                  |
// | 1 bool                          | u8, 0 or 1                                               |
// | 2 int, 3 long                   | i32, i64                                                 |
// | 4 float, 5 double               | f32, f64                                                 |
// | 6 string                        | string                                                   |
// | 7 vector2, 8 vector3, 9 vector4 | 2, 3, 4 f32                                              |
// | 10 colour, 11 rectangle         | r g b a; x y width height (4 f32)                        |
// | 12 object                       | object of the same tree (i32, -1 none), component on it  |
// |                                 | (i32, -1 the object itself); only inside object trees    |
// | 13 asset                        | bundle (u32: 0 this one, k the k-th dependency), asset   |
// |                                 | name (string), sub-asset name (string, 0xFFFFFFFF none)  |
// | 14 array                        | count (u32), that many values                            |
// | 15 record                       | a block                                                  |
// A block is a u32 count of properties, each a name (string) and a value. Arrays and records
// nest at most 16 deep.
//
// Payloads, by kind; each lies inside the payload area and is consumed exactly by its layout:
// | kind                      | payload                                                        |
// |---------------------------|----------------------------------------------------------------|
// | 1 text                    | the bytes                                                      |
// | 2 texture                 | texture record: format (u16, the engine's TextureFormat: 1     |
// |                           | Alpha8, 3 RGB24, 4 RGBA32, 5 ARGB32), flags (u8: bit 0 mip     |
// |                           | chain), filter (u8: 0 point, 1 bilinear, 2 trilinear), wrap    |
// |                           | (u8: 0 repeat, 1 clamp, 2 mirror, 3 mirror once), 0 (3 bytes), |
// |                           | width, height (u32, 1 to 4096), PNG length (u32), the PNG,     |
// |                           | whose own size is width × height; format 20 (RGBAFloat, not in |
// |                           | atlases) holds no PNG but width × height pixels of four f32    |
// |                           | (r g b a), bottom row first, so its length is 16 × width ×     |
// |                           | height                                                         |
// | 3 sprite atlas            | tag (string), sprite count N (u32), N sprites of 48 bytes:     |
// |                           | name (string), rectangle x y width height (4 f32, pixels from  |
// |                           | the bottom-left, not empty, inside the texture), pivot x y (2  |
// |                           | f32), border left bottom right top (4 f32, not negative),      |
// |                           | pixels per unit (f32, above 0); then the texture record        |
// | 4 material                | shader name (string), keyword count K (u32), K keywords        |
// |                           | (strings), a block of properties                               |
// | 5 object template         | an object tree whose object 0 is its only root                 |
// | 6 scene                   | scene name (string), an object tree                            |
// | 7 data asset              | registered type name (string), a block of fields               |
// | 8 manifest                | bundle count N (u32), N bundles: name (string), CRC-32 (u32),  |
// |                           | hash (16 bytes), direct dependency count M (u32), M positions  |
// |                           | in this list (u32 each)                                        |
// | 9 audio clip, 10 video    | a block of fields                                              |
// | clip, 11 animation        |                                                                |
// | controller, 12 shader, 13 |                                                                |
// | shader variant collection |                                                                |
// An object tree is an object count N (u32) and N objects: name (string), parent (i32: -1 for a
// root, otherwise an earlier object), active (u8, 0 or 1), layer (u8, 0 to 31), 0 (u16), tag
// (string), component count C (u32), C components: type name (string), enabled (u8, 0 or 1), a
// block of fields. Trees are at most 64 deep. A streamed-scene bundle holds scenes only, any
// other bundle none.

#include "engine/bundle/JetReader.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/Texture2D.h"

namespace engine::jet {
namespace {

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Refuse(const std::string& why) { throw Refused(why); }

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-folded comparison: <0, 0, >0.
int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(Fold(a[i])),
                        y = static_cast<unsigned char>(Fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A bounded cursor over one region; reading past its end refuses the bundle.
class Cursor {
 public:
  Cursor(std::span<const std::uint8_t> data, std::string what) : mData(data), mWhat(std::move(what)) {}

  std::size_t left() const { return mData.size() - mPos; }
  std::size_t pos() const { return mPos; }
  const std::string& what() const { return mWhat; }
  void Need(std::size_t n) const {
    if (n > left()) Refuse(mWhat + ": ends inside its content");
  }
  // A count of items of at least minSize bytes each must fit in what is left.
  std::uint32_t Count(std::size_t minSize, const char* of) {
    std::uint32_t n = U32();
    if (minSize > 0 && n > left() / minSize)
      Refuse(mWhat + ": " + of + " count " + std::to_string(n) + " past the end");
    return n;
  }
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    Need(n);
    auto s = mData.subspan(mPos, n);
    mPos += n;
    return s;
  }
  std::uint8_t U8() { return Bytes(1)[0]; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
  std::uint64_t U64() { return Le(8); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  float F32() {
    std::uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  double F64() {
    std::uint64_t bits = U64();
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  bool Flag(const char* of) {
    std::uint8_t b = U8();
    if (b > 1) Refuse(mWhat + ": " + of + " not 0 or 1");
    return b == 1;
  }
  void End() const {
    if (left() != 0) Refuse(mWhat + ": " + std::to_string(left()) + " bytes past its content");
  }

 private:
  std::uint64_t Le(std::size_t n) {
    auto b = Bytes(n);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{b[i]} << (8 * i);
    return v;
  }

  std::span<const std::uint8_t> mData;
  std::size_t mPos = 0;
  std::string mWhat;
};

class Reader {
 public:
  explicit Reader(BundleData& out) : mOut(out) {}

  // A scene's tree from its stored bytes; only the string table of mOut is read.
  SceneData ReadSceneAgain(const SceneData& kept, const std::string& what) {
    Cursor c(kept.stored, what);
    SceneData s;
    s.stored = kept.stored;
    s.name = String(c);
    s.tree = ReadTree(c);
    c.End();
    return s;
  }

  void Read(std::uint32_t checkValue) {
    const std::vector<std::uint8_t>& all = *mOut.bytes;
    std::span<const std::uint8_t> bytes(all);
    if (bytes.size() < kHeadSize)
      Refuse("shorter than its head (" + std::to_string(bytes.size()) + " bytes)");
    if (std::memcmp(bytes.data(), "ZJET", 4) != 0) Refuse("not a .jet bundle (magic)");
    Cursor head(bytes.subspan(4, kHeadSize - 4), "head");
    const std::uint16_t version = head.U16();
    if (version != kFormatVersion) Refuse("format version " + std::to_string(version) + " not supported");
    mOut.flags = head.U16();
    if ((mOut.flags & ~kFlagStreamedScene) != 0) Refuse("unknown flags " + std::to_string(mOut.flags));
    const std::uint32_t assetCount = head.U32();
    const std::uint32_t depCount = head.U32();
    const std::uint32_t stringBytes = head.U32();
    mOut.crc = head.U32();
    const std::uint64_t fileLength = head.U64();
    if (fileLength != bytes.size())
      Refuse("file length " + std::to_string(fileLength) + " but " + std::to_string(bytes.size()) +
             " bytes given");
    if (checkValue != 0) {
      const std::uint32_t crc = BundleCrc(bytes);
      if (crc != checkValue) Refuse("CRC-32 " + Hex(crc) + " but " + Hex(checkValue) + " expected");
    }

    Cursor rest(bytes.subspan(kHeadSize), "bundle");
    if (assetCount > rest.left() / kEntrySize)
      Refuse("asset count " + std::to_string(assetCount) + " past the end");
    auto entryBytes = rest.Bytes(std::size_t{assetCount} * kEntrySize);
    if (depCount > rest.left() / 4) Refuse("dependency count " + std::to_string(depCount) + " past the end");
    auto depBytes = rest.Bytes(std::size_t{depCount} * 4);
    if (stringBytes > rest.left())
      Refuse("string table length " + std::to_string(stringBytes) + " past the end");
    ReadStrings(rest.Bytes(stringBytes));
    mPayload = rest.Bytes(rest.left());
    mOut.name = mOut.strings[0];

    Cursor deps(depBytes, "dependencies");
    mOut.dependencies.reserve(depCount);
    for (std::uint32_t i = 0; i < depCount; ++i) mOut.dependencies.push_back(String(deps));

    ReadEntries(entryBytes, assetCount);
  }

 private:
  static std::string Hex(std::uint32_t v) {
    char buf[11];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
  }

  void ReadStrings(std::span<const std::uint8_t> table) {
    Cursor c(table, "string table");
    mOut.strings.reserve(std::min<std::size_t>(table.size() / 4, 1u << 16));
    while (c.left() > 0) {
      if (c.left() < 4) Refuse("string table: " + std::to_string(c.left()) + " bytes past its last string");
      const std::uint32_t n = c.U32();
      if (n > c.left())
        Refuse("string table: string " + std::to_string(mOut.strings.size()) + " past the table");
      auto b = c.Bytes(n);
      mOut.strings.emplace_back(reinterpret_cast<const char*>(b.data()), b.size());
    }
    if (mOut.strings.empty()) Refuse("string table: no bundle name");
  }

  std::string_view String(Cursor& c) {
    const std::uint32_t i = c.U32();
    if (i >= mOut.strings.size())
      Refuse(c.what() + ": string index " + std::to_string(i) + " past the table (" +
             std::to_string(mOut.strings.size()) + " strings)");
    return mOut.strings[i];
  }

  void ReadEntries(std::span<const std::uint8_t> entryBytes, std::uint32_t count) {
    Cursor c(entryBytes, "asset entries");
    mOut.assets.resize(count);
    bool anyScene = false, allScenes = true;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string at = "asset entry " + std::to_string(i);
      Cursor e(c.Bytes(kEntrySize), at);
      AssetData& asset = mOut.assets[i];
      asset.name = String(e);
      const std::uint16_t kind = e.U16();
      if (kind == 0 || kind > kLastKind) Refuse(at + ": unknown kind " + std::to_string(kind));
      asset.kind = static_cast<AssetKind>(kind);
      if (e.U16() != 0) Refuse(at + ": reserved bytes not 0");
      const std::uint64_t offset = e.U64();
      const std::uint32_t length = e.U32();
      if (offset > mPayload.size() || length > mPayload.size() - offset)
        Refuse(at + ": payload past the end");
      if (i > 0) {
        const int order = CompareFolded(mOut.assets[i - 1].name, asset.name);
        if (order == 0) Refuse(at + ": asset name '" + std::string(asset.name) + "' twice");
        if (order > 0) Refuse(at + ": entries not sorted by name");
      }
      anyScene |= asset.kind == AssetKind::Scene;
      allScenes &= asset.kind == AssetKind::Scene;
      ReadPayload(asset, mPayload.subspan(offset, length));
    }
    if (mOut.streamedScene() && !allScenes)
      Refuse("streamed-scene bundle holds an asset that is not a scene");
    if (!mOut.streamedScene() && anyScene) Refuse("scene in a bundle that is not a streamed-scene bundle");
  }

  void ReadPayload(AssetData& asset, std::span<const std::uint8_t> bytes) {
    Cursor c(bytes, "asset '" + std::string(asset.name) + "'");
    switch (asset.kind) {
      case AssetKind::Text:
        asset.payload = c.Bytes(c.left());
        break;
      case AssetKind::Texture:
        asset.payload = ReadTexture(c);
        break;
      case AssetKind::SpriteAtlas:
        asset.payload = ReadAtlas(c);
        break;
      case AssetKind::Material: {
        MaterialData m;
        m.shader = String(c);
        const std::uint32_t k = c.Count(4, "keyword");
        m.keywords.reserve(k);
        for (std::uint32_t i = 0; i < k; ++i) m.keywords.push_back(String(c));
        m.properties = ReadBlock(c, 1, false);
        asset.payload = std::move(m);
        break;
      }
      case AssetKind::Template: {
        TreeData tree = ReadTree(c);
        if (tree.objects.empty()) Refuse(c.what() + ": template without objects");
        for (std::size_t i = 1; i < tree.objects.size(); ++i)
          if (tree.objects[i].parent < 0)
            Refuse(c.what() + ": object " + std::to_string(i) + " is a second root");
        asset.payload = std::move(tree);
        break;
      }
      case AssetKind::Scene: {
        // Checked whole now, parsed again when loaded.
        SceneData s;
        s.stored = bytes;
        s.name = String(c);
        ReadTree(c);
        asset.payload = std::move(s);
        break;
      }
      case AssetKind::Data: {
        DataAssetData d;
        d.type = String(c);
        d.fields = ReadBlock(c, 1, false);
        asset.payload = std::move(d);
        break;
      }
      case AssetKind::Manifest:
        asset.payload = ReadManifest(c);
        break;
      default:
        asset.payload = RecordData{ReadBlock(c, 1, false)};
        break;
    }
    c.End();
  }

  TextureData ReadTexture(Cursor& c, bool allowFloat = true) {
    TextureData t;
    t.format = c.U16();
    const bool isFloat = t.format == static_cast<std::uint16_t>(TextureFormat::RGBAFloat);
    if (t.format != 1 && t.format != 3 && t.format != 4 && t.format != 5 && !(isFloat && allowFloat))
      Refuse(c.what() + ": texture format " + std::to_string(t.format) + " not supported");
    t.flags = c.U8();
    if ((t.flags & ~kTextureMipChain) != 0) Refuse(c.what() + ": unknown texture flags");
    t.filter = c.U8();
    t.wrap = c.U8();
    if (t.filter > 2 || t.wrap > 3) Refuse(c.what() + ": unknown filter or wrap mode");
    auto zero = c.Bytes(3);
    if (zero[0] != 0 || zero[1] != 0 || zero[2] != 0) Refuse(c.what() + ": reserved bytes not 0");
    t.width = c.U32();
    t.height = c.U32();
    const auto max = static_cast<std::uint32_t>(Texture::kMaxDimension);
    if (t.width < 1 || t.height < 1 || t.width > max || t.height > max)
      Refuse(c.what() + ": texture size " + std::to_string(t.width) + "x" + std::to_string(t.height) +
             " outside 1 to " + std::to_string(max));
    const std::uint32_t pngLength = c.U32();
    if (isFloat) {
      if (std::uint64_t{pngLength} != std::uint64_t{16} * t.width * t.height)
        Refuse(c.what() + ": float pixels of " + std::to_string(pngLength) + " bytes for " + std::to_string(t.width) +
               "x" + std::to_string(t.height));
      t.png = c.Bytes(pngLength);
      return t;
    }
    t.png = c.Bytes(pngLength);
    int w = 0, h = 0;
    if (!PeekPngSize(t.png, w, h)) Refuse(c.what() + ": texture is not a well-formed PNG");
    if (static_cast<std::uint32_t>(w) != t.width || static_cast<std::uint32_t>(h) != t.height)
      Refuse(c.what() + ": PNG is " + std::to_string(w) + "x" + std::to_string(h) + ", its record says " +
             std::to_string(t.width) + "x" + std::to_string(t.height));
    return t;
  }

  AtlasData ReadAtlas(Cursor& c) {
    AtlasData a;
    a.tag = String(c);
    const std::uint32_t n = c.Count(48, "sprite");
    a.sprites.resize(n);
    for (auto& s : a.sprites) {
      s.name = String(c);
      for (float& f : s.rect) f = c.F32();
      for (float& f : s.pivot) f = c.F32();
      for (float& f : s.border) f = c.F32();
      s.pixelsPerUnit = c.F32();
    }
    a.texture = ReadTexture(c, false);
    const auto w = static_cast<float>(a.texture.width), h = static_cast<float>(a.texture.height);
    for (const auto& s : a.sprites) {
      const std::string at = c.what() + ": sprite '" + std::string(s.name) + "'";
      auto finite = [](auto& arr) {
        return std::all_of(arr.begin(), arr.end(), [](float f) { return std::isfinite(f); });
      };
      if (!finite(s.rect) || !finite(s.pivot) || !finite(s.border) || !std::isfinite(s.pixelsPerUnit))
        Refuse(at + ": a number is not finite");
      if (s.rect[0] < 0 || s.rect[1] < 0 || !(s.rect[2] > 0) || !(s.rect[3] > 0) ||
          s.rect[0] + s.rect[2] > w || s.rect[1] + s.rect[3] > h)
        Refuse(at + ": rectangle empty or outside its texture");
      if (std::any_of(s.border.begin(), s.border.end(), [](float f) { return f < 0; }))
        Refuse(at + ": negative border");
      if (!(s.pixelsPerUnit > 0)) Refuse(at + ": pixels per unit not above 0");
    }
    return a;
  }

  ManifestData ReadManifest(Cursor& c) {
    ManifestData m;
    const std::uint32_t n = c.Count(28, "bundle");
    m.bundles.resize(n);
    for (auto& b : m.bundles) {
      b.name = String(c);
      b.crc = c.U32();
      auto hash = c.Bytes(16);
      std::copy(hash.begin(), hash.end(), b.hash.begin());
      const std::uint32_t deps = c.Count(4, "dependency");
      b.dependencies.reserve(deps);
      for (std::uint32_t i = 0; i < deps; ++i) {
        const std::uint32_t at = c.U32();
        if (at >= n) Refuse(c.what() + ": dependency position " + std::to_string(at) + " past the list");
        b.dependencies.push_back(at);
      }
    }
    return m;
  }

  TreeData ReadTree(Cursor& c) {
    TreeData t;
    const std::uint32_t n = c.Count(20, "object");
    t.objects.resize(n);
    std::vector<int> depth(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
      ObjectData& o = t.objects[i];
      o.name = String(c);
      o.parent = c.I32();
      if (o.parent >= static_cast<std::int32_t>(i) || o.parent < -1)
        Refuse(c.what() + ": object " + std::to_string(i) + "'s parent " + std::to_string(o.parent) +
               " does not come before it");
      if (o.parent >= 0) {
        depth[i] = depth[static_cast<std::size_t>(o.parent)] + 1;
        if (depth[i] >= kMaxTreeDepth)
          Refuse(c.what() + ": tree deeper than " + std::to_string(kMaxTreeDepth));
      }
      o.active = c.Flag("active flag");
      o.layer = c.U8();
      if (o.layer > 31) Refuse(c.what() + ": layer " + std::to_string(o.layer) + " past 31");
      if (c.U16() != 0) Refuse(c.what() + ": reserved bytes not 0");
      o.tag = String(c);
      const std::uint32_t nc = c.Count(9, "component");
      o.components.resize(nc);
      for (auto& comp : o.components) {
        comp.type = String(c);
        comp.enabled = c.Flag("enabled flag");
        comp.fields = ReadBlock(c, 1, true);
      }
    }
    // Links to objects and components of this tree.
    for (const auto& o : t.objects)
      for (const auto& comp : o.components) CheckLinks(c, t, comp.fields);
    return t;
  }

  void CheckLinks(const Cursor& c, const TreeData& t, const Block& block) {
    for (const auto& p : block) CheckLinks(c, t, p.value);
  }
  void CheckLinks(const Cursor& c, const TreeData& t, const Value& v) {
    if (v.type == ValueType::Object) {
      const ObjectLink& l = std::get<ObjectLink>(v.data);
      if (l.object < -1 || l.object >= static_cast<std::int32_t>(t.objects.size()))
        Refuse(c.what() + ": object link " + std::to_string(l.object) + " past the tree");
      if (l.object == -1
              ? l.component != -1
              : l.component < -1 ||
                    l.component >= static_cast<std::int32_t>(
                                       t.objects[static_cast<std::size_t>(l.object)].components.size()))
        Refuse(c.what() + ": component link " + std::to_string(l.component) + " past its object");
    } else if (v.type == ValueType::Array) {
      for (const auto& item : std::get<std::vector<Value>>(v.data)) CheckLinks(c, t, item);
    } else if (v.type == ValueType::Record) {
      CheckLinks(c, t, std::get<Block>(v.data));
    }
  }

  Block ReadBlock(Cursor& c, int depth, bool inTree) {
    if (depth > kMaxValueDepth)
      Refuse(c.what() + ": values nested deeper than " + std::to_string(kMaxValueDepth));
    Block b;
    const std::uint32_t n = c.Count(5, "property");
    b.resize(n);
    for (auto& p : b) {
      p.name = String(c);
      p.value = ReadValue(c, depth, inTree);
    }
    return b;
  }

  Value ReadValue(Cursor& c, int depth, bool inTree) {
    Value v;
    const std::uint8_t type = c.U8();
    if (type > kLastValueType) Refuse(c.what() + ": unknown value type " + std::to_string(type));
    v.type = static_cast<ValueType>(type);
    auto floats = [&](int n) {
      std::array<float, 4> f{};
      for (int i = 0; i < n; ++i) f[static_cast<std::size_t>(i)] = c.F32();
      v.data = f;
    };
    switch (v.type) {
      case ValueType::None:
        break;
      case ValueType::Bool:
        v.data = c.Flag("bool");
        break;
      case ValueType::Int:
        v.data = std::int64_t{c.I32()};
        break;
      case ValueType::Long:
        v.data = c.I64();
        break;
      case ValueType::Float:
        v.data = double{c.F32()};
        break;
      case ValueType::Double:
        v.data = c.F64();
        break;
      case ValueType::String:
        v.data = String(c);
        break;
      case ValueType::Vector2:
        floats(2);
        break;
      case ValueType::Vector3:
        floats(3);
        break;
      case ValueType::Vector4:
      case ValueType::Color:
      case ValueType::Rect:
        floats(4);
        break;
      case ValueType::Object: {
        ObjectLink l;
        l.object = c.I32();
        l.component = c.I32();
        if (!inTree && (l.object != -1 || l.component != -1))
          Refuse(c.what() + ": object link outside an object tree");
        v.data = l;
        break;
      }
      case ValueType::Asset: {
        AssetLink l;
        l.bundle = c.U32();
        if (l.bundle > mOut.dependencies.size())
          Refuse(c.what() + ": asset link to dependency " + std::to_string(l.bundle) + " of " +
                 std::to_string(mOut.dependencies.size()));
        l.asset = String(c);
        const std::uint32_t sub = c.U32();
        if (sub != kNoString) {
          if (sub >= mOut.strings.size())
            Refuse(c.what() + ": string index " + std::to_string(sub) + " past the table (" +
                   std::to_string(mOut.strings.size()) + " strings)");
          l.sub = mOut.strings[sub];
          l.hasSub = true;
        }
        v.data = l;
        break;
      }
      case ValueType::Array: {
        if (depth >= kMaxValueDepth)
          Refuse(c.what() + ": values nested deeper than " + std::to_string(kMaxValueDepth));
        const std::uint32_t n = c.Count(1, "array item");
        std::vector<Value> items(n);
        for (auto& item : items) item = ReadValue(c, depth + 1, inTree);
        v.data = std::move(items);
        break;
      }
      case ValueType::Record:
        v.data = ReadBlock(c, depth + 1, inTree);
        break;
    }
    return v;
  }

  BundleData& mOut;
  std::span<const std::uint8_t> mPayload;
};

}  // namespace

const char* KindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
      return "text";
    case AssetKind::Texture:
      return "texture";
    case AssetKind::SpriteAtlas:
      return "sprite atlas";
    case AssetKind::Material:
      return "material";
    case AssetKind::Template:
      return "object template";
    case AssetKind::Scene:
      return "scene";
    case AssetKind::Data:
      return "data asset";
    case AssetKind::Manifest:
      return "manifest";
    case AssetKind::AudioClip:
      return "audio clip";
    case AssetKind::VideoClip:
      return "video clip";
    case AssetKind::AnimatorController:
      return "animation controller";
    case AssetKind::Shader:
      return "shader";
    case AssetKind::ShaderVariants:
      return "shader variant collection";
  }
  return "unknown";
}

const Value* FindProperty(const Block& block, std::string_view name) {
  for (const auto& p : block)
    if (p.name == name) return &p.value;
  return nullptr;
}

std::uint32_t BundleCrc(std::span<const std::uint8_t> bytes) {
  if (bytes.size() <= kHeadSize) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t at = kHeadSize;
  while (at < bytes.size()) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(n));
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

bool LooksLikeBundle(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "ZJET", 4) == 0;
}

std::optional<SceneData> ReadScene(const BundleData& data, std::size_t asset, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<SceneData> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (asset >= data.assets.size() || data.assets[asset].kind != AssetKind::Scene)
    return fail("entry " + std::to_string(asset) + " is not a scene");
  const auto& kept = std::get<SceneData>(data.assets[asset].payload);
  try {
    // The reader only reads the string table here.
    return Reader(const_cast<BundleData&>(data)).ReadSceneAgain(kept, "scene '" + std::string(kept.name) + "'");
  } catch (const Refused& e) {
    return fail(e.what());
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}

ReadResult ReadBundle(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::uint32_t checkValue) {
  ReadResult result;
  if (!bytes) {
    result.error = "no bytes";
    return result;
  }
  auto data = std::make_shared<BundleData>();
  data->bytes = std::move(bytes);
  try {
    Reader(*data).Read(checkValue);
  } catch (const Refused& e) {
    result.error = e.what();
    return result;
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
    return result;
  }
  result.bundle = std::move(data);
  return result;
}

}  // namespace engine::jet
