/*
 * Drives a mesh renderer through a property block, so the shared material's own values stay
 * unchanged. The setters store their value and run Apply, which writes to the renderer once both
 * textures are present, so they may come in any order.
 */
#include "ui/XUICardXChapterGroundExt.h"

#include "engine/GameObject.h"
#include "ui/XUIMeta.h"

void XUICardXChapterGroundExt::Start() {
  render = gameObject()->GetComponent<engine::MeshRenderer>();
  if (engine::MeshRenderer* r = render.Get()) {
    r->set_sharedMaterial(XUIMeta::DoFindMaterial("cardxchapter"));
    TakeRendererBlock();
  }
}

void XUICardXChapterGroundExt::set_mainTex(std::shared_ptr<engine::Texture> t) {
  _mainTex = std::move(t);
  Apply();
}

void XUICardXChapterGroundExt::set_maskTex(std::shared_ptr<engine::Texture> t) {
  _maskTex = std::move(t);
  Apply();
}

void XUICardXChapterGroundExt::set_lv(float lv) {
  _lv = lv;
  Apply();
}

void XUICardXChapterGroundExt::TakeRendererBlock() {
  if (!_bakerMatBlock) _bakerMatBlock = std::make_unique<engine::MaterialPropertyBlock>();
  engine::MeshRenderer* r = render.Get();
  // Reading replaces the block's contents, so it has to come before new values are set; values
  // others put on the renderer survive that way.
  if (r && r->HasPropertyBlock()) r->GetPropertyBlock(*_bakerMatBlock);
}

void XUICardXChapterGroundExt::Apply() {
  // A setter may run before Start, so the renderer is looked up here too.
  if (!render && gameObject()) render = gameObject()->GetComponent<engine::MeshRenderer>();
  TakeRendererBlock();
  if (!_mainTex || !_maskTex) return;
  // Each level owns a band of 12 grey values of the mask.
  _bakerMatBlock->SetTexture("_MainTex", _mainTex);
  _bakerMatBlock->SetTexture("_MaskTex", _maskTex);
  // Level 2 gets 24 / 255 - 0.0001 = 0.0940 here and 12 / 255 - 0.0001 = 0.0470 below, which is
  // level 1's upper edge. The small shift puts grey 12 itself into level 2.
  _bakerMatBlock->SetFloat("_Max", _lv / 255.0f * 12.0f - 0.0001f);
  _bakerMatBlock->SetFloat("_Min", (_lv - 1.0f) / 255.0f * 12.0f - 0.0001f);
  if (engine::MeshRenderer* r = render.Get()) r->SetPropertyBlock(*_bakerMatBlock);
}

void XUICardXChapterGroundExt::OnDestroy() {
  if (_bakerMatBlock) _bakerMatBlock->Clear();
  _bakerMatBlock.reset();
}
