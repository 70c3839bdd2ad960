#pragma once
// Renderers as far as the client switches them: enabled, light and reflection probe use,
// shadow casting and receiving, the shared materials it draws with, its property block, its
// sorting layer and order, lightmap index and scale-offset, static-batch flag and bounds; the
// trail renderer keeps its trail points.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/ShaderProperties.h"
#include "engine/Vector.h"

namespace engine {

enum class LightProbeUsage { Off = 0, BlendProbes = 1, UseProxyVolume = 2, CustomProvided = 4 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };
enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
 public:
  bool enabled() const { return mEnabled; }
  void set_enabled(bool e) { mEnabled = e; }
  // Whether some camera sees the renderer. The cameras report it; a change tells every
  // behaviour of the object (OnBecameVisible / OnBecameInvisible).
  bool isVisible() const { return mIsVisible; }
  void SetVisibleToCameras(bool visible);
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
  // The renderer's own materials: each shared slot not yet made this renderer's own is replaced
  // by a copy named "<name> (Instance)" that only it holds; later calls hand the same copies
  // back. Empty or destroyed slots stay as they are.
  const std::vector<std::shared_ptr<Material>>& materials();
  // The first slot of materials(), or null.
  Material* material();
  // Whether materials() made this material for this renderer.
  bool IsInstanceMaterial(const Material* material) const;

  // The block's values are copied onto the renderer (applying to each of its materials). Each
  // call counts, so tests can tell how often a model re-applied its block.
  void SetPropertyBlock(const MaterialPropertyBlock& block) {
    mBlock = block;
    ++mPropertyBlockApplies;
  }
  long long propertyBlockApplyCount() const { return mPropertyBlockApplies; }
  // Copies the renderer's values into the block (empty when it has none).
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = mBlock; }
  bool HasPropertyBlock() const { return !mBlock.isEmpty(); }
  void ClearPropertyBlock() { mBlock.Clear(); }
  const MaterialPropertyBlock& propertyBlock() const { return mBlock; }

  // The sorting layer by name or id (SortingLayer); a name the project lacks means "Default".
  std::string sortingLayerName() const { return mSortingLayer; }
  void set_sortingLayerName(std::string_view name);
  int sortingLayerID() const;
  void set_sortingLayerID(int id);
  int sortingOrder() const { return mSortingOrder; }
  void set_sortingOrder(int order) { mSortingOrder = order; }

  // -1: no lightmap.
  int lightmapIndex() const { return mLightmapIndex; }
  void set_lightmapIndex(int index) { mLightmapIndex = index; }
  // Scale in x, y and offset in z, w of the lightmap coordinates.
  Vector4 lightmapScaleOffset() const { return mLightmapScaleOffset; }
  void set_lightmapScaleOffset(Vector4 v) { mLightmapScaleOffset = v; }
  // Whether static batching combined this renderer's mesh (set by the batching step).
  bool isPartOfStaticBatch() const { return mStaticBatched; }
  void set_isPartOfStaticBatch(bool batched) { mStaticBatched = batched; }
  // World-space bounds.
  Bounds bounds() const { return mBounds; }
  void set_bounds(const Bounds& b) { mBounds = b; }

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
  std::vector<int> mInstanceIds;  // of the copies materials() made; a clone makes its own
  MaterialPropertyBlock mBlock;
  long long mPropertyBlockApplies = 0;
  bool mIsVisible = false;
  std::string mSortingLayer = "Default";
  int mSortingOrder = 0;
  int mLightmapIndex = -1;
  Vector4 mLightmapScaleOffset{1, 1, 0, 0};
  bool mStaticBatched = false;
  Bounds mBounds;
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
