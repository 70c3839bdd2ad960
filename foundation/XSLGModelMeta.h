#pragma once
// XSLGModelMeta: the baked-animation component on a model object. While enabled it advances its
// baked animation and its loop timer once per frame and draws the frame when the frame index
// changes; when it is disabled it runs one last update with the previous-frame index reset to -1
// (so the current frame is drawn again) and then gets no per-frame calls until it is enabled
// again. It also carries the planar-shadow values the scene's shadow light last applied and the
// property block its mesh renderers share. The rest of the component (its bake data and
// materials) belongs to the map layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/ShaderProperties.h"
#include "engine/Vector.h"

class XSLGModelMeta : public engine::MonoBehaviour {
 public:
  // Frames of the baked clip and its rate; a count below 1 is taken as 1.
  int32_t frameCount = 1;
  float frameRate = 30.0f;

  // The plane shadow's values as last applied.
  engine::Color shadowColor{0, 0, 0, 1};
  engine::Vector4 shadowLightDir{0, 0, 0, 0};
  engine::Vector4 shadowFadeOut{1, 0, 0, 0};
  // The renderers of the model; every one gets bakerMatBlock.
  std::vector<engine::Ref<engine::MeshRenderer>> modelMeshRenderList;
  // The model's shared shader overrides, made empty on first use.
  engine::MaterialPropertyBlock& bakerMatBlock();
  // Sets bakerMatBlock on every live renderer of modelMeshRenderList.
  void UpdateRenderMatBlock();

  float loopTime() const { return mLoopTime; }
  int32_t frameIndex() const { return mFrameIndex; }
  int32_t preFrameIndex() const { return mPreFrameIndex; }
  // Per-frame updates run and frames drawn so far.
  int32_t updateCount() const { return mUpdateCount; }
  int32_t drawCount() const { return mDrawCount; }

 protected:
  void Update() override;
  void OnDisable() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  void UpdateAnim(float deltaTime);

  float mLoopTime = 0;
  int32_t mFrameIndex = 0;
  int32_t mPreFrameIndex = -1;
  int32_t mUpdateCount = 0;
  int32_t mDrawCount = 0;
  std::unique_ptr<engine::MaterialPropertyBlock> mBakerMatBlock;
};
