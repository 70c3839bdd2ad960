#pragma once
// NonRectangularButtonImage: a polygon-shaped hit area for a button. It draws nothing; a hit
// counts only where the polygon collider on its object covers the point: the screen point taken
// to the world through the event camera at depth 0, or as it is without a camera (a screen
// overlay, whose world units are pixels). Without a collider no point counts.

#include <memory>

#include "engine/Object.h"
#include "engine/PolygonCollider2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIInterfaces.h"

class NonRectangularButtonImage : public engine::Image, public engine::ICanvasRaycastFilter {
 public:
  NonRectangularButtonImage() { useLegacyMeshGeneration = true; }

  // The collider on its object, looked up on first use.
  engine::PolygonCollider2D* Polygon();
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<engine::PolygonCollider2D> areaPolygon;
};
