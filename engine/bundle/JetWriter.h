#pragma once
// Writing a .jet asset bundle (layout in JetReader.cpp). The writer encodes what it is given and
// checks only what the layout itself needs (names unique, a sortable entry list); the packer
// checks the content, and tests use the writer to craft bundles the reader must refuse.
// Output is deterministic: the same calls give the same bytes.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/bundle/JetData.h"

namespace engine::jet {

struct WriteField;

// An owned value to write.
struct WriteValue {
  ValueType type = ValueType::None;
  bool b = false;
  std::int64_t i = 0;
  double d = 0;
  std::string s;  // String; the asset name of an Asset
  std::array<float, 4> v{};
  ObjectLink object;
  std::uint32_t bundle = 0;        // Asset: 0 this bundle, k the k-th dependency
  std::optional<std::string> sub;  // Asset: sub-asset name
  std::vector<WriteValue> items;   // Array
  std::vector<WriteField> fields;  // Record

  static WriteValue None();
  static WriteValue Bool(bool b);
  static WriteValue Int(std::int32_t i);
  static WriteValue Long(std::int64_t i);
  static WriteValue Float(float f);
  static WriteValue Double(double d);
  static WriteValue String(std::string s);
  static WriteValue Floats(ValueType type, std::array<float, 4> v);
  static WriteValue Object(std::int32_t object, std::int32_t component = -1);
  static WriteValue Asset(std::uint32_t bundle, std::string asset,
                          std::optional<std::string> sub = std::nullopt);
  static WriteValue Array(std::vector<WriteValue> items);
  static WriteValue Record(std::vector<WriteField> fields);
};

struct WriteField {
  std::string name;
  WriteValue value;
};
using WriteBlock = std::vector<WriteField>;

struct WriteTexture {
  std::uint16_t format = 4;
  std::uint8_t flags = 0;
  std::uint8_t filter = 1;
  std::uint8_t wrap = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> png;
};

struct WriteSprite {
  std::string name;
  std::array<float, 4> rect{};
  std::array<float, 2> pivot{0.5f, 0.5f};
  std::array<float, 4> border{};
  float pixelsPerUnit = 100;
};

struct WriteComponent {
  std::string type;
  bool enabled = true;
  WriteBlock fields;
};

struct WriteObject {
  std::string name;
  std::int32_t parent = -1;
  bool active = true;
  std::uint8_t layer = 0;
  std::string tag = "Untagged";
  std::vector<WriteComponent> components;
};

struct WriteManifestEntry {
  std::string name;
  std::uint32_t crc = 0;
  std::array<std::uint8_t, 16> hash{};
  std::vector<std::uint32_t> dependencies;
};

class Writer {
 public:
  explicit Writer(std::string bundleName);

  void SetStreamedScene(bool streamed) { mFlags = streamed ? kFlagStreamedScene : 0; }
  // Raw flags, for crafted bundles.
  void SetFlags(std::uint16_t flags) { mFlags = flags; }
  // Appends a direct dependency; the result is its link number (1 for the first).
  std::uint32_t AddDependency(std::string bundleName);

  void AddText(std::string name, std::vector<std::uint8_t> bytes);
  void AddTexture(std::string name, const WriteTexture& texture);
  void AddAtlas(std::string name, std::string tag, const std::vector<WriteSprite>& sprites,
                const WriteTexture& texture);
  void AddMaterial(std::string name, std::string shader, const std::vector<std::string>& keywords,
                   const WriteBlock& properties);
  void AddTemplate(std::string name, const std::vector<WriteObject>& objects);
  void AddScene(std::string name, std::string sceneName, const std::vector<WriteObject>& objects);
  void AddData(std::string name, std::string type, const WriteBlock& fields);
  void AddManifest(std::string name, const std::vector<WriteManifestEntry>& bundles);
  // Audio and video clips, animation controllers, shaders and variant collections.
  void AddRecord(std::string name, AssetKind kind, const WriteBlock& fields);
  // Any kind with any payload bytes, for crafted bundles.
  void AddRaw(std::string name, std::uint16_t kind, std::vector<std::uint8_t> payload);

  std::size_t assetCount() const { return mAssets.size(); }
  // The bundle's bytes: entries sorted by folded name. Throws std::invalid_argument when a name
  // is there twice.
  std::vector<std::uint8_t> Finish() const;

 private:
  struct Pending {
    std::string name;
    std::uint16_t kind;
    std::vector<std::uint8_t> payload;
  };
  std::uint32_t Intern(const std::string& s);
  void PutString(std::vector<std::uint8_t>& out, const std::string& s);
  void PutValue(std::vector<std::uint8_t>& out, const WriteValue& v);
  void PutBlock(std::vector<std::uint8_t>& out, const WriteBlock& b);
  void PutTexture(std::vector<std::uint8_t>& out, const WriteTexture& t);
  void PutTree(std::vector<std::uint8_t>& out, const std::vector<WriteObject>& objects);

  std::uint16_t mFlags = 0;
  std::vector<std::string> mStrings;  // string 0 is the bundle name
  std::map<std::string, std::uint32_t, std::less<>> mIndex;
  std::vector<std::uint32_t> mDependencies;
  std::vector<Pending> mAssets;
};

}  // namespace engine::jet
