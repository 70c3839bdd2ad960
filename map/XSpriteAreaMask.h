#pragma once
// XSpriteAreaMask: gives a scene sprite drawn with the area-mask shader ("QV/Sprites/Area_Mask")
// its mask texture ("_AreaMask") through a property block of its own. Enabling checks the set-up
// (an error is logged and the component switched off) and takes over the values others had put
// on the renderer's block. The gray masks in areaMaskMeta are the scripts' to share.

#include <memory>
#include <optional>
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ShaderProperties.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture2D.h"
#include "ui/XAreaMaskMeta.h"

class XSpriteAreaMask : public engine::MonoBehaviour {
 public:
  static inline const char* kShader = "QV/Sprites/Area_Mask";
  static inline const char* kAreaMask = "_AreaMask";

  engine::Ref<engine::SpriteRenderer> spriteRender;
  std::shared_ptr<XAreaMaskMeta> areaMaskMeta = std::make_shared<XAreaMaskMeta>();

  // The stored texture, or the engine's black texture (then stored).
  const std::shared_ptr<engine::Texture2D>& areaGroupMask();
  // None stores the black texture. Once enabling made the block, the texture goes into it and
  // the block onto the sprite; before that it is only stored.
  void set_areaGroupMask(std::shared_ptr<engine::Texture2D> tex);
  // Puts the block onto the sprite renderer (when both exist).
  void UpdateRenderMaterial();

  // The component's block; none until an enable found a valid material.
  const engine::MaterialPropertyBlock* areaMaskBlock() const { return mBlock ? &*mBlock : nullptr; }

 protected:
  void OnEnable() override;
  void OnDestroy() override;
  // A copy has its own gray masks (equal values) and no block until it is enabled.
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override { spriteRender = map.Remap(spriteRender); }

 private:
  void Fail(const std::string& text);

  std::shared_ptr<engine::Texture2D> _areaGroupMask;
  std::optional<engine::MaterialPropertyBlock> mBlock;
};
