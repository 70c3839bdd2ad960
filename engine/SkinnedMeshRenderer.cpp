#include "engine/SkinnedMeshRenderer.h"

#include <algorithm>

namespace engine {

Bounds SkinnedMeshRenderer::localBounds() const {
  if (mHasLocalBounds) return mLocalBounds;
  const Mesh* mesh = sharedMesh();
  return mesh ? mesh->bounds() : Bounds();
}

Bounds SkinnedMeshRenderer::worldBounds() const {
  const Bounds local = localBounds();
  const Transform* t = transform();
  if (!t) return local;
  const Matrix4x4& m = t->localToWorldMatrix();
  const Vector3 lo = local.min(), hi = local.max();
  Bounds out(m.MultiplyPoint3x4(lo), Vector3());
  for (int corner = 1; corner < 8; ++corner)
    out.Encapsulate(m.MultiplyPoint3x4(
        {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z}));
  return out;
}

std::shared_ptr<Component> SkinnedMeshRenderer::Clone() const {
  auto c = std::make_shared<SkinnedMeshRenderer>();
  CopyRendererState(*c);
  c->mMesh = mMesh;
  c->mBones = mBones;
  c->mLocalBounds = mLocalBounds;
  c->mHasLocalBounds = mHasLocalBounds;
  c->mUpdateWhenOffscreen = mUpdateWhenOffscreen;
  return c;
}

void SkinnedMeshRenderer::RemapReferences(const ObjectRemap& map) {
  for (auto& bone : mBones) bone = map.Remap(bone);
}

std::shared_ptr<Component> MeshFilter::Clone() const {
  auto c = std::make_shared<MeshFilter>();
  c->mMesh = mMesh;
  return c;
}

}  // namespace engine
