#pragma once
// Mesh tools: a flat disc (the instancing check draws one).

#include <memory>
#include <string>

#include "engine/Mesh.h"

class XMeshUtility {
 public:
  // A disc of triangleCnt wedges around the origin in the plane z = 0, uploaded with its system
  // copy released. showHalf writes only the odd wedges. A count below 0 counts as 0; one whose
  // vertices would not fit 16-bit indices is refused (null, an error).
  static std::shared_ptr<engine::Mesh> CreateCircleMesh(const std::string& name, float radius, int triangleCnt,
                                                        bool showHalf);
};
