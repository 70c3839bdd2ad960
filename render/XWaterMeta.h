#pragma once
// Water: a river whose normal maps scroll (XWaterRiverMeta), a water body whose waves scroll
// (XWaterUvMeta), both writing one property block per frame, and shore waves (XWaterShoreWaveMeta)
// driven by one XWaterShoreWaveAgent per material of the shore's renderer, each writing its wave
// into that renderer's own instance of the material. None is visible to the scripts.
//
// XWaterDepthMaker and XWaterDepthPainter are authoring components of the depth-map bake: they
// carry their fields and do nothing at run time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/ShaderProperties.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "engine/Vector.h"
#include "foundation/XSortingLayer.h"

class XWaterRiverMeta : public engine::MonoBehaviour {
 public:
  engine::Color waterColor{1, 1, 1, 1};
  float waterNormalScale = 1;
  engine::Vector4 waterNormalSpeed{1, 1, 1, 1};
  XSortingLayer waterSortingLayer = XSortingLayer::Undefined;
  int32_t waterSortingOrderId = 0;

  engine::Vector4 waterScale() const { return _waterScale; }
  engine::Vector4 waterOffset() const { return _waterOffset; }
  // Made on first use.
  engine::MaterialPropertyBlock& waterMatBlock();

  void AwakeInit();
  // Tiling from the normal scale; offsets the IEEE remainder (in double) of the time since the
  // scene loaded / 20 times tiling times speed, so they stay in -0.5..0.5 however long it runs.
  void OnWaterUpdate(float deltaTime);
  void UpdateWaterMatBlock();
  void UpdateWaterMeta();
  void UpdateWaterSortingLayer();
  // Seconds since the scene loaded / 20.
  static double GetFakeShaderTimeX();

  void OnEnable() override { AwakeInit(); }
  void OnDisable() override { awakeInit = false; }
  void Update() override { OnWaterUpdate(engine::Time::deltaTime()); }
  void OnDestroy() override;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Vector4 _waterScale{1, 1, 1, 1};
  engine::Vector4 _waterOffset{0, 0, 0, 0};
  std::unique_ptr<engine::MaterialPropertyBlock> _waterMatBlock;
  bool awakeInit = false;
  engine::Ref<engine::MeshRenderer> waterMeshRender;
  int mScaleId = -1, mOffsetId = -1, mColorId = -1;
};

class XWaterUvMeta : public engine::MonoBehaviour {
 public:
  bool waterIsInited = false;
  std::vector<engine::Ref<engine::MeshRenderer>> waterMeshRenderList;
  XSortingLayer waterSortingLayer = XSortingLayer::Undefined;
  int32_t waterSortingOrderId = 0;
  engine::Vector4 waterWaveSpeed{1, 1, -1, 1};
  engine::Vector4 waterWaveOffset{0, 0, 0, 0};

  engine::Color waterHorizonColor() const { return _waterHorizonColor; }
  // Writes "_HorizonColor" and gives the block to every listed renderer.
  void set_waterHorizonColor(engine::Color c);
  float waterWaveScale() const { return _waterWaveScale; }
  // Writes "_WaveScale" and gives the block to every listed renderer.
  void set_waterWaveScale(float s);
  engine::MaterialPropertyBlock& waterMatBlock();

  // Once: the block, and (with an empty list) every mesh renderer below, inactive ones too.
  void OnWaterMetaStart();
  // The listed renderers get the band and order (not Undefined, list not empty).
  void UpdateWaterSortingLayer();
  // Offsets: (speed x curTime / 20 x wave scale) wrapped into 0..1 by the floored remainder.
  void OnWaterUpdate(float curTime, float deltaTime = 0);
  void UpdateRenderMatBlock();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Stored fields, for the bundle reader.
  void SetStored(engine::Color horizon, float waveScale) {
    _waterHorizonColor = horizon;
    _waterWaveScale = waveScale;
  }

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  engine::Color _waterHorizonColor{0, 0.823f, 1, 1};
  float _waterWaveScale = 0;
  std::unique_ptr<engine::MaterialPropertyBlock> _waterMatBlock;
  int mOffsetId = -1, mHorizonId = -1, mWaveScaleId = -1;
};

// The bake parameters of a water body's depth map.
struct XWaterDepthMakerFields {
  enum class DepthMapSize { size128 = 128, size256 = 256, size512 = 512, size1024 = 1024, size2048 = 2048 };
  static constexpr const char* kRenderName = "[WaterDepthTexxRender]";
  static constexpr const char* kMeshName = "XWaterDepthMesh";

  engine::Vector4 waterBody{10, 10, 30, 10};
  float waterUvRotate = 0;
  DepthMapSize waterDepthMapSize = DepthMapSize::size512;
  float waterDepthScale = 1;
  float waterDepthPower = 1;
  int32_t waterDepthEdgeBlurCount = 30;
  float waterDepthEdgeBlurOffset = 0.05f;
  float waterDepthEdgeBlurBeginWidth = 0.05f;
  float waterDepthEdgeBlurPower = 1;
  std::shared_ptr<engine::Texture2D> waterDepthTex;
  int32_t waterMeshQuadTreeDepth = 5;
  int32_t waterDepthSamples = 1;
  std::shared_ptr<engine::Material> waterDepthMat;
  std::shared_ptr<engine::Mesh> waterDepthMesh;
  engine::Ref<engine::MeshFilter> waterDepthMeshFilter;
  engine::Ref<engine::MeshRenderer> waterDepthMeshRenderer;
  bool waterShowPlane = false;
  bool waterShowCell = true;
  engine::Color waterBodyColor{0, 0, 1, 1};
  float waterBodyLineThickness = 3;
  float waterPlaneLineThickness = 2;
};

class XWaterDepthMaker : public engine::MonoBehaviour, public XWaterDepthMakerFields {
 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};

class XWaterDepthPainter : public engine::MonoBehaviour {
 public:
  // Its own mesh filter and that filter's mesh, looked up on first use.
  engine::MeshFilter* targetMeshFilter();
  engine::Mesh* targetWaterMesh();

 protected:
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<engine::MeshFilter> mFilter;
  bool mLooked = false;
};
