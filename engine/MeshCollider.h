#pragma once
// A collider shaped by a mesh's triangles, placed by its object's transform. A ray hits the
// front of a triangle only (the side its winding a, b, c faces: Cross(b - a, c - a)); the hit
// carries the texture coordinate at the point, interpolated from the mesh's coordinates.

#include <memory>

#include "engine/Collider.h"
#include "engine/Mesh.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  Mesh* sharedMesh() const { return mMesh && !mMesh->IsDestroyed() ? mMesh.get() : nullptr; }
  void set_sharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }
  std::optional<Hit> Intersect(const Ray& ray, float maxDistance) const override;
  Bounds bounds() const override;
  // Whether the collider stands for the convex hull of the mesh (what moving bodies need).
  bool convex() const { return mConvex; }
  void set_convex(bool c) { mConvex = c; }

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<Mesh> mMesh;
  bool mConvex = false;
};

}  // namespace engine
