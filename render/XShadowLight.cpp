/*
 * Pushes the light's shadow values into a map model's property block. The model keeps a copy of
 * the values last written, and comparing against that copy lets a call with nothing new return
 * before the block is touched.
 */
#include "render/XShadowLight.h"

#include "foundation/XMapModelBase.h"

bool XShadowLight::Vector4Compare(const engine::Vector4& v, const engine::Vector4& target) {
  // Exact equality works here because the model's values are copied from the light, not
  // recomputed.
  return v.x == target.x && v.y == target.y && v.z == target.z && v.w == target.w;
}

bool XShadowLight::ColorCompare(const engine::Color& color, const engine::Color& toColor) { return color == toColor; }

bool XShadowLight::ApplySlgModelMeta(XMapModelBase* modelMeta) {
  if (!engine::IsAlive(modelMeta)) return false;
  // The switch state first: compared before it is written, a switched light would leave a model
  // whose other values match as it was until some other value changed.
  const bool on = enabled();
  // This overwrites whatever w was loaded: a fade of (1, 0, 0, 0) becomes (1, 0, 0, 1) while
  // enabled.
  shadowFadeOut.w = on ? 1.0f : 0.0f;
  if (Vector4Compare(modelMeta->shadowLightDir, shadowLightDir) &&
      Vector4Compare(modelMeta->shadowFadeOut, shadowFadeOut) && ColorCompare(modelMeta->shadowColor, shadowColor))
    return false;
  engine::MaterialPropertyBlock& block = modelMeta->bakerMatBlock();
  if (on) {
    block.SetColor("_ShadowColor", shadowColor);
    block.SetVector("_ShadowLightDir", shadowLightDir);
    block.SetVector("_ShadowFadeOut", shadowFadeOut);
    modelMeta->shadowColor = shadowColor;
    modelMeta->shadowLightDir = shadowLightDir;
  } else {
    // Colour and direction are left alone in both the block and the model, so the model's copies
    // still describe what the block holds.
    block.SetVector("_ShadowFadeOut", shadowFadeOut);
  }
  modelMeta->shadowFadeOut = shadowFadeOut;
  return true;
}

// Fields are copied one by one, so a new setting must be added here or clones will get its
// default.
std::shared_ptr<engine::Component> XShadowLight::Clone() const {
  auto c = std::make_shared<XShadowLight>();
  c->shadowColor = shadowColor;
  c->shadowLightDir = shadowLightDir;
  c->shadowFadeOut = shadowFadeOut;
  c->shadowLenDelta = shadowLenDelta;
  c->shadowLenMax = shadowLenMax;
  c->set_enabled(enabled());
  return c;
}
