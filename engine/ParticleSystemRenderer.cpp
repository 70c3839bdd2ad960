#include "engine/ParticleSystemRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/Affine3x4.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"

namespace engine {

// Where a bake's vertices go: the basis placing the particles' coordinates (identity without the
// transform) and the camera's axes in those coordinates, so that the placed quads face it.
struct ParticleSystemRenderer::Frame {
  const ParticleSystem* system = nullptr;
  Matrix4x4 basis = Matrix4x4::identity();
  Vector3 right, up, forward;
};

bool ParticleSystemRenderer::BeginBake(Mesh& mesh, const Camera* camera, bool useTransform, Frame& frame) {
  if (!mesh.BeginBake()) return false;
  const GameObject* go = gameObject();
  frame.system = go ? go->GetComponent<ParticleSystem>() : nullptr;
  if (!camera || !frame.system) {
    mesh.Clear(true);
    return false;
  }
  const Transform* view = camera->transform();
  Vector3 right = view->right(), up = view->up(), forward = view->forward();
  const ParticleMainModule& main = frame.system->main();
  if (useTransform && main.simulationSpace == ParticleSystemSimulationSpace::Local) {
    const Transform* t = transform();
    Vector3 scale = Vector3::one();
    if (main.scalingMode == ParticleSystemScalingMode::Hierarchy) scale = t->lossyScale();
    if (main.scalingMode == ParticleSystemScalingMode::Local) scale = t->localScale();
    const Quaternion rotation = t->rotation();
    const Quaternion inverse = Quaternion::Inverse(rotation);
    frame.basis = Matrix4x4::TRS(Vector3::zero(), rotation, scale);
    right = inverse * right, up = inverse * up, forward = inverse * forward;
  }
  frame.right = right, frame.up = up, frame.forward = forward;
  return true;
}

namespace {

// Equal to the last bit (a colour of -0 is not one of +0, nor a NaN equal to itself by value).
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The texture rectangle of a particle's frame: min x, min y, max x, max y.
Vector4 SheetFrame(const ParticleTextureSheetAnimationModule& sheet, const Particle& p) {
  if (!sheet.enabled) return {0, 0, 1, 1};
  const float age = p.NormalizedAge();
  if (sheet.mode == ParticleSystemAnimationMode::Sprites) {
    const int frames = sheet.spriteCount();
    if (frames == 0) return {0, 0, 1, 1};
    const Sprite* s =
        sheet.GetSprite(std::min(static_cast<int>(age * static_cast<float>(frames)), frames - 1));
    return s && s->texture() ? s->outerUV() : Vector4{0, 0, 1, 1};
  }
  const int x = std::max(1, sheet.numTilesX), y = std::max(1, sheet.numTilesY);
  const int frames = x * y;
  const int f = std::min(static_cast<int>(age * static_cast<float>(frames)), frames - 1);
  const float col = static_cast<float>(f % x), row = static_cast<float>(f / x);
  const float w = 1.0f / static_cast<float>(x), h = 1.0f / static_cast<float>(y);
  return {col * w, 1.0f - (row + 1) * h, (col + 1) * w, 1.0f - row * h};
}

}  // namespace

void ParticleSystemRenderer::BakeMesh(Mesh& mesh, const Camera* camera, bool useTransform) {
  Frame frame;
  if (!BeginBake(mesh, camera, useTransform, frame)) return;
  const Affine3x4 place(frame.basis);
  const auto& sheet = frame.system->textureSheetAnimation();
  const std::vector<Particle>& particles = frame.system->particles();
  // The corners' offsets, placed once: a particle only scales them by its size.
  const Vector3 across = frame.basis.MultiplyVector(frame.right), along = frame.basis.MultiplyVector(frame.up);
  const std::size_t n = particles.size();
  // Resized, not cleared: a bake of the same count writes over the lists without a fill. Colours
  // and texture coordinates that are already in place are left alone, so that their stamps (and
  // whoever copies them) can tell they did not change.
  bool colorsChanged = mesh.mColors.size() != n * 4, uvChanged = mesh.mUv.size() != n * 4;
  mesh.mVertices.resize(n * 4);
  mesh.mColors.resize(n * 4);
  mesh.mUv.resize(n * 4);
  std::vector<int>& indices = mesh.mSubMeshes.front();
  // The quads' triangles depend on the count alone: those already in place stay.
  const bool patterned = mesh.mIndexStamp == mesh.mQuadStamp;
  const std::size_t kept = patterned ? std::min(mesh.mQuads, n) : 0;
  indices.resize(n * 6);
  // A quad's box is its centre plus the corner offsets' absolute sums.
  const Vector3 reach(std::abs(across.x) + std::abs(along.x), std::abs(across.y) + std::abs(along.y),
                      std::abs(across.z) + std::abs(along.z));
  // The sums below run lane by lane, as Vector3's operators would.
  const Float4 across4 = ToFloat4(across), along4 = ToFloat4(along), reach4 = ToFloat4(reach);
  Float4 lo4 = ToFloat4({Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}), hi4 = -lo4;
  Vector4 uv{0, 0, 1, 1};
  // The lists are written through plain pointers: nothing in the loop can resize them.
  const Particle* from = particles.data();
  Vector3* pos = mesh.mVertices.data();
  Color* col = mesh.mColors.data();
  Vector2* tex = mesh.mUv.data();
  for (std::size_t i = 0; i < n; ++i, pos += 4, col += 4, tex += 4) {
    const Particle& p = from[i];
    const Float4 c = place.Place(p.position);
    const float h = p.startSize * 0.5f;
    const Float4 x = across4 * h, y = along4 * h;
    const Float4 r = reach4 * std::abs(h);
    lo4 = Min4(lo4, c - r);
    hi4 = Max4(hi4, c + r);
    const Float4 left = c - x, right = c + x;
    pos[0] = ToVector3(left - y), pos[1] = ToVector3(left + y);
    pos[2] = ToVector3(right + y), pos[3] = ToVector3(right - y);
    const Color k = p.startColor;
    if (!SameBits(col[0], k) || !SameBits(col[1], k) || !SameBits(col[2], k) || !SameBits(col[3], k)) {
      col[0] = col[1] = col[2] = col[3] = k;
      colorsChanged = true;
    }
    if (sheet.enabled) uv = SheetFrame(sheet, p);
    const Vector2 corners[4] = {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};
    if (!SameBits(tex[0], corners[0]) || !SameBits(tex[1], corners[1]) || !SameBits(tex[2], corners[2]) ||
        !SameBits(tex[3], corners[3])) {
      std::copy_n(corners, 4, tex);
      uvChanged = true;
    }
  }
  mesh.ChannelsChanged((colorsChanged ? Mesh::kColor : 0u) | (uvChanged ? Mesh::kTexCoord0 : 0u));
  int* tri = indices.data();
  for (std::size_t i = kept; i < n; ++i) {
    const int v = static_cast<int>(i * 4);
    int* t = tri + i * 6;
    t[0] = v, t[1] = v + 1, t[2] = v + 2, t[3] = v + 2, t[4] = v + 3, t[5] = v;
  }
  if (!patterned || mesh.mQuads != n) mesh.IndicesChanged();
  mesh.mQuadStamp = mesh.mIndexStamp;
  mesh.mQuads = n;
  const Vector3 lo = ToVector3(lo4), hi = ToVector3(hi4);
  mesh.FinishBake(lo, hi);
}

void ParticleSystemRenderer::BakeTrailsMesh(Mesh& mesh, const Camera* camera, bool useTransform) {
  Frame frame;
  if (!BeginBake(mesh, camera, useTransform, frame)) return;
  mesh.mVertices.clear();
  mesh.mColors.clear();
  mesh.mUv.clear();
  std::vector<int>& indices = mesh.mSubMeshes.front();
  indices.clear();
  mesh.IndicesChanged();
  mesh.ChannelsChanged(Mesh::kColor | Mesh::kTexCoord0);
  const ParticleSystem& system = *frame.system;
  const float widthShare = system.trails().widthOverTrail;
  Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), hi = -lo;
  std::array<Vector3, ParticleSystem::kTrailCapacity + 1> points;
  for (int i = 0; i < system.particleCount(); ++i) {
    const Particle& p = system.particles()[static_cast<std::size_t>(i)];
    const int count = system.GetTrail(i, std::span<Vector3>(points.data(), ParticleSystem::kTrailCapacity));
    if (count == 0) continue;
    points[static_cast<std::size_t>(count)] = p.position;
    const int n = count + 1;
    const float half = p.startSize * widthShare * 0.5f;
    const int first = static_cast<int>(mesh.mVertices.size());
    for (int k = 0; k < n; ++k) {
      const Vector3 q = points[static_cast<std::size_t>(k)];
      const Vector3 d = points[static_cast<std::size_t>(std::min(k + 1, n - 1))] -
                        points[static_cast<std::size_t>(std::max(k - 1, 0))];
      Vector3 side = Vector3::Cross(d, frame.forward);
      // A trail running along the view has no width across it: it lies along the camera's right.
      side = side.sqrMagnitude() > 0 ? side.normalized() * half : frame.right * half;
      for (const Vector3 corner : {q - side, q + side}) {
        const Vector3 placed = frame.basis.MultiplyPoint3x4(corner);
        lo = Vector3::Min(lo, placed);
        hi = Vector3::Max(hi, placed);
        mesh.mVertices.push_back(placed);
      }
      const float u = static_cast<float>(k) / static_cast<float>(n - 1);
      mesh.mUv.push_back({u, 0});
      mesh.mUv.push_back({u, 1});
      mesh.mColors.push_back(p.startColor);
      mesh.mColors.push_back(p.startColor);
    }
    for (int k = 0; k + 1 < n; ++k) {
      const int a = first + 2 * k;
      for (int index : {a, a + 1, a + 3, a + 3, a + 2, a}) indices.push_back(index);
    }
  }
  mesh.FinishBake(lo, hi);
}

std::shared_ptr<Component> ParticleSystemRenderer::Clone() const {
  auto c = std::make_shared<ParticleSystemRenderer>();
  CopyRendererState(*c);
  c->mTrailMaterial = mTrailMaterial;
  return c;
}

}  // namespace engine
