#include "engine/Renderer.h"

namespace engine {

void Renderer::CopyRendererState(Renderer& to) const {
  to.mEnabled = mEnabled;
  to.mLightProbeUsage = mLightProbeUsage;
  to.mReflectionProbeUsage = mReflectionProbeUsage;
  to.mShadowCastingMode = mShadowCastingMode;
  to.mReceiveShadows = mReceiveShadows;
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
