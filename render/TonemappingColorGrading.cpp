/*
 * Bakes colour grading and an optional user table into one lookup texture and runs the camera
 * image through a shader pass that reads it. OnEnable hooks OnRenderImage to the camera on the
 * same object, and OnDisable takes the hook off again. OnRenderImage fetches the material, bakes
 * the table if a setter marked it dirty, and hands values and keywords to the pass. The helpers
 * work on unclamped float colours; rounding to bytes comes last, when a texel is stored.
 * RegisterShader has to run before the material can be made.
 */
#include "render/TonemappingColorGrading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Shader.h"
#include "engine/SystemInfo.h"

namespace PostExtra {
namespace {

struct RGB {
  float r, g, b;
};

RGB HueShift(RGB c, float turns) {
  // to HSV, move the hue, back
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  // Grey has no hue to move, and the divisions by d below would be by zero.
  if (d <= 0) return c;
  float h;
  if (mx == c.r)
    h = std::fmod((c.g - c.b) / d, 6.0f);
  else if (mx == c.g)
    h = (c.b - c.r) / d + 2.0f;
  else
    h = (c.r - c.g) / d + 4.0f;
  h = h / 6.0f + turns;
  // Wraps into one turn, also from below: (1, 0, 1) gives -1 / 6 before the shift, which becomes 5
  // / 6.
  h -= std::floor(h);
  const float s = d / mx, v = mx;
  const float hh = h * 6.0f;
  // For a tiny negative hue the wrap above can round up to exactly 1, which makes hh 6; the
  // remainder brings that back to sector 0.
  const int sector = static_cast<int>(hh) % 6;
  const float f = hh - std::floor(hh);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

// Each step is skipped at its neutral value, so neutral settings keep every colour exactly.
RGB Grade(RGB c, const TonemappingColorGrading::ColorGradingSettings& g) {
  if (g.temperatureShift != 0) {
    c.r *= 1 + 0.1f * g.temperatureShift;
    c.b *= 1 - 0.1f * g.temperatureShift;
  }
  if (g.tint != 0) c.g *= 1 - 0.1f * g.tint;
  if (g.hue != 0) c = HueShift(c, g.hue);
  if (g.saturation != 1) {
    // The weights are the Rec. 709 luma weights and add up to 1, so a grey stays as it is at any
    // saturation; saturation 0 leaves only the luma.
    const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    c = {luma + (c.r - luma) * g.saturation, luma + (c.g - luma) * g.saturation, luma + (c.b - luma) * g.saturation};
  }
  // Contrast turns about 0.5: at 2, a channel of 0.75 becomes 1 and one of 0.25 becomes 0.
  if (g.contrast != 1) c = {(c.r - 0.5f) * g.contrast + 0.5f, (c.g - 0.5f) * g.contrast + 0.5f, (c.b - 0.5f) * g.contrast + 0.5f};
  if (g.value != 1) c = {c.r * g.value, c.g * g.value, c.b * g.value};
  // A gamma of zero or less is skipped, as it has no usable exponent. At gamma 2 the exponent is
  // 0.5, so 0.25 becomes 0.5. Negative channels, which contrast can produce, are raised to 0 first
  // because pow would give NaN.
  if (g.gamma != 1 && g.gamma > 0) {
    const float e = 1.0f / g.gamma;
    c = {std::pow(std::max(c.r, 0.0f), e), std::pow(std::max(c.g, 0.0f), e), std::pow(std::max(c.b, 0.0f), e)};
  }
  return c;
}

// A user table of our layout sampled between its texels (and between its slices).
class UserLut {
 public:
  // Keeps its own copy of the pixels. The texture must be height^2 wide, which BakeLUT checks
  // before it gets here.
  explicit UserLut(const engine::Texture2D& t) : mN(t.height()), mPixels(t.GetPixels32()) {}
  RGB Sample(RGB c) const {
    const float n1 = static_cast<float>(mN - 1);
    const float bz = std::clamp(c.b, 0.0f, 1.0f) * n1;
    // At full blue s0 is already the last slice, so s1 stays on it. In a 16-slice table blue 0.5
    // gives 7.5: slices 7 and 8 in equal parts.
    const int s0 = static_cast<int>(std::floor(bz)), s1 = std::min(s0 + 1, mN - 1);
    const float fs = bz - static_cast<float>(s0);
    const RGB a = Slice(s0, c), b = Slice(s1, c);
    return {a.r + (b.r - a.r) * fs, a.g + (b.g - a.g) * fs, a.b + (b.b - a.b) * fs};
  }

 private:
  RGB Slice(int slice, RGB c) const {
    const float n1 = static_cast<float>(mN - 1);
    const float x = std::clamp(c.r, 0.0f, 1.0f) * n1, y = std::clamp(c.g, 0.0f, 1.0f) * n1;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const int x1 = std::min(x0 + 1, mN - 1), y1 = std::min(y0 + 1, mN - 1);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int px, int py) {
      // One row runs through all slices, so it is mN * mN texels long. With mN = 16, slice 2, px
      // 3, py 1 is 256 + 32 + 3 = 291.
      const engine::Color32 p = mPixels[static_cast<std::size_t>(py) * mN * mN + slice * mN + px];
      return RGB{p.r / 255.0f, p.g / 255.0f, p.b / 255.0f};
    };
    const RGB c00 = at(x0, y0), c10 = at(x1, y0), c01 = at(x0, y1), c11 = at(x1, y1);
    auto mix = [&](float a, float b, float cc, float d) {
      const float lo = a + (b - a) * fx, hi = cc + (d - cc) * fx;
      return lo + (hi - lo) * fy;
    };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b)};
  }

