/*
 * Holds a material's shader, keywords and property values, and caches two derived things: a
 * snapshot of the values and the kernel for the shader name. The name is stored apart from the
 * shader pointer, and Kernel looks up by the name.
 */
#include "engine/Material.h"

#include <algorithm>

#include "engine/GL.h"

namespace engine {

Material::Material(std::string shaderName) : mShader(Shader::FindShared(shaderName)), mShaderName(std::move(shaderName)) {}

Material::Material(std::shared_ptr<Shader> shader) : mShader(std::move(shader)) {
  if (mShader) mShaderName = mShader->name();
}

void Material::set_shader(std::shared_ptr<Shader> shader) {
  mShader = std::move(shader);
  // A null shader leaves the old name in place, and Kernel goes on using it.
  if (mShader) mShaderName = mShader->name();
}

std::shared_ptr<Material> Material::CreateCopy(const Material& source) {
  auto m = std::make_shared<Material>(source.mShader);
  // The constructor takes a name just from a non-null shader, so the source's name is copied as
  // well. The cached snapshot and kernel are not carried over.
  m->mShaderName = source.mShaderName;
  m->set_name(source.name());
  m->mKeywords = source.mKeywords;
  m->mRenderQueue = source.mRenderQueue;
  m->mValues = source.mValues;
  m->mInstancing = source.mInstancing;
  return m;
}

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
  // A value set on the material counts even if the shader does not declare it.
  if (mValues.Has(name)) return true;
  const Shader* s = shader();
  return s && s->HasDeclaredProperty(name);
}

bool Material::SetPass(int pass) {
  if (pass < 0 || pass >= passCount()) {
    GL::SetPassMaterial(nullptr, 0);  // nothing is drawn until a pass is set
    return false;
  }
  GL::SetPassMaterial(this, pass);
  return true;
}

std::shared_ptr<const PropertySnapshot> Material::Snapshot() const {
  if (!mSnapshot) mSnapshot = std::make_shared<const PropertySnapshot>(mValues.Snapshot());
  return mSnapshot;
}

}  // namespace engine

namespace engine {

std::shared_ptr<const ShaderKernel> Material::Kernel() const {
  const long long generation = ShaderKernels::generation();
  // A null result is cached too, so a missing kernel is looked up again only after the name or the
  // generation changes.
  if (mKernelGeneration != generation || mKernelShader != mShaderName) {
    mKernel = ShaderKernels::Find(mShaderName);
    mKernelShader = mShaderName;
    mKernelGeneration = generation;
  }
  return mKernel;
}

}  // namespace engine
