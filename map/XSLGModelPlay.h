#pragma once
// Scene components around the map models: XSLGModelPlay styles and plays every model under its
// object; XSLGLocalModelBatchTest pushes one shadow mode, the first active shadow light and one
// render queue onto every model under it; XSLGLocalModelRoot only marks a root.

#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "foundation/XSortingLayer.h"
#include "map/XSLGModelMeta.h"

class XSLGModelPlay : public engine::MonoBehaviour {
 public:
  std::vector<engine::Ref<XSLGModelMeta>> modelMetaList;  // replaced at start
  std::vector<int32_t> modelAnimIdList;                   // stored, not used
  engine::Color modelColor = engine::Color::white();
  int32_t playCurAnimId = 0;
  float playBeginTime = -1;
  int32_t playFps = -1;  // -1 keeps each model's rate
  XSortingLayer modelSortingLayer = XSortingLayer::Undefined;
  int32_t modelSortingOrderId = 0;
  bool useHalo = false;
  engine::Color haloColor = engine::Color::black();
  engine::Ref<XShadowLight> shadowLight;
  XSLGAnimShadowMode bakerShadowMode = XSLGAnimShadowMode::Quad;

  // Every model that exists: start time, rate, then the play request. True.
  bool PlayModels();

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};

class XSLGLocalModelBatchTest : public engine::MonoBehaviour {
 public:
  XSLGAnimShadowMode shadowMode = XSLGAnimShadowMode::Quad;
  int32_t renderQueue = -1;  // -1 leaves the materials' queue

  void SetLocalModelBatchTest(bool b);
  void UpdateLocalModelBatchTest() { SetLocalModelBatchTest(true); }

 protected:
  void OnEnable() override { SetLocalModelBatchTest(true); }
  std::shared_ptr<engine::Component> Clone() const override;
};

class XSLGLocalModelRoot : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};
