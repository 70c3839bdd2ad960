#pragma once
// The renderer of the particle system on its object: its materials (the shared ones for the
// particles, a trail material for the trails), and the bake of what it would draw into a mesh,
// seen from a camera. This is the CPU stand-in for the engine's particle drawing: no GPU, the
// mesh is built directly.
//
// The bake, for the particles: a camera-facing quad per particle (its four corners along the
// camera's right and up axes, `startSize` wide, in its colour, texture coordinates from the
// texture-sheet frame of its age, or the whole texture); for the trails: a strip per particle
// from its oldest recorded position to its current one, `startSize × widthOverTrail` wide, across
// the view, in its colour, u running 0 to 1 along it. The vertices are relative to the object's
// position. With the transform used (and a local simulation space) they include the object's
// world rotation and its scale by the scaling mode (hierarchy: the world scale; local: its own;
// shape: none), the quads still facing the camera; without it they are the particles' own
// coordinates. A world simulation space bakes world positions as they are.

#include <memory>

#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace engine {

class Camera;
class ParticleSystem;

class ParticleSystemRenderer : public Renderer {
 public:
  const std::shared_ptr<Material>& trailMaterial() const { return mTrailMaterial; }
  void set_trailMaterial(std::shared_ptr<Material> material) { mTrailMaterial = std::move(material); }

  // Replaces the mesh's contents by the bake (one sub-mesh). Nothing is baked (the mesh is left
  // empty) without a camera or a particle system on the object.
  void BakeMesh(Mesh& mesh, const Camera* camera, bool useTransform);
  void BakeTrailsMesh(Mesh& mesh, const Camera* camera, bool useTransform);

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  struct Frame;
  // Empties the mesh's other lists and finds what the bake needs; false when nothing is baked
  // (the mesh is then left empty).
  bool BeginBake(Mesh& mesh, const Camera* camera, bool useTransform, Frame& frame);

  std::shared_ptr<Material> mTrailMaterial;
};

}  // namespace engine
