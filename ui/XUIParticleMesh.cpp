/*
 * Turns a baked particle mesh into the mesh to draw, either by rewriting its vertices or by
 * combining it into a second mesh.
 */
#include "ui/XUIParticleMesh.h"

#include "engine/Object.h"

void XUIParticleMesh::Create() {
  meshMain = engine::Mesh::Create();
  meshMain->MarkDynamic();
  meshBake = engine::Mesh::Create();
  meshBake->MarkDynamic();
  // The entry refers to this meshBake, so the list has to be refilled whenever a new mesh is made;
  // MakeMesh later changes only its transform.
  meshCombines.assign(1, engine::CombineInstance{meshBake.get(), 0, engine::Matrix4x4::identity()});
  meshVertices.clear();
}

void XUIParticleMesh::Destroy() {
  engine::Destroy(meshMain.get());
  engine::Destroy(meshBake.get());
  meshCombines.clear();
  meshMain.reset();
  meshBake.reset();
}

engine::Mesh* XUIParticleMesh::MakeMesh(bool bConvert, const engine::Matrix4x4& matrix, bool bLoop) {
  if (!meshBake || !meshMain) return nullptr;
  if (!bConvert) return meshBake.get();
  if (bLoop) {
    meshBake->GetVertices(meshVertices);
    for (engine::Vector3& v : meshVertices) v = matrix.MultiplyPoint3x4(v);
    meshBake->SetVertices(meshVertices);
    return meshBake.get();
  }
  meshCombines.front().transform = matrix;
  meshMain->CombineMeshes(meshCombines, false, true);
  return meshMain.get();
}