  int mN;
  std::vector<engine::Color32> mPixels;
};

std::uint8_t Channel(float v) {
  // Clamps after rounding, so 1.2 gives 306 and then 255, while 0.5 gives 127.5 and rounds to 128.
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255));
}

const char* TonemapperKeyword(TonemappingColorGrading::Tonemapper t) {
  switch (t) {
    case TonemappingColorGrading::Tonemapper::ACES:
      return "TONEMAPPING_ACES";
    case TonemappingColorGrading::Tonemapper::Reinhard:
      return "TONEMAPPING_REINHARD";
    case TonemappingColorGrading::Tonemapper::Hable:
      return "TONEMAPPING_HABLE";
    case TonemappingColorGrading::Tonemapper::Neutral:
      return "TONEMAPPING_NEUTRAL";
  }
  // Reached only by a number cast to the enum that matches none of its names.
  return "TONEMAPPING_NEUTRAL";
}

void Switch(engine::Material& m, const char* keyword, bool on) {
  if (on)
    m.EnableKeyword(keyword);
  else
    m.DisableKeyword(keyword);
}

}  // namespace

void TonemappingColorGrading::RegisterShader() {
  engine::Shader::AddToEngineSet(engine::Shader::Create(
      ShaderName,
      {"_MainTex", "_InternalLutTex", "_InternalLutParams", "_Exposure", "_MiddleGrey", "_AdaptationMin",
       "_AdaptationMax", "_AdaptationSpeed"},
      1));
}

std::shared_ptr<engine::Material> TonemappingColorGrading::material() {
  if (!mMaterial || mMaterial->IsDestroyed()) {
    // Dropped before the lookup, so a failed lookup leaves null and not a destroyed material. The
    // next call then tries again.
    mMaterial.reset();
    if (auto shader = engine::Shader::FindShared(ShaderName); shader && shader->isSupported()) {
      mMaterial = engine::Material::Create(std::move(shader));
      mMaterial->set_hideFlags(engine::HideFlags::HideAndDontSave);
    }
  }
  return mMaterial;
}

bool TonemappingColorGrading::validRenderTextureFormat() const {
  return engine::SystemInfo::SupportsRenderTextureFormat(engine::RenderTextureFormat::ARGBHalf);
}

bool TonemappingColorGrading::validUserLutSize() const {
  const engine::Texture* t = mLut.texture && !mLut.texture->IsDestroyed() ? mLut.texture.get() : nullptr;
  // A table 16 high must be 256 wide. A 1 x 1 texture passes too, but BakeLUT leaves it out
  // because it has nothing to interpolate.
  return !t || t->height() * t->height() == t->width();
}

void TonemappingColorGrading::BakeLUT() {
  const int n = kLutSize;
  if (!mBakedLut || mBakedLut->IsDestroyed()) {
    mBakedLut = engine::Texture2D::Create(n * n, n, engine::TextureFormat::RGBA32, false);
    mBakedLut->set_name("TonemappingColorGrading_LUT");
    mBakedLut->set_filterMode(engine::FilterMode::Bilinear);
    mBakedLut->set_wrapMode(engine::TextureWrapMode::Clamp);
  }
  std::unique_ptr<UserLut> user;
  // The cast gives null for no texture or another kind of texture. Whichever condition fails, the
  // bake goes on with the grading alone.
  auto* userTex = dynamic_cast<engine::Texture2D*>(mLut.texture.get());
  if (mLut.enabled && mLut.contribution > 0 && userTex && !userTex->IsDestroyed() && userTex->isReadable() &&
      validUserLutSize() && userTex->height() > 1)
    user = std::make_unique<UserLut>(*userTex);
  const float contribution = std::clamp(mLut.contribution, 0.0f, 1.0f);

  std::vector<engine::Color32> px(static_cast<std::size_t>(n) * n * n);
  const float n1 = static_cast<float>(n - 1);
  for (int g = 0; g < n; ++g) {
    for (int b = 0; b < n; ++b) {
      for (int r = 0; r < n; ++r) {
        RGB c{static_cast<float>(r) / n1, static_cast<float>(g) / n1, static_cast<float>(b) / n1};
        // Grading comes before the user table, which is therefore looked up with the graded
        // colour; swapping the two would change the result.
        if (mColorGrading.enabled) c = Grade(c, mColorGrading);
        if (user) {
          const RGB u = user->Sample(c);
          c = {c.r + (u.r - c.r) * contribution, c.g + (u.g - c.g) * contribution, c.b + (u.b - c.b) * contribution};
        }
        // The loops follow the memory order, green rows, then blue slices, then red: r = 31, g =
        // 0, b = 1 lands at 32 + 31 = 63.
        px[static_cast<std::size_t>(g) * n * n + b * n + r] = engine::Color32(Channel(c.r), Channel(c.g), Channel(c.b), 255);
      }
    }
  }
  mBakedLut->SetPixels32(px);
  mBakedLut->Apply(false);
  mLutDirty = false;
}

