/*
 * Gives a skinned renderer's bounds in its own space and in the world, and clones two mesh-holding
 * components, whose copies share the original's mesh.
 */
#include "engine/SkinnedMeshRenderer.h"

#include <algorithm>

namespace engine {

// A missing and a destroyed mesh both come back null from sharedMesh and give default Bounds.
Bounds SkinnedMeshRenderer::localBounds() const {
  if (mHasLocalBounds) return mLocalBounds;
  const Mesh* mesh = sharedMesh();
  return mesh ? mesh->bounds() : Bounds();
}

Bounds SkinnedMeshRenderer::worldBounds() const {
  const Bounds local = localBounds();
  const Transform* t = transform();
  if (!t) return local;
  return TransformedBounds(t->localToWorldMatrix(), local);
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

// A clone starts with its original's bone references; each is replaced in place, so the bones keep
// their order.
void SkinnedMeshRenderer::RemapReferences(const ObjectRemap& map) {
  for (auto& bone : mBones) bone = map.Remap(bone);
}

std::shared_ptr<Component> MeshFilter::Clone() const {
  auto c = std::make_shared<MeshFilter>();
  c->mMesh = mMesh;
  return c;
}

}  // namespace engine
