#pragma once
// XUICardXChapterGroundExt: shows the part of a chapter-card ground texture that belongs to a
// level. The chapter material comes from the UI root's table; the textures and the level's band
// go into a property block of the renderer's own.

#include <memory>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/ShaderProperties.h"
#include "engine/Texture.h"

class XUICardXChapterGroundExt : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::MeshRenderer> render;

  const std::shared_ptr<engine::Texture>& mainTex() const { return _mainTex; }
  void set_mainTex(std::shared_ptr<engine::Texture> t);
  const std::shared_ptr<engine::Texture>& maskTex() const { return _maskTex; }
  void set_maskTex(std::shared_ptr<engine::Texture> t);
  float lv() const { return _lv; }
  void set_lv(float lv);

  const engine::MaterialPropertyBlock* propertyBlock() const { return _bakerMatBlock.get(); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Apply();
  // Takes over the values already on the renderer.
  void TakeRendererBlock();

  std::shared_ptr<engine::Texture> _mainTex, _maskTex;
  float _lv = 1;
  std::unique_ptr<engine::MaterialPropertyBlock> _bakerMatBlock;
};
