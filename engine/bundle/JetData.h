#pragma once
// The parsed content of a .jet asset bundle (the layout is tabled in JetReader.cpp): plain data,
// made on any thread, that views into the bundle's bytes, which it keeps alive. Engine objects
// are made from it on the main thread (AssetBundle).

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::jet {

inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::size_t kHeadSize = 32;
inline constexpr std::size_t kEntrySize = 20;
inline constexpr std::uint16_t kFlagStreamedScene = 1;
// Values nest (arrays, records) at most this deep; object trees are at most this deep.
inline constexpr int kMaxValueDepth = 16;
inline constexpr int kMaxTreeDepth = 64;
// "No sub-asset" in an asset link.
inline constexpr std::uint32_t kNoString = 0xFFFFFFFFu;

// Asset kinds; 14 and above are not used by version 1 (a reader refuses them).
enum class AssetKind : std::uint16_t {
  Text = 1,
  Texture = 2,
  SpriteAtlas = 3,
  Material = 4,
  Template = 5,
  Scene = 6,
  Data = 7,
  Manifest = 8,
  AudioClip = 9,
  VideoClip = 10,
  AnimatorController = 11,
  Shader = 12,
  ShaderVariants = 13,
};
inline constexpr std::uint16_t kLastKind = 13;
const char* KindName(AssetKind kind);

// Value type codes; 16 and above are not used by version 1.
enum class ValueType : std::uint8_t {
  None = 0,
  Bool = 1,
  Int = 2,
  Long = 3,
  Float = 4,
  Double = 5,
  String = 6,
  Vector2 = 7,
  Vector3 = 8,
  Vector4 = 9,
  Color = 10,
  Rect = 11,
  Object = 12,
  Asset = 13,
  Array = 14,
  Record = 15,
};
inline constexpr std::uint8_t kLastValueType = 15;

// An object of the same tree (-1: none) and one of its components (-1: the object itself).
struct ObjectLink {
  std::int32_t object = -1;
  std::int32_t component = -1;
};

// An asset of this bundle (bundle 0) or of the k-th direct dependency (bundle k), and within it
// a sub-asset by name (a sprite of an atlas) when hasSub.
struct AssetLink {
  std::uint32_t bundle = 0;
  std::string_view asset;
  std::string_view sub;
  bool hasSub = false;
};

struct Property;

struct Value {
  ValueType type = ValueType::None;
  // bool | Int, Long | Float, Double | String | the vector kinds, colour, rectangle (unused
  // components 0) | Object | Asset | Array | Record
  std::variant<std::monostate, bool, std::int64_t, double, std::string_view, std::array<float, 4>, ObjectLink,
               AssetLink, std::vector<Value>, std::vector<Property>>
      data;
};

struct Property {
  std::string_view name;
  Value value;
};
using Block = std::vector<Property>;
// The first property of that name, or null.
const Value* FindProperty(const Block& block, std::string_view name);

struct TextureData {
  std::uint16_t format = 4;  // engine::TextureFormat
  std::uint8_t flags = 0;    // kTextureMipChain
  std::uint8_t filter = 1;   // engine::FilterMode
  std::uint8_t wrap = 0;     // engine::TextureWrapMode
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> png;
};
inline constexpr std::uint8_t kTextureMipChain = 1;

struct SpriteData {
  std::string_view name;
  std::array<float, 4> rect{};    // x, y, width, height in pixels from the bottom-left
  std::array<float, 2> pivot{};   // 0..1 across the rectangle
  std::array<float, 4> border{};  // left, bottom, right, top in pixels
  float pixelsPerUnit = 100;
};

struct AtlasData {
  std::string_view tag;
  std::vector<SpriteData> sprites;
  TextureData texture;
};

struct MaterialData {
  std::string_view shader;
  std::vector<std::string_view> keywords;
  Block properties;
};

struct ComponentData {
  std::string_view type;
  bool enabled = true;
  Block fields;
};

struct ObjectData {
  std::string_view name;
  std::int32_t parent = -1;  // an earlier object, or -1 for a root
  bool active = true;
  std::uint8_t layer = 0;
  std::string_view tag;
  std::vector<ComponentData> components;
};

struct TreeData {
  std::vector<ObjectData> objects;
};

// A scene as its bundle keeps it: checked whole when the bundle is read, but kept as its stored
// bytes (a bundle of many scenes holds no parsed trees); ReadScene parses the tree when the scene
// is loaded.
struct SceneData {
  std::string_view name;
  TreeData tree;                        // filled by ReadScene only
  std::span<const std::uint8_t> stored;  // the payload
};

struct DataAssetData {
  std::string_view type;
  Block fields;
};

struct ManifestEntry {
  std::string_view name;
  std::uint32_t crc = 0;
  std::array<std::uint8_t, 16> hash{};
  std::vector<std::uint32_t> dependencies;  // positions in the manifest's list
};

struct ManifestData {
  std::vector<ManifestEntry> bundles;
};

// Audio and video clips, animation controllers, shaders and variant collections: fields only.
struct RecordData {
  Block fields;
};

struct AssetData {
  std::string_view name;
  AssetKind kind = AssetKind::Text;
  std::variant<std::span<const std::uint8_t>, TextureData, AtlasData, MaterialData, TreeData, SceneData,
               DataAssetData, ManifestData, RecordData>
      payload;
};

struct BundleData {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // every view below points into it
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;  // as recorded in the head
  std::string_view name;  // string 0: the bundle's own name
  std::vector<std::string_view> strings;
  std::vector<std::string_view> dependencies;  // bundle names
  std::vector<AssetData> assets;               // in stored order

  bool streamedScene() const { return (flags & kFlagStreamedScene) != 0; }
};

}  // namespace engine::jet
