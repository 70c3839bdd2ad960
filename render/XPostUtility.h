#pragma once
// XPostUtility: the shared full-screen materials of the post effects (one per shader, made on
// first read through XShaderUtility; a missing shader leaves the slot empty and each read tries
// again), device support checks, the power-of-two size rule and the frustum-corner full-screen
// quad. Main thread only.

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/RenderTexture.h"

class XPostUtility {
 public:
  static std::shared_ptr<engine::Material> SaturationMat();
  static std::shared_ptr<engine::Material> ChromaticDispersionMat();
  static std::shared_ptr<engine::Material> RadialBlurMat();
  static std::shared_ptr<engine::Material> DarkMat();
  static std::shared_ptr<engine::Material> GrayMat();
  static std::shared_ptr<engine::Material> RadialDarkMat();
  static std::shared_ptr<engine::Material> ColorGradingMat();
  static std::shared_ptr<engine::Material> FilmGrainMat();
  static std::shared_ptr<engine::Material> FogMat();
  static std::shared_ptr<engine::Material> FogOfWarMat();
  // A second material on the fog-of-war shader.
  static std::shared_ptr<engine::Material> FogOfWarMiniMat();
  static std::shared_ptr<engine::Material> FXAAMat();
  static std::shared_ptr<engine::Material> BlurGaussianMat();
  static std::shared_ptr<engine::Material> MultiTapMat();
  static std::shared_ptr<engine::Material> ClearMat();
  static std::shared_ptr<engine::Material> BlitAlphaMat();

  // Destroys every shared material and empties its slot, the three slots without a getter too.
  static void ClearPostMaterials();

  // Warns "depth texture not supported | " + title (needDepth) or "floating point textures not
  // supported | " + title (needHDR) and answers false when the device lacks them.
  static bool CheckSupported(const std::string& title = "", bool needDepth = false, bool needHDR = false);
  static bool IsSupportDepthTexture(const std::string& title = "");
  static void SwitchRTWorker(std::shared_ptr<engine::RenderTexture>& rt1, std::shared_ptr<engine::RenderTexture>& rt2);
  // n = round(size * downRate): 8 for n <= 8, else the first of 16 .. 1024 that is >= n, else maxSize.
  static int32_t FixDownSize2N(int32_t size, float downRate, int32_t maxSize = 2048);
  // The camera's four far-plane corner rays in world space, as rows 0..3 (top-left, top-right,
  // bottom-right, bottom-left) of an otherwise identity matrix.
  static engine::Matrix4x4 CreateFrustumMatrix(const engine::Camera* cam);
  // One full-screen quad into the active target through the material's pass; each vertex's z
  // is the frustum matrix row of its corner. The caller makes the target active and sets the
  // source on the material first.
  static void BlitMatrixOrthoWithFrustumCorner(engine::Material* mat, int32_t pass = 0);

 private:
  enum Slot {
    kSaturation,
    kChromaticDispersion,
    kRadialBlur,
    kDark,
    kGray,
    kRadialDark,
    kColorGrading,
    kFilmGrain,
    kFog,
    kFogOfWar,
    kFogOfWarMini,
    kFXAA,
    kBlurGaussian,
    kMultiTap,
    kClear,
    kBlitAlpha,
    kStencilColor,
    kStencilOutline,
    kClearAlpha,
    kSlotCount
  };
  static std::shared_ptr<engine::Material> Get(Slot slot);
};
