#pragma once
// PostExtra::TonemappingColorGrading: the tone-mapping, eye-adaptation and colour-grading image
// effect of a camera. Colour grading (white balance, hue, saturation, contrast, value, gamma)
// and an optional user lookup table are baked on the CPU into one lookup table, remade when
// something changed; the camera's image then goes through pass 0 of "Hidden/TonemappingColorGrading"
// with the table, the exposure and the keywords of what is switched on. The tone-mapping curve
// and eye adaptation are the shader's work: only their keywords and values reach the pass.
//
// The baked table is ours: a 2D texture of lutSize slices side by side (lutSize^2 x lutSize,
// RGBA32), slice s holding blue = s / (lutSize - 1), x within a slice red and y green on the
// same scale; each texel holds the graded colour of its coordinates. Neutral settings bake the
// identity table. A user table has the same layout (height^2 x height).

#include <memory>

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"

namespace PostExtra {

class TonemappingColorGrading : public engine::MonoBehaviour {
 public:
  static constexpr const char* ShaderName = "Hidden/TonemappingColorGrading";

  struct EyeAdaptationSettings {
    bool enabled = false;
    float middleGrey = 0.5f;  // the exposure the adaptation aims at
    float min = -3.0f;        // EV limits
    float max = 3.0f;
    float speed = 1.5f;  // EV per second
  };

  enum class Tonemapper { ACES = 0, Reinhard = 1, Hable = 2, Neutral = 3 };
  struct TonemappingSettings {
    bool enabled = false;
    Tonemapper tonemapper = Tonemapper::Neutral;
    float exposure = 1.0f;
  };

  struct ColorGradingSettings {
    bool enabled = false;
    float temperatureShift = 0.0f;  // -2..2: warmer (red up, blue down) above 0
    float tint = 0.0f;              // -2..2: magenta above 0, green below
    float hue = 0.0f;               // turns, -0.5..0.5
    float saturation = 1.0f;
    float contrast = 1.0f;
    float value = 1.0f;
    float gamma = 1.0f;
  };

  struct LUTSettings {
    bool enabled = false;
    std::shared_ptr<engine::Texture> texture;
    float contribution = 1.0f;  // 0..1
    static LUTSettings defaultSettings() { return {}; }
  };

  static constexpr int kLutSize = 32;

  const EyeAdaptationSettings& eyeAdaptation() const { return mEyeAdaptation; }
  void set_eyeAdaptation(const EyeAdaptationSettings& s) { mEyeAdaptation = s; }
  const TonemappingSettings& tonemapping() const { return mTonemapping; }
  void set_tonemapping(const TonemappingSettings& s) {
    mTonemapping = s;
    SetTonemapperDirty();
  }
  const ColorGradingSettings& colorGrading() const { return mColorGrading; }
  void set_colorGrading(const ColorGradingSettings& s) {
    mColorGrading = s;
    SetDirty();
  }
  const LUTSettings& lut() const { return mLut; }
  void set_lut(const LUTSettings& s) {
    mLut = s;
    SetDirty();
  }

  // The effect's material on its shader (null when the engine has no such shader).
  std::shared_ptr<engine::Material> material();
  // The engine layer renders in gamma space.
  bool isGammaColorSpace() const { return true; }
  int lutSize() const { return kLutSize; }
  // Half-float targets, which the HDR image and eye adaptation need.
  bool validRenderTextureFormat() const;
  // No user table, or one of height^2 x height.
  bool validUserLutSize() const;

  // The table is baked again before the next image.
  void SetDirty() { mLutDirty = true; }
  void SetTonemapperDirty() { mTonemapperDirty = true; }
  // Bakes the table now.
  void BakeLUT();
  // The baked table (null before the first bake).
  const std::shared_ptr<engine::Texture2D>& bakedLut() const { return mBakedLut; }

  // The image-effect step: source through the pass into destination (a plain copy without the
  // material).
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination);

  // Adds the effect's shader to the engine's set ("_MainTex", "_InternalLutTex",
  // "_InternalLutParams", "_Exposure", "_MiddleGrey", "_AdaptationMin", "_AdaptationMax",
  // "_AdaptationSpeed"; one pass). Main thread, at start-up.
  static void RegisterShader();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Camera* HookedCamera() const;

  EyeAdaptationSettings mEyeAdaptation;
  TonemappingSettings mTonemapping;
  ColorGradingSettings mColorGrading;
  LUTSettings mLut;
  std::shared_ptr<engine::Material> mMaterial;
  std::shared_ptr<engine::Texture2D> mBakedLut;
  engine::Ref<engine::Camera> mHooked;
  bool mLutDirty = true;
  bool mTonemapperDirty = true;
};

}  // namespace PostExtra
