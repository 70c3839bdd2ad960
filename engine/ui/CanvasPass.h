#pragma once
// The canvas pass of the frame: it runs after the fixed steps and before the cameras. It runs
// the canvases' steps (CanvasUpdateRegistry::UpdateCanvases: placement, the will-render event,
// clipping, rebuilds), then walks the running canvases in draw order, that is by
//   1. overlay (screen overlays, and camera canvases without a camera) last;
//   2. the sorting layer's value, then the sorting order, lowest first (a canvas that does not
//      override the sorting goes with the canvas whose sorting it takes, right after it);
//   3. the order the canvases started running,
// gives each graphic that is drawn its depth (its draw index inside its canvas; a culled
// graphic is not drawn and keeps -1), and records one line per graphic. The records live until
// the next pass; a pass over an unchanged UI allocates nothing.

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/Geometry.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Material;
class Texture;

struct CanvasRecord {
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;
  int sortingLayerID = 0;
  int sortingOrder = 0;
  int depth = -1;
  const Material* material = nullptr;
  const Texture* texture = nullptr;
  Color color;
  int vertexCount = 0;
  Rect rect;  // root canvas space
  bool hasClipRect = false;
  Rect clipRect;
  int stencil = 0;
  bool culled = false;
};

class CanvasPass {
 public:
  static void Run();
  // The lines of the last pass, in draw order.
  static const std::vector<CanvasRecord>& records();
  // Raised after each pass (the records are then current).
  static Event<>& recorded();

  // The record as one tab-separated line (no newline): path, canvas, layer, order, depth,
  // shader, texture ("-" for none), colour r,g,b,a, vertex count, rectangle x,y,w,h, clip
  // rectangle x,y,w,h or "none", stencil reference, culled 0 or 1.
  static void AppendLine(const CanvasRecord& record, std::string& out);
  static const char* Header();
  // "root/child/.../object".
  static std::string ObjectPath(const GameObject* go);

 private:
  friend class World;
  static void Reset();
};

}  // namespace engine
