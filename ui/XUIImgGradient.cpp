/*
 * Start finds the image on the same object, gives it the material and copies the gradient fields
 * into the block. This happens once, so later changes to the fields do not reach the block.
 * Without an image, neither material nor block is set up.
 */
#include "ui/XUIImgGradient.h"

#include "engine/GameObject.h"
#include "ui/XUIMeta.h"

void XUIImgGradient::Start() {
  uiImage = gameObject()->GetComponent<engine::Image>();
  if (!uiImage) return;
  if (!_gradientMat) _gradientMat = XUIMeta::DoFindMaterial("UI_gradient");
  uiImage->set_material(_gradientMat);
  if (!_matBlock) _matBlock = std::make_unique<engine::MaterialPropertyBlock>();
  _matBlock->SetColor("_GradientColor", gradientColor);
  _matBlock->SetFloat("_GradientRange", gradientRange);
  _matBlock->SetFloat("_GradientFactor", gradientFactor);
  _matBlock->SetVector("_GradientOffset", gradientOffset);
}

void XUIImgGradient::OnDestroy() {
  if (_matBlock) _matBlock->Clear();
}
