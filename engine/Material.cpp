#include "engine/Material.h"

#include <algorithm>

namespace engine {

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) mKeywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  std::erase_if(mKeywords, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(mKeywords.begin(), mKeywords.end(), keyword) != mKeywords.end();
}

bool Material::HasProperty(std::string_view name) const {
  return mFloats.find(name) != mFloats.end() || mColors.find(name) != mColors.end() ||
         mVectors.find(name) != mVectors.end() || mTextures.find(name) != mTextures.end();
}

void Material::SetFloat(std::string_view name, float value) {
  if (auto it = mFloats.find(name); it != mFloats.end())
    it->second = value;
  else
    mFloats.emplace(std::string(name), value);
}

float Material::GetFloat(std::string_view name) const {
  auto it = mFloats.find(name);
  return it != mFloats.end() ? it->second : 0.0f;
}

void Material::SetColor(std::string_view name, Color value) {
  if (auto it = mColors.find(name); it != mColors.end())
    it->second = value;
  else
    mColors.emplace(std::string(name), value);
}

Color Material::GetColor(std::string_view name) const {
  auto it = mColors.find(name);
  return it != mColors.end() ? it->second : Color::clear();
}

void Material::SetVector(std::string_view name, Vector4 value) {
  if (auto it = mVectors.find(name); it != mVectors.end())
    it->second = value;
  else
    mVectors.emplace(std::string(name), value);
}

Vector4 Material::GetVector(std::string_view name) const {
  auto it = mVectors.find(name);
  return it != mVectors.end() ? it->second : Vector4();
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  if (auto it = mTextures.find(name); it != mTextures.end())
    it->second = std::move(texture);
  else
    mTextures.emplace(std::string(name), std::move(texture));
}

Texture* Material::GetTexture(std::string_view name) const {
  auto it = mTextures.find(name);
  if (it == mTextures.end() || !it->second || it->second->IsDestroyed()) return nullptr;
  return it->second.get();
}

}  // namespace engine
