#pragma once
// XUIParticleMesh: the meshes one UI particle component works with, made once and refilled at
// every draw: the bake target, the converted mesh, the one-entry combine list that converts the
// bake into it, and a vertex list for converting in place.

#include <memory>
#include <vector>

#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"

class XUIParticleMesh {
 public:
  std::shared_ptr<engine::Mesh> meshMain;
  std::shared_ptr<engine::Mesh> meshBake;
  std::vector<engine::CombineInstance> meshCombines;
  std::vector<engine::Vector3> meshVertices;

  void Create();
  // Destroys both meshes (deferred while a World runs) and forgets them.
  void Destroy();
  // The mesh to draw: with bConvert, the bake converted by `matrix` (in place with bLoop, else
  // combined into meshMain); without it the bake as it is. Null before Create.
  engine::Mesh* MakeMesh(bool bConvert, const engine::Matrix4x4& matrix, bool bLoop);
};
