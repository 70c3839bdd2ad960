/*
 * Points the font's own material at the UI font shader on waking; the material is not copied, so
 * other holders of it get the shader too.
 */
#include "ui/XUITextByUFont.h"

#include "render/XShaderUtility.h"

void XUITextByUFont::Awake() {
  engine::Text::Awake();
  set_raycastTarget(false);
  if (!font() || !font()->material) return;
  const std::shared_ptr<engine::Material>& mat = font()->material;
  mat->set_shader(XShaderUtility::FindShader("QV/UI/Default_Font"));
  set_material(mat);
}

std::shared_ptr<engine::Component> XUITextByUFont::Clone() const {
  auto c = std::make_shared<XUITextByUFont>();
  CopyGraphicState(*c);
  c->set_maskable(maskable());
  c->set_text(text());
  c->set_font(font());
  c->set_fontSize(fontSize());
  return c;
}
