#pragma once
// Cutting a mesh in two along a plane: triangles that cross the plane are split with their
// vertex data interpolated on the cut edges, and each half is closed by caps triangulated (ear
// clipping) from the loops the cut leaves. Each half keeps the source's sub-meshes and gets one
// more, the cap, drawn last. Caps of loops nested inside other loops (hollow shapes) are not
// told apart from their outer loops.

#include <memory>
#include <optional>

#include "engine/Mesh.h"

class XMeshCut {
 public:
  struct Halves {
    std::shared_ptr<engine::Mesh> lower;  // the side against the plane's normal
    std::shared_ptr<engine::Mesh> upper;  // the side the normal points to
  };
  // Point and normal in the mesh's own space. None when the plane leaves every vertex on one
  // side, or the mesh cannot be read.
  static std::optional<Halves> Cut(const engine::Mesh& mesh, engine::Vector3 point, engine::Vector3 normal);
};
