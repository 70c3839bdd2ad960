#include "map/XMapAreaByLine.h"

#include "engine/Graphics.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"

void XMapAreaByLine::DrawMapArea() {
  for (std::size_t i = 0; i < areaBatchLines.size();) {
    XMapAreaBatchLine& batch = areaBatchLines[i];
    if (!batch.hasCombineArray) {
      if (batch.CombineInstance.empty()) {
        if (batch.Mesh) engine::Destroy(batch.Mesh.get());
        // The batch that moves into this place is drawn in this frame too.
        areaBatchLines.erase(areaBatchLines.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      batch.CombineInstanceArray = batch.CombineInstance;
      batch.hasCombineArray = true;
    }
    if (!batch.Mesh || batch.Mesh->IsDestroyed()) {
      batch.Mesh = engine::Mesh::Create();
      batch.Mesh->CombineMeshes(batch.CombineInstanceArray, true, false);
    }
    engine::Graphics::DrawMesh(batch.Mesh.get(), engine::Matrix4x4::identity(), batch.Material.get(), batch.Layer);
    ++i;
  }
}

void XMapAreaByLine::SetMapAreaArgs(engine::Color inColor, int inPriority) {
  areaColor = inColor;
  areaPriority = inPriority;
}
