/*
 * Draws the canvases a camera sees over the pixels already in its target. Draw() picks and sorts
 * the root canvases, updates layouts, adds nested canvases behind their roots, then rasterizes
 * each graphic's mesh into a copy of the pixels and stores that copy back.
 */
#include "engine/ui/CanvasCameraDraw.h"

#include <algorithm>
#include <tuple>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RenderTexture.h"
#include "engine/SoftRasterizer.h"
#include "engine/SortingLayer.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

void CanvasCameraDraw::Install() {
  auto handler = Event<Camera*, RenderTexture*>::Handler::Function(&CanvasCameraDraw::Draw);
  // Every starting canvas calls this, so the key check prevents a second subscription that would
  // draw everything twice.
  if (!Camera::onDrawScene().Contains(handler.key())) Camera::onDrawScene().Add(std::move(handler));
}

void CanvasCameraDraw::Draw(Camera* camera, RenderTexture* target) {
  if (!camera || !target) return;
  std::vector<std::tuple<int, int, int, Canvas*>> seen;
  const auto& running = Canvas::Running();
  for (std::size_t i = 0; i < running.size(); ++i) {
    Canvas* c = running[i];
    if (!c->isActiveAndEnabled() || !c->isRootCanvas() || c->rendersAsOverlay()) continue;
    if (c->renderMode() == RenderMode::ScreenSpaceCamera && c->worldCamera() != camera) continue;
    // The list index breaks ties between equal layers and orders. It is unique, so the sort never
    // gets to comparing the pointers.
    seen.emplace_back(SortingLayer::GetLayerValueFromID(c->sortingLayerID()), c->sortingOrder(),
                      static_cast<int>(i), c);
  }
  if (seen.empty()) return;
  std::sort(seen.begin(), seen.end());
  // Runs only once a canvas is known to be visible, and before any mesh is read.
  Canvas::ForceUpdateCanvases();

  std::vector<Color32> pixels = target->pixels();
  SoftRasterizer raster(pixels, target->width(), target->height());
  const Matrix4x4 worldToClip = camera->projectionMatrix() * camera->worldToCameraMatrix();
  std::vector<RasterVertex> verts;
  // Nested canvases draw right after the canvas they sit in, as the canvas pass orders them.
  std::vector<Canvas*> order;
  for (const auto& entry : seen) {
    Canvas* root = std::get<3>(entry);
    order.push_back(root);
    // Comparing root canvases finds nested ones at any depth, in the order they started running.
    for (Canvas* c : running)
      if (c != root && c->isActiveAndEnabled() && c->rootCanvas() == root) order.push_back(c);
  }
  for (Canvas* c : order) {
    c->RefreshGraphics();
    for (Graphic* g : c->graphics()) {
      GameObject* go = g->gameObject();
      // The mask has one bit per layer: layer 5 is drawn only if bit 5 is set.
      if (!go || g->cull() || !((camera->cullingMask() >> go->layer()) & 1)) continue;
      const VertexHelper& mesh = g->mesh();
      if (mesh.currentIndexCount() == 0) continue;
      verts.clear();
      for (const UIVertex& v : mesh.vertices()) verts.push_back({v.position, v.color, v.uv0});
      raster.SetTexture(g->canvasTexture());
      raster.DrawTriangles(worldToClip * g->transform()->localToWorldMatrix(), verts, mesh.indices());
    }
  }
  // The raster worked on a local copy, so the target changes only here.
  target->SetImage(PixelImage::FromPixels(target->width(), target->height(), std::move(pixels)));
}

}  // namespace engine
