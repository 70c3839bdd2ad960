/*
 * Each setter stores its value and calls Apply, which pushes fill, direction and colour together
 * to the renderer. Apply makes the property block on first use, so a setter may run before Start;
 * without a renderer the values just wait in the block.
 */
#include "ui/XUIHpFillExt.h"

#include "net/XWxMini.h"

void XUIHpFillExt::set_imgColor(engine::Color c) {
  _imgColor = c;
  Apply();
}

void XUIHpFillExt::set_fill(float f) {
  _fill = f;
  Apply();
}

void XUIHpFillExt::set_horizontal(bool h) {
  _horizontal = h;
  Apply();
}

void XUIHpFillExt::Start() {
  XWxMini::UpdateWebPlatformMatKeyword(render.Get(), XWxMini::platformOsId());
  Apply();
}

void XUIHpFillExt::Apply() {
  if (!_bakerMatBlock) _bakerMatBlock = std::make_unique<engine::MaterialPropertyBlock>();
  _bakerMatBlock->SetFloat("_Progress", _fill);
  _bakerMatBlock->SetFloat("_Horizontal", _horizontal ? 1.0f : 0.0f);
  _bakerMatBlock->SetColor("_Color", _imgColor);
  if (engine::MeshRenderer* r = render.Get()) r->SetPropertyBlock(*_bakerMatBlock);
}

void XUIHpFillExt::OnDestroy() {
  if (_bakerMatBlock) _bakerMatBlock->Clear();
  _bakerMatBlock.reset();
}
