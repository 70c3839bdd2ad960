/*
 * Draws territory batches, preparing each on the first late frame that meets it. A batch goes from
 * its entries to a snapshot array, then to a combined mesh, and after that is only drawn. Clone
 * copies the entries but not the later stages, so a copy starts from the beginning.
 */
#include "map/XMapAreaByLine.h"

#include "engine/Graphics.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"

void XMapAreaByLine::DrawMapArea() {
  // The index advances only after a draw. With three batches and the second empty, the third moves
  // to index 1 and is drawn there.
  for (std::size_t i = 0; i < areaBatchLines.size();) {
    XMapAreaBatchLine& batch = areaBatchLines[i];
    if (!batch.hasCombineArray) {
      if (batch.CombineInstance.empty()) {
        if (batch.Mesh) engine::Destroy(batch.Mesh.get());
        // The batch that moves into this place is drawn in this frame too.
        areaBatchLines.erase(areaBatchLines.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // Taken once: while hasCombineArray is set, later changes to CombineInstance do not reach
      // the mesh.
      batch.CombineInstanceArray = batch.CombineInstance;
      batch.hasCombineArray = true;
    }
    // A mesh destroyed elsewhere is combined again from the snapshot.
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

std::shared_ptr<engine::Component> XMapAreaByLine::Clone() const {
  auto copy = std::make_shared<XMapAreaByLine>();
  copy->areaColor = areaColor;
  copy->areaPriority = areaPriority;
  copy->areaBorderWidth = areaBorderWidth;
  copy->areaBorderAlpha = areaBorderAlpha;
  copy->areaBorderLineWidth = areaBorderLineWidth;
  copy->areaBorderLineAlpha = areaBorderLineAlpha;
  copy->areaWorldRect = areaWorldRect;
  copy->areaPointPos = areaPointPos;
  // The combined meshes stay the original's (it destroys them): the copy combines its own.
  for (const XMapAreaBatchLine& batch : areaBatchLines) {
    XMapAreaBatchLine b;
    b.Layer = batch.Layer;
    b.Material = batch.Material;
    b.CombineInstance = batch.CombineInstance;
    copy->areaBatchLines.push_back(std::move(b));
  }
  return copy;
}
