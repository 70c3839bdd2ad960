#pragma once
// Grid overlay on a camera: after the camera renders, lines in gridColor through the first pass
// of a "QV/World/Grid_Line" material, every gridUnit along x and z over gridLength from
// gridPosBegin + gridOffset. A unit of 0 or less would never end the loops: nothing is drawn and
// a warning is logged once. The material is made on the first draw (again on a later one while
// its shader is missing) and destroyed with the component. Main thread only.

#include <memory>

#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XMapGridLines : public engine::MonoBehaviour {
 public:
  static constexpr const char* kShaderName = "QV/World/Grid_Line";

  float gridUnit = 10;
  engine::Vector3 gridSize{10, 0, 10};
  engine::Vector3 gridCenterPos;
  engine::Vector3 gridOffset;
  engine::Color gridColor = engine::Color::green();
  engine::Vector3 gridPosBegin;
  engine::Vector3 gridLength;

  // gridPosBegin and gridLength in x and z from the size, unit and centre (y: the centre's;
  // gridLength y stays).
  void RebuildGridLines();
  // The lines of one render (the camera's post-render runs it).
  void DrawGridLines();

 protected:
  // A copy takes the grid's settings; it makes its own material.
  std::shared_ptr<engine::Component> Clone() const override;
  void Start() override { RebuildGridLines(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnCameraRendered(engine::Camera*) { DrawGridLines(); }

  std::shared_ptr<engine::Material> mMaterial;
  engine::Ref<engine::Camera> mCamera;
  bool mWarnedUnit = false;
};
