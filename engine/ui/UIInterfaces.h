#pragma once
// The small interfaces through which UI components take part in hit tests, materials, clipping
// and stencil masking.

#include <memory>

#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace engine {

class Camera;
class Material;
class RectMask2D;

// A component on a hit graphic's object, or an ancestor's, that may refuse a screen point.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

// A component on a graphic's object that changes the material the graphic is drawn with; the
// graphic applies every one of them in component order.
class IMaterialModifier {
 public:
  virtual ~IMaterialModifier() = default;
  virtual std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& baseMaterial) = 0;
};

// What a rectangle mask clips: it sets the clip rectangle (canvas space) and culls.
class IClippable {
 public:
  virtual ~IClippable() = default;
  virtual void RecalculateClipping() = 0;
  virtual void SetClipRect(const Rect& clipRect, bool validRect) = 0;
  virtual void Cull(const Rect& clipRect, bool validRect) = 0;
};

// What a stencil mask masks: it recomputes its stencil depth.
class IMaskable {
 public:
  virtual ~IMaskable() = default;
  virtual void RecalculateMasking() = 0;
};

}  // namespace engine
