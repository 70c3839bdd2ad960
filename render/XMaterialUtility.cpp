/*
 * Makes the two shared materials on demand and releases them. Each getter tests its slot with Held
 * and creates the material again when the slot is empty or its material was destroyed, so a reader
 * gets a live one or null.
 */
#include "render/XMaterialUtility.h"

#include "render/XShaderUtility.h"

namespace {

// A held material the engine destroyed meanwhile counts as none.
bool Held(const std::shared_ptr<engine::Material>& m) { return m && !m->IsDestroyed(); }

}  // namespace

std::shared_ptr<engine::Material> XMaterialUtility::TonemappingColorGradingMat() {
  if (!Held(_TonemappingColorGradingMat))
    _TonemappingColorGradingMat = XShaderUtility::CreateMaterial(std::string(TonemappingShaderName));
  return _TonemappingColorGradingMat;
}

void XMaterialUtility::set_TonemappingColorGradingMat(const std::shared_ptr<engine::Material>&) {
  _TonemappingColorGradingMat.reset();
}

std::shared_ptr<engine::Material> XMaterialUtility::SkinGrayGraphicMat() {
  if (!Held(_SkinGrayGraphicMat)) {
    _SkinGrayGraphicMat = XShaderUtility::CreateMaterial(std::string(SkinGraphicShaderName));
    // Set only on creation: a change a caller makes to the shared material stays until it is made
    // again.
    if (_SkinGrayGraphicMat) _SkinGrayGraphicMat->SetFloat("_Saturation", 0.0f);
  }
  return _SkinGrayGraphicMat;
}

void XMaterialUtility::set_SkinGrayGraphicMat(const std::shared_ptr<engine::Material>&) { _SkinGrayGraphicMat.reset(); }

void XMaterialUtility::ClearMaterialsUtil() {
  // Destroying comes before the resets because it needs the pointers they let go.
  if (_TonemappingColorGradingMat) XShaderUtility::DestroyMaterial(_TonemappingColorGradingMat.get());
  if (_SkinGrayGraphicMat) XShaderUtility::DestroyMaterial(_SkinGrayGraphicMat.get());
  _TonemappingColorGradingMat.reset();
  _SkinGrayGraphicMat.reset();
}
