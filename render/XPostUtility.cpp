/*
 * Shares one material per shader slot among the effects and adds helpers for support checks, sizes
 * and full-screen drawing. The material getters go through Get, which fills the static slot array
 * on demand, and ClearPostMaterials empties it again. CreateFrustumMatrix and
 * BlitMatrixOrthoWithFrustumCorner belong together: the quad's z values are row numbers of that
 * matrix, so the corner order must be changed in both or in neither.
 */
#include "render/XPostUtility.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/GL.h"
#include "engine/Mathf.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "render/XShaderUtility.h"

namespace {

// The shader of each slot; the last three slots have no getter.
constexpr std::array<const char*, 19> kShaders = {
    "QV/PostProcess/Saturation", "QV/PostProcess/ChromaticDispersion", "QV/PostProcess/RadialBlur",
    "QV/PostProcess/Dark",       "QV/PostProcess/Gray",                "QV/PostProcess/RadialDark",
    "QV/PostProcess/ColorGrading", "QV/PostProcess/FilmGrain",         "QV/PostProcess/Fog",
    "QV/PostProcess/FogOfWar",   "QV/PostProcess/FogOfWar",            "QV/PostProcess/FXAA",
    "QV/PostProcess/GaussianBlur", "QV/PostProcess/MultiTap",          "QV/PostProcess/Clear",
    "QV/PostProcess/BlitAlpha",  nullptr,                              nullptr,
    nullptr,
};

std::array<std::shared_ptr<engine::Material>, 19>& Slots() {
  static std::array<std::shared_ptr<engine::Material>, 19> slots;
  return slots;
}

}  // namespace

std::shared_ptr<engine::Material> XPostUtility::Get(Slot slot) {
  auto& m = Slots()[slot];
  // Makes the material on first use and again after it was destroyed. A slot without a shader name
  // stays null, so Get returns null for it.
  if ((!m || m->IsDestroyed()) && kShaders[slot]) m = XShaderUtility::CreateMaterial(std::string(kShaders[slot]));
  return m;
}

std::shared_ptr<engine::Material> XPostUtility::SaturationMat() { return Get(kSaturation); }
std::shared_ptr<engine::Material> XPostUtility::ChromaticDispersionMat() { return Get(kChromaticDispersion); }
std::shared_ptr<engine::Material> XPostUtility::RadialBlurMat() { return Get(kRadialBlur); }
std::shared_ptr<engine::Material> XPostUtility::DarkMat() { return Get(kDark); }
std::shared_ptr<engine::Material> XPostUtility::GrayMat() { return Get(kGray); }
std::shared_ptr<engine::Material> XPostUtility::RadialDarkMat() { return Get(kRadialDark); }
std::shared_ptr<engine::Material> XPostUtility::ColorGradingMat() { return Get(kColorGrading); }
std::shared_ptr<engine::Material> XPostUtility::FilmGrainMat() { return Get(kFilmGrain); }
std::shared_ptr<engine::Material> XPostUtility::FogMat() { return Get(kFog); }
std::shared_ptr<engine::Material> XPostUtility::FogOfWarMat() { return Get(kFogOfWar); }
// Uses the same shader as FogOfWarMat but its own slot, so properties set on one material do not
// show up on the other.
std::shared_ptr<engine::Material> XPostUtility::FogOfWarMiniMat() { return Get(kFogOfWarMini); }
std::shared_ptr<engine::Material> XPostUtility::FXAAMat() { return Get(kFXAA); }
std::shared_ptr<engine::Material> XPostUtility::BlurGaussianMat() { return Get(kBlurGaussian); }
std::shared_ptr<engine::Material> XPostUtility::MultiTapMat() { return Get(kMultiTap); }
std::shared_ptr<engine::Material> XPostUtility::ClearMat() { return Get(kClear); }
std::shared_ptr<engine::Material> XPostUtility::BlitAlphaMat() { return Get(kBlitAlpha); }

// The slots stay usable: the next getter call makes a new material. A pointer fetched earlier
// still refers to the destroyed one, so fetch it again afterwards.
void XPostUtility::ClearPostMaterials() {
  for (auto& m : Slots()) {
    if (m) XShaderUtility::DestroyMaterial(m.get());
    m.reset();
  }
}

// Depth is tested before HDR and the first missing format ends the check, so at most one warning
// is logged per call. With both needs false the result is true.
bool XPostUtility::CheckSupported(const std::string& title, bool needDepth, bool needHDR) {
  if (needDepth && !engine::SystemInfo::SupportsRenderTextureFormat(engine::RenderTextureFormat::Depth)) {
    XLog::LogWarning("depth texture not supported | ", title);
    return false;
  }
  if (needHDR && !engine::SystemInfo::SupportsRenderTextureFormat(engine::RenderTextureFormat::ARGBHalf)) {
    XLog::LogWarning("floating point textures not supported | ", title);
    return false;
  }
  return true;
}

