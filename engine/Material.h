#pragma once
// A material: the shader it draws with (by name), the shader keywords switched on, and named
// float, colour and texture properties. Renderers share materials; a change shows on every
// renderer that uses the material.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/Vector.h"

namespace engine {

class Material : public Object {
 public:
  explicit Material(std::string shaderName) : mShaderName(std::move(shaderName)) {}
  static std::shared_ptr<Material> Create(std::string shaderName) {
    return std::make_shared<Material>(std::move(shaderName));
  }

  const std::string& shaderName() const { return mShaderName; }
  void set_shaderName(std::string name) { mShaderName = std::move(name); }

  // Keywords in the order they were first switched on; switching one on twice keeps one entry.
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return mKeywords; }

  // A property of any kind under that name.
  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  // 0 for a missing float property.
  float GetFloat(std::string_view name) const;
  void SetColor(std::string_view name, Color value);
  // Clear (0, 0, 0, 0) for a missing colour property.
  Color GetColor(std::string_view name) const;
  void SetVector(std::string_view name, Vector4 value);
  // (0, 0, 0, 0) for a missing vector property.
  Vector4 GetVector(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  // Null for a missing property or a destroyed texture.
  Texture* GetTexture(std::string_view name) const;

  // The "_MainTex" property.
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void set_mainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

 private:
  std::string mShaderName;
  std::vector<std::string> mKeywords;
  std::map<std::string, float, std::less<>> mFloats;
  std::map<std::string, Color, std::less<>> mColors;
  std::map<std::string, Vector4, std::less<>> mVectors;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> mTextures;
};

}  // namespace engine