void TonemappingColorGrading::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  std::shared_ptr<engine::Material> m = material();
  if (!m) {
    engine::Graphics::Blit(source, destination);
    return;
  }
  // Baking waits until an image needs the table, so several setter calls between two images cost
  // one bake.
  if (mLutDirty || !mBakedLut || mBakedLut->IsDestroyed()) BakeLUT();
  mTonemapperDirty = false;
  const int n = kLutSize;
  m->SetTexture("_InternalLutTex", mBakedLut);
  // For size 32 these are 1/1024 and 1/32, the width and height of a texel in texture coordinates,
  // and 31, the highest slice index.
  m->SetVector("_InternalLutParams", {1.0f / static_cast<float>(n * n), 1.0f / static_cast<float>(n),
                                      static_cast<float>(n - 1), 0.0f});
  m->SetFloat("_Exposure", mTonemapping.exposure);
  m->SetFloat("_MiddleGrey", mEyeAdaptation.middleGrey);
  m->SetFloat("_AdaptationMin", mEyeAdaptation.min);
  m->SetFloat("_AdaptationMax", mEyeAdaptation.max);
  m->SetFloat("_AdaptationSpeed", mEyeAdaptation.speed);
  // Both settings end up in the same table, so either one is enough to have it applied.
  Switch(*m, "ENABLE_COLOR_GRADING", mColorGrading.enabled || mLut.enabled);
  Switch(*m, "ENABLE_EYE_ADAPTATION", mEyeAdaptation.enabled);
  // The other keywords are switched off as well, or the previous curve would stay on after a
  // change. With tone mapping disabled none is on.
  for (Tonemapper t : {Tonemapper::ACES, Tonemapper::Reinhard, Tonemapper::Hable, Tonemapper::Neutral})
    Switch(*m, TonemapperKeyword(t), mTonemapping.enabled && mTonemapping.tonemapper == t);
  engine::Graphics::Blit(source, destination, m.get(), 0);
}

engine::Camera* TonemappingColorGrading::HookedCamera() const { return mHooked.Get(); }

void TonemappingColorGrading::OnEnable() {
  engine::GameObject* go = gameObject();
  engine::Camera* cam = go ? go->GetComponent<engine::Camera>() : nullptr;
  if (!cam) return;
  // Remembered so that OnDisable removes the callback from this very camera, using the same key.
  mHooked = engine::Ref<engine::Camera>(cam);
  cam->onRenderImage() += engine::Callback<void(engine::Camera*, engine::RenderTexture*, engine::RenderTexture*)>(
      engine::CallbackKey::Member(this, &TonemappingColorGrading::OnRenderImage),
      [this](engine::Camera*, engine::RenderTexture* s, engine::RenderTexture* d) { OnRenderImage(s, d); });
}

void TonemappingColorGrading::OnDisable() {
  if (engine::Camera* cam = HookedCamera())
    cam->onRenderImage().Remove(engine::CallbackKey::Member(this, &TonemappingColorGrading::OnRenderImage));
  mHooked.Reset();
}

// Destroys only what this component created; the user table is shared and stays.
void TonemappingColorGrading::OnDestroy() {
  if (mMaterial) engine::Destroy(mMaterial.get());
  mMaterial.reset();
  if (mBakedLut) engine::Destroy(mBakedLut.get());
  mBakedLut.reset();
}

// The material and the baked table are not copied. The clone starts dirty and makes its own, while
// the user texture is shared.
std::shared_ptr<engine::Component> TonemappingColorGrading::Clone() const {
  auto c = std::make_shared<TonemappingColorGrading>();
  c->mEyeAdaptation = mEyeAdaptation;
  c->mTonemapping = mTonemapping;
  c->mColorGrading = mColorGrading;
  c->mLut = mLut;
  c->set_enabled(enabled());
  return c;
}

}  // namespace PostExtra