bool XPostUtility::IsSupportDepthTexture(const std::string& title) {
  if (engine::SystemInfo::SupportsRenderTextureFormat(engine::RenderTextureFormat::Depth)) return true;
  XLog::LogWarning("depth texture not supported | ", title);
  return false;
}

void XPostUtility::SwitchRTWorker(std::shared_ptr<engine::RenderTexture>& rt1,
                                  std::shared_ptr<engine::RenderTexture>& rt2) {
  // Only the two pointers change places; no pixels are copied. Both arguments must therefore be
  // the caller's own variables.
  std::swap(rt1, rt2);
}

// Rounds the scaled size up to a power of two from 8 to 1024. Size 1080 at rate 0.5 gives 540 and
// returns 1024; size 100 at 0.25 gives 25 and returns 32. maxSize is returned only when the scaled
// size is above 1024, as with 1920 at rate 1; it does not limit smaller results.
int32_t XPostUtility::FixDownSize2N(int32_t size, float downRate, int32_t maxSize) {
  const int32_t n = engine::Mathf::RoundToInt(static_cast<float>(size) * downRate);
  if (n <= 8) return 8;
  for (int32_t p = 16; p <= 1024; p *= 2)
    if (p >= n) return p;
  return maxSize;
}

// The rows are world-space vectors from the camera to the corners of its far plane, without the
// camera's position. A null camera gives the identity matrix.
engine::Matrix4x4 XPostUtility::CreateFrustumMatrix(const engine::Camera* cam) {
  engine::Matrix4x4 frustum = engine::Matrix4x4::identity();
  if (!cam) return frustum;
  const float n = cam->nearClipPlane(), f = cam->farClipPlane(), a = cam->aspect();
  // The constant turns degrees into radians. t is half the view height at distance 1: a field of
  // view of 90 gives tan(45 degrees) = 1.
  const float t = std::tan(cam->fieldOfView() * 0.5f * 0.017453292f);
  const engine::Transform* tr = cam->transform();
  const engine::Vector3 r = tr ? tr->right() : engine::Vector3::right();
  const engine::Vector3 u = tr ? tr->up() : engine::Vector3::up();
  const engine::Vector3 w = tr ? tr->forward() : engine::Vector3::forward();
  const engine::Vector3 toRight = r * (n * t * a), toTop = u * (n * t);
  engine::Vector3 topLeft = w * n - toRight + toTop;
  // The four near-plane corners are equally far from the camera, so one length serves all.
  // Multiplied by f / n it becomes the distance to a far-plane corner. With a field of view of 90,
  // aspect 1, near 1 and far 100, the near corner is sqrt(3) away and scale is 100 * sqrt(3), so
  // row 0 becomes 100 left, 100 up and 100 forward.
  const float scale = topLeft.magnitude() * f / n;
  engine::Vector3 topRight = w * n + toRight + toTop;
  engine::Vector3 bottomRight = w * n + toRight - toTop;
  engine::Vector3 bottomLeft = w * n - toRight - toTop;
  // Row order: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
  const engine::Vector3 corners[4] = {topLeft, topRight, bottomRight, bottomLeft};
  for (int i = 0; i < 4; ++i) {
    const engine::Vector3 c = corners[i].normalized() * scale;
    frustum.SetRow(i, engine::Vector4(c.x, c.y, c.z, 0));
  }
  return frustum;
}

// Draws a quad over the whole active render target with the given pass. Properties the pass reads
// must be set on the material beforehand, because SetPass comes before the vertices.
void XPostUtility::BlitMatrixOrthoWithFrustumCorner(engine::Material* mat, int32_t pass) {
  if (!mat) return;
  using engine::GL;
  // The push is paired with PopMatrix at the end, so the caller's matrices survive LoadOrtho,
  // under which x and y from 0 to 1 span the target.
  GL::PushMatrix();
  GL::LoadOrtho();
  mat->SetPass(pass);
  GL::Begin(GL::QUADS);
  GL::TexCoord2(0, 0);
  // z carries the matrix row of the corner, not a depth: bottom left is 3, bottom right 2, top
  // right 1 and top left 0. A vertex shader can use it as an index to pick the corner's ray.
  GL::Vertex3(0, 0, 3);
  GL::TexCoord2(1, 0);
  GL::Vertex3(1, 0, 2);
  GL::TexCoord2(1, 1);
  GL::Vertex3(1, 1, 1);
  GL::TexCoord2(0, 1);
  GL::Vertex3(0, 1, 0);
  GL::End();
  GL::PopMatrix();
}
