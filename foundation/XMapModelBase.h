#pragma once
// The map model component (XSLGModelMeta, in the map layer) as the layers below the map reach
// it: XUtility's parking switches it on and off with the baked-animation bit of its behaviour
// mask, and the scene's shadow light compares its last applied planar-shadow values and writes
// new ones into its property block. The model applies the block to its renderers itself.

#include <memory>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/ShaderProperties.h"
#include "engine/Vector.h"

class XMapModelBase : public engine::MonoBehaviour {
 public:
  // The plane shadow's values as last applied.
  engine::Color shadowColor{0, 0, 0, 1};
  engine::Vector4 shadowLightDir{0, 0, 0, 0};
  engine::Vector4 shadowFadeOut{1, 0, 0, 0};  // w: 1 while the plane shadow shows, 0 when off

  // The model's shared shader overrides, made empty on first use.
  engine::MaterialPropertyBlock& bakerMatBlock() { return mBakerMatBlock ? *mBakerMatBlock : MakeBakerMatBlock(); }
  bool hasBakerMatBlock() const { return mBakerMatBlock != nullptr; }

 protected:
  // Copies the shadow values and the block (for a component's Clone).
  void CopyModelBase(XMapModelBase& to) const;
  // Clears and drops the block.
  void DropBakerMatBlock();

 private:
  engine::MaterialPropertyBlock& MakeBakerMatBlock();

  std::unique_ptr<engine::MaterialPropertyBlock> mBakerMatBlock;
};
