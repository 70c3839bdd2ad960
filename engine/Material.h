#pragma once
// A material: the shader it draws with, the shader keywords switched on, and its shader values
// (ShaderProperties). Renderers share materials; a change shows on every renderer that uses the
// material. A material made from a shader name takes the engine's shader of that name when there
// is one (a bundle's material names a shader the engine may not have: it keeps the name).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Shader.h"
#include "engine/ShaderKernels.h"
#include "engine/ShaderProperties.h"
#include "engine/Texture.h"
#include "engine/Vector.h"

namespace engine {

class Material : public Object {
 public:
  explicit Material(std::string shaderName);
  explicit Material(std::shared_ptr<Shader> shader);
  static std::shared_ptr<Material> Create(std::string shaderName) {
    return std::make_shared<Material>(std::move(shaderName));
  }
  static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader) {
    return std::make_shared<Material>(std::move(shader));
  }
  // A new material with the source's shader, keywords and values (and its name).
  static std::shared_ptr<Material> CreateCopy(const Material& source);

  // The shader object (null when the material only names one, or it was destroyed).
  Shader* shader() const { return mShader && !mShader->IsDestroyed() ? mShader.get() : nullptr; }
  const std::shared_ptr<Shader>& sharedShader() const { return mShader; }
  void set_shader(std::shared_ptr<Shader> shader);
  const std::string& shaderName() const { return mShaderName; }
  void set_shaderName(std::string name) { mShaderName = std::move(name); }
  // The shader's pass count; 1 without a shader object.
  int passCount() const { return shader() ? shader()->passCount : 1; }
  // Where the material draws in the render order; -1 takes the shader's queue.
  int renderQueue() const { return mRenderQueue; }
  void set_renderQueue(int queue) { mRenderQueue = queue; }

  // Keywords in the order they were first switched on; switching one on twice keeps one entry.
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return mKeywords; }

  // A value of any kind under that name, or a property the shader declares.
  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float value) { Changed().SetFloat(name, value); }
  void SetInt(std::string_view name, int value) { Changed().SetInt(name, value); }
  void SetColor(std::string_view name, Color value) { Changed().SetColor(name, value); }
  void SetVector(std::string_view name, Vector4 value) { Changed().SetVector(name, value); }
  void SetMatrix(std::string_view name, const Matrix4x4& value) { Changed().SetMatrix(name, value); }
  void SetVectorArray(std::string_view name, std::vector<Vector4> values) {
    Changed().SetVectorArray(name, std::move(values));
  }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    Changed().SetTexture(name, std::move(texture));
  }
  void SetTexture(int propertyId, std::shared_ptr<Texture> texture) { Changed().Set(propertyId, std::move(texture)); }
  // By property id (Shader::PropertyToID), for callers that cache their ids.
  void SetFloat(int propertyId, float value) { Changed().Set(propertyId, value); }
  void SetColor(int propertyId, Color value) { Changed().Set(propertyId, value); }
  void SetVector(int propertyId, Vector4 value) { Changed().Set(propertyId, value); }
  void SetMatrix(int propertyId, const Matrix4x4& value) { Changed().Set(propertyId, value); }
  void SetTextureScale(std::string_view name, Vector2 scale) { Changed().SetTextureScale(name, scale); }
  void SetTextureOffset(std::string_view name, Vector2 offset) { Changed().SetTextureOffset(name, offset); }
  // Neutral values when missing: see ShaderProperties.
  float GetFloat(std::string_view name) const { return mValues.GetFloat(name); }
  int GetInt(std::string_view name) const { return mValues.GetInt(name); }
  Color GetColor(std::string_view name) const { return mValues.GetColor(name); }
  Vector4 GetVector(std::string_view name) const { return mValues.GetVector(name); }
  Matrix4x4 GetMatrix(std::string_view name) const { return mValues.GetMatrix(name); }
  std::vector<Vector4> GetVectorArray(std::string_view name) const { return mValues.GetVectorArray(name); }
  // Null for a missing property or a destroyed texture.
  Texture* GetTexture(std::string_view name) const { return mValues.GetTexture(name); }
  Vector2 GetTextureScale(std::string_view name) const { return mValues.GetTextureScale(name); }
  Vector2 GetTextureOffset(std::string_view name) const { return mValues.GetTextureOffset(name); }
  const ShaderProperties& properties() const { return mValues; }

  // The "_MainTex" property.
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void set_mainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }
  // The "_MainTex" texture offset: a shared material's offset moves every renderer drawing with it.
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void set_mainTextureOffset(Vector2 offset) { SetTextureOffset("_MainTex", offset); }

  bool enableInstancing() const { return mInstancing; }
  void set_enableInstancing(bool on) { mInstancing = on; }

  // Makes the pass current for immediate-mode drawing (GL); false for a pass outside the
  // shader's passes.
  bool SetPass(int pass);

  // The values as they are now, shared until the next change.
  std::shared_ptr<const PropertySnapshot> Snapshot() const;
  // The CPU kernel registered for the shader's name, or null (looked up again only after the
  // registrations or the name changed).
  std::shared_ptr<const ShaderKernel> Kernel() const;

 private:
  ShaderProperties& Changed() {
    mSnapshot.reset();
    return mValues;
  }

  std::shared_ptr<Shader> mShader;
  std::string mShaderName;
  std::vector<std::string> mKeywords;
  int mRenderQueue = -1;
  ShaderProperties mValues;
  bool mInstancing = false;
  mutable std::shared_ptr<const PropertySnapshot> mSnapshot;
  mutable std::shared_ptr<const ShaderKernel> mKernel;
  mutable std::string mKernelShader;
  mutable long long mKernelGeneration = -1;
};

}  // namespace engine
