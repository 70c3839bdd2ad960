#pragma once
// Renderers as far as the client switches them: enabled, light and reflection probe use,
// shadow casting and receiving, the shared materials it draws with; the trail renderer keeps its
// trail points.

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Vector.h"

namespace engine {

enum class LightProbeUsage { Off = 0, BlendProbes = 1, UseProxyVolume = 2, CustomProvided = 4 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };
enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
 public:
  bool enabled() const { return mEnabled; }
  void set_enabled(bool e) { mEnabled = e; }
  LightProbeUsage lightProbeUsage() const { return mLightProbeUsage; }
  void set_lightProbeUsage(LightProbeUsage u) { mLightProbeUsage = u; }
  ReflectionProbeUsage reflectionProbeUsage() const { return mReflectionProbeUsage; }
  void set_reflectionProbeUsage(ReflectionProbeUsage u) { mReflectionProbeUsage = u; }
  ShadowCastingMode shadowCastingMode() const { return mShadowCastingMode; }
  void set_shadowCastingMode(ShadowCastingMode m) { mShadowCastingMode = m; }
  bool receiveShadows() const { return mReceiveShadows; }
  void set_receiveShadows(bool r) { mReceiveShadows = r; }

  // One material per sub-mesh, in order; slots may be empty. The materials are shared with
  // whoever else holds them.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return mSharedMaterials; }
  void set_sharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mSharedMaterials = std::move(materials);
  }
  // The first slot's material (null when empty or destroyed); setting it fills the first slot.
  Material* sharedMaterial() const;
  void set_sharedMaterial(std::shared_ptr<Material> material);

 protected:
  Renderer() = default;
  void CopyRendererState(Renderer& to) const;

 private:
  bool mEnabled = true;
  LightProbeUsage mLightProbeUsage = LightProbeUsage::BlendProbes;
  ReflectionProbeUsage mReflectionProbeUsage = ReflectionProbeUsage::BlendProbes;
  ShadowCastingMode mShadowCastingMode = ShadowCastingMode::On;
  bool mReceiveShadows = true;
  std::vector<std::shared_ptr<Material>> mSharedMaterials;
};

class MeshRenderer : public Renderer {
 protected:
  std::shared_ptr<Component> Clone() const override;
};

class TrailRenderer : public Renderer {
 public:
  int positionCount() const { return static_cast<int>(mPositions.size()); }
  void AddPosition(Vector3 p) { mPositions.push_back(p); }
  const std::vector<Vector3>& positions() const { return mPositions; }
  // Drops every trail point.
  void Clear() { mPositions.clear(); }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::vector<Vector3> mPositions;
};

}  // namespace engine
