#pragma once
// The canvases a camera sees, drawn into its target texture on the CPU (SoftRasterizer): every
// running root canvas that is not an overlay (a world-space canvas, or a camera canvas of this
// camera), by sorting layer value, then sorting order, then the order the canvases started
// running; inside each, its graphics in draw order whose layer the camera's culling mask holds,
// less those a rectangle mask culls. The canvases' layouts and rebuilds run first, as before a
// frame's canvas pass, so what was just built or moved is drawn. Clip rectangles and stencils
// are not applied.

namespace engine {

class Camera;
class RenderTexture;

class CanvasCameraDraw {
 public:
  // Subscribes the drawing to Camera::onDrawScene (once).
  static void Install();
  static void Draw(Camera* camera, RenderTexture* target);
};

}  // namespace engine
