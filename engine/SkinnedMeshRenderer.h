#pragma once
// A renderer of a mesh deformed by bones: its shared mesh, the bone transforms (parallel to the
// mesh's bind poses), its bounds in its own space and whether it updates while off-screen.

#include <memory>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  Mesh* sharedMesh() const { return mMesh && !mMesh->IsDestroyed() ? mMesh.get() : nullptr; }
  const std::shared_ptr<Mesh>& sharedMeshPtr() const { return mMesh; }
  void set_sharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }
  const std::vector<Ref<Transform>>& bones() const { return mBones; }
  void set_bones(std::vector<Ref<Transform>> bones) { mBones = std::move(bones); }
  // In the renderer's own space; the mesh's bounds until set.
  Bounds localBounds() const;
  void set_localBounds(const Bounds& b) { mLocalBounds = b, mHasLocalBounds = true; }
  // The local bounds placed in the world by the object's transform (the box around them).
  Bounds worldBounds() const;
  bool updateWhenOffscreen() const { return mUpdateWhenOffscreen; }
  void set_updateWhenOffscreen(bool u) { mUpdateWhenOffscreen = u; }

 protected:
  std::shared_ptr<Component> Clone() const override;
  void RemapReferences(const ObjectRemap& map) override;

 private:
  std::shared_ptr<Mesh> mMesh;
  std::vector<Ref<Transform>> mBones;
  Bounds mLocalBounds;
  bool mHasLocalBounds = false;
  bool mUpdateWhenOffscreen = false;
};

// The mesh a mesh renderer draws.
class MeshFilter : public Component {
 public:
  Mesh* sharedMesh() const { return mMesh && !mMesh->IsDestroyed() ? mMesh.get() : nullptr; }
  void set_sharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<Mesh> mMesh;
};

}  // namespace engine
