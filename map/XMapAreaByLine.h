#pragma once
// Batches of territory meshes drawn every frame: each batch's entries are combined into one
// mesh once (sub-meshes merged, the entries' matrices not applied) and that mesh is queued for
// every camera each late frame with the identity placement, the batch's material and layer.
// A batch without entries is dropped (its mesh destroyed). Main thread only; the steady frame
// allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

struct XMapAreaBatchLine {
  int32_t Layer = 0;
  std::shared_ptr<engine::Material> Material;
  std::vector<engine::CombineInstance> CombineInstance;
  // The entries as the combine takes them, built once; empty until then.
  std::vector<engine::CombineInstance> CombineInstanceArray;
  bool hasCombineArray = false;
  std::shared_ptr<engine::Mesh> Mesh;  // the combined mesh
};

class XMapAreaByLine : public engine::MonoBehaviour {
 public:
  static constexpr const char* kMeshName = "XMapAreaLineMesh";  // no mesh of that name is built

  engine::Color areaColor = engine::Color::white();
  int32_t areaPriority = 0;
  float areaBorderWidth = 0.1f;
  float areaBorderAlpha = 0.5f;
  float areaBorderLineWidth = 0.005f;
  float areaBorderLineAlpha = 0.88f;
  engine::Vector4 areaWorldRect;
  std::vector<engine::Vector3> areaPointPos;
  std::vector<XMapAreaBatchLine> areaBatchLines;
  bool drawMapAreaOnce = false;  // inspector only
  uint8_t _button1 = 0;          // inspector only

  void DrawMapArea();
  void SetMapAreaArgs(engine::Color inColor, int inPriority);

 protected:
  // A copy takes the settings and the batches' entries; it combines its own meshes.
  std::shared_ptr<engine::Component> Clone() const override;
  void LateUpdate() override { DrawMapArea(); }
};
