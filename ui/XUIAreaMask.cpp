/*
 * Checks image, material and shader when the component is enabled, and puts the mask material on
 * the image if its current one uses another shader. Mask texture and gray masks are written to the
 * mask material separately, through the texture setter and UpdateRenderMaterial.
 */
#include "ui/XUIAreaMask.h"

#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "foundation/XLog.h"

void XUIAreaMask::Fail(const std::string& text) {
  XLog::LogError(text);
  set_enabled(false);
}

void XUIAreaMask::OnEnable() {
  // An image assigned beforehand is kept; the lookup only fills an empty reference.
  if (!uiImage) uiImage = gameObject()->GetComponent<engine::Image>();
  const std::string& name = gameObject()->name();
  engine::Image* image = uiImage.Get();
  if (!image) return Fail("XUIAreaMask need Image | " + name);
  if (!areaMaskMat) return Fail("XUIAreaMask need material | " + name);
  const engine::Shader* shader = areaMaskMat->shader();
  // A material without a shader passes this test and fails at the end instead, where the message
  // needs no shader name.
  if (shader && shader->name() != kShader) return Fail("XUIAreaMask material wrong shader | " + shader->name());
  const engine::Material* current = image->material().get();
  const engine::Shader* currentShader = current ? current->shader() : nullptr;
  if (shader && currentShader) {
    // An image whose material already uses the mask shader keeps it, even if it is not
    // areaMaskMat.
    if (currentShader->name() != kShader) image->set_material(areaMaskMat);
    return;
  }
  Fail("XUIAreaMask material need shader | " + name);
}

const std::shared_ptr<engine::Texture2D>& XUIAreaMask::areaGroupMask() {
  if (!_areaGroupMask) _areaGroupMask = engine::Texture2D::blackTexture();
  return _areaGroupMask;
}

void XUIAreaMask::set_areaGroupMask(std::shared_ptr<engine::Texture2D> tex) {
  _areaGroupMask = tex ? std::move(tex) : engine::Texture2D::blackTexture();
  // The texture is stored even without a material, but then it is not sent anywhere.
  if (!areaMaskMat) return;
  areaMaskMat->SetTexture("_AreaMask", _areaGroupMask);
  UpdateRenderMaterial();
}

void XUIAreaMask::UpdateRenderMaterial() {
  // With no gray masks the material keeps the array it had.
  if (areaMaskMat && areaMaskMeta && !areaMaskMeta->grayMasks.empty())
    areaMaskMat->SetVectorArray("_GrayMasks", areaMaskMeta->grayMasks);
}
