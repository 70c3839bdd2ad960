/*
 * Gives one sprite its own mask texture through a property block, so the material it shares with
 * others is not changed. Enabling checks renderer, material, shader and shader name in turn, and
 * only when all pass does it create the block. The setter depends on that: with a block it writes
 * the texture and pushes the block, without one it only stores.
 */
#include "map/XSpriteAreaMask.h"

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "foundation/XLog.h"

// OnEnable returns through this call, so the first failed check ends it before a block is made.
void XSpriteAreaMask::Fail(const std::string& text) {
  XLog::LogError(text);
  set_enabled(false);
}

void XSpriteAreaMask::OnEnable() {
  if (!spriteRender) spriteRender = gameObject()->GetComponent<engine::SpriteRenderer>();
  const std::string& name = gameObject()->name();
  engine::SpriteRenderer* sprite = spriteRender.Get();
  if (!sprite) return Fail("XSpriteAreaMask need SpriteRenderer | " + name);
  const engine::Material* material = sprite->sharedMaterial();
  if (!material) return Fail("XSpriteAreaMask need material | " + name);
  const engine::Shader* shader = material->shader();
  if (!shader) return Fail("XSpriteAreaMask material need shader | " + name);
  if (shader->name() != kShader) return Fail("XSpriteAreaMask material wrong shader | " + shader->name());
  // Disabling keeps the block, so a later enable reuses it; OnDestroy drops it.
  if (!mBlock) mBlock.emplace();
  // Values others put on the renderer stay in the block this component will apply.
  if (sprite->HasPropertyBlock()) sprite->GetPropertyBlock(*mBlock);
}

void XSpriteAreaMask::OnDestroy() {
  if (mBlock) mBlock->Clear();
  mBlock.reset();
}

std::shared_ptr<engine::Component> XSpriteAreaMask::Clone() const {
  auto copy = std::make_shared<XSpriteAreaMask>();
  copy->spriteRender = spriteRender;
  copy->areaMaskMeta = areaMaskMeta ? std::make_shared<XAreaMaskMeta>(*areaMaskMeta) : nullptr;
  copy->_areaGroupMask = _areaGroupMask;
  return copy;
}

const std::shared_ptr<engine::Texture2D>& XSpriteAreaMask::areaGroupMask() {
  if (!_areaGroupMask) _areaGroupMask = engine::Texture2D::blackTexture();
  return _areaGroupMask;
}

void XSpriteAreaMask::set_areaGroupMask(std::shared_ptr<engine::Texture2D> tex) {
  _areaGroupMask = tex ? std::move(tex) : engine::Texture2D::blackTexture();
  if (!mBlock) return;
  // The texture must be in the block before the push, which hands over what the block then holds.
  mBlock->SetTexture(kAreaMask, _areaGroupMask);
  UpdateRenderMaterial();
}

void XSpriteAreaMask::UpdateRenderMaterial() {
  if (engine::SpriteRenderer* sprite = spriteRender.Get(); sprite && mBlock) sprite->SetPropertyBlock(*mBlock);
}
