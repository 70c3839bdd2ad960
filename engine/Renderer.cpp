#include "engine/Renderer.h"

namespace engine {

void Renderer::CopyRendererState(Renderer& to) const {
  to.mEnabled = mEnabled;
  to.mLightProbeUsage = mLightProbeUsage;
  to.mReflectionProbeUsage = mReflectionProbeUsage;
  to.mShadowCastingMode = mShadowCastingMode;
  to.mReceiveShadows = mReceiveShadows;
  to.mSharedMaterials = mSharedMaterials;
}

Material* Renderer::sharedMaterial() const {
  if (mSharedMaterials.empty()) return nullptr;
  const auto& m = mSharedMaterials.front();
  return m && !m->IsDestroyed() ? m.get() : nullptr;
}

void Renderer::set_sharedMaterial(std::shared_ptr<Material> material) {
  if (mSharedMaterials.empty())
    mSharedMaterials.push_back(std::move(material));
  else
    mSharedMaterials.front() = std::move(material);
}

std::shared_ptr<Component> MeshRenderer::Clone() const {
  auto c = std::make_shared<MeshRenderer>();
  CopyRendererState(*c);
  return c;
}

std::shared_ptr<Component> TrailRenderer::Clone() const {
  auto c = std::make_shared<TrailRenderer>();
  CopyRendererState(*c);
  c->mPositions = mPositions;
  return c;
}

}  // namespace engine
