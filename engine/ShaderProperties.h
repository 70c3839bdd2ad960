#pragma once
// Named shader values, as materials, property blocks and the global shader state keep them.
// A name becomes a property id once (Shader::PropertyToID); values are kept by id, so copying a
// set of values (a property block onto a renderer, a snapshot into the render log) copies no
// names, and the plain kinds sit in fixed-size slots, so copying those is a copy of bytes. A
// name holds one value at a time: setting it again, of any kind, replaces it.
//
// Kinds read each other where the engine lets them: an int reads as a float and back (truncated
// towards zero), a colour reads as a vector and back. Texture scale and offset live where the
// shaders read them, in the vector "<texture>_ST" (scale in x, y; offset in z, w).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/PropertySlots.h"
#include "engine/Texture.h"
#include "engine/Vector.h"

namespace engine {

// A texture as a snapshot keeps it: a weak handle (absent once the texture is destroyed) and
// the instance id it had.
struct TextureHandle {
  Ref<Texture> texture;
  int instanceId = 0;
  friend bool operator==(const TextureHandle& a, const TextureHandle& b) { return a.instanceId == b.instanceId; }
};

using ShaderValue =
    std::variant<float, int, Color, Vector4, Matrix4x4, std::vector<Vector4>, std::shared_ptr<Texture>>;
using SnapshotValue = std::variant<float, int, Color, Vector4, Matrix4x4, std::vector<Vector4>, TextureHandle>;

// The values of a pass as they were when it ran (the render log keeps these).
class PropertySnapshot {
 public:
  std::vector<std::pair<int, SnapshotValue>> values;  // by property id, ascending

  const SnapshotValue* Find(int id) const;
  const SnapshotValue* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // Neutral values (0, clear, zero, identity, empty, none) for a missing name.
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Matrix4x4 GetMatrix(std::string_view name) const;
  std::vector<Vector4> GetVectorArray(std::string_view name) const;
  // The texture when it still exists.
  Texture* GetTexture(std::string_view name) const;
  // The instance id the texture had when the snapshot was taken, or 0.
  int GetTextureId(std::string_view name) const;
  std::size_t size() const { return values.size(); }
};

class ShaderProperties {
 public:
  bool Has(int id) const { return FindSlot(id) != nullptr || FindHeavy(id) != nullptr; }
  bool Has(std::string_view name) const;
  bool empty() const { return mSlots.empty() && mHeavy.empty(); }
  std::size_t size() const { return mSlots.size() + mHeavy.size(); }
  void Clear() {
    mSlots.clear();
    mHeavy.clear();
  }

  // By property id (Shader::PropertyToID), for callers that looked the name up once.
  void Set(int id, ShaderValue value);
  void SetFloat(int id, float value);
  void SetVector(int id, Vector4 value);

  void SetFloat(std::string_view name, float value);
  void SetInt(std::string_view name, int value);
  void SetColor(std::string_view name, Color value);
  void SetVector(std::string_view name, Vector4 value);
  void SetMatrix(std::string_view name, const Matrix4x4& value);
  void SetVectorArray(std::string_view name, std::vector<Vector4> values);
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  void SetTextureScale(std::string_view textureName, Vector2 scale);
  void SetTextureOffset(std::string_view textureName, Vector2 offset);

  // Neutral values for a missing name: 0, clear (0, 0, 0, 0), zero, identity, empty.
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Matrix4x4 GetMatrix(std::string_view name) const;
  std::vector<Vector4> GetVectorArray(std::string_view name) const;
  // Null for a missing name or a destroyed texture.
  Texture* GetTexture(std::string_view name) const;
  std::shared_ptr<Texture> GetTextureShared(std::string_view name) const;
  // (1, 1) and (0, 0) until set.
  Vector2 GetTextureScale(std::string_view textureName) const;
  Vector2 GetTextureOffset(std::string_view textureName) const;

  // Every value of `other` set here, replacing values of the same names.
  void Merge(const ShaderProperties& other);
  PropertySnapshot Snapshot() const;
  // Every value by property id, ascending (a copy, for listings).
  std::vector<std::pair<int, ShaderValue>> values() const;

 private:
  const PropertySlot* FindSlot(int id) const;
  const ShaderValue* FindHeavy(int id) const;
  PropertySlot& SlotFor(int id);
  void EraseHeavy(int id);
  void SetHeavy(int id, ShaderValue value);
  Vector4 GetST(std::string_view textureName) const;

  // A name is in one of the two, never both. The plain kinds (most of what blocks carry) as
  // slots; matrices, arrays and textures as values. Both by property id, ascending.
  PropertySlots mSlots;
  std::vector<std::pair<int, ShaderValue>> mHeavy;
};

// Per-renderer overrides of material values (set on a renderer, they apply to every material
// it draws with).
class MaterialPropertyBlock : public ShaderProperties {
 public:
  bool isEmpty() const { return empty(); }
};

}  // namespace engine
