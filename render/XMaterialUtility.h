#pragma once
// XMaterialUtility: two shared materials made on first read and owned here: the tone-mapping
// material and the grey material of the skeletal-animation runtime's UI graphics (the world
// map's skeletal models use it too). Assigning either, whatever the value, forgets the held
// material without destroying it, so the next read makes a new one.

#include <memory>

#include "engine/Material.h"

class XMaterialUtility {
 public:
  // The skeletal-animation runtime's UI graphic shader.
  static constexpr const char* SkinGraphicShaderName = "QV/Skeletal/SkeletonGraphic";
  static constexpr const char* TonemappingShaderName = "Hidden/TonemappingColorGrading";

  // Null when the shader is missing (the next read tries again).
  static std::shared_ptr<engine::Material> TonemappingColorGradingMat();
  static void set_TonemappingColorGradingMat(const std::shared_ptr<engine::Material>& value);
  // Made with "_Saturation" 0: a grey look.
  static std::shared_ptr<engine::Material> SkinGrayGraphicMat();
  static void set_SkinGrayGraphicMat(const std::shared_ptr<engine::Material>& value);
  // Destroys both held materials and forgets them.
  static void ClearMaterialsUtil();
  // Does nothing.
  static void InitMaterialsUtil() {}

 private:
  static inline std::shared_ptr<engine::Material> _TonemappingColorGradingMat;
  static inline std::shared_ptr<engine::Material> _SkinGrayGraphicMat;
};
