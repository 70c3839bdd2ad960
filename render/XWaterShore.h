#pragma once
// Shore waves: XWaterShoreWaveMeta sits on the shore's mesh, whose renderer has one material per
// wave; when it first runs it puts one XWaterShoreWaveAgent per material on its object. Each
// agent slides, scales and fades its wave from the shore's settings (its speeds varied by up to
// 20 % by the engine's random generator) and writes the wave into the renderer's own instance of
// its material. Destroying the shore destroys those instances, and only those: materials the
// shore's renderer shares with other renderers stay.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/Vector.h"

enum class XWaterShoreUvDir : int32_t { ShoreWaveDirNone = 0, ShoreWaveDirUvX = 1, ShoreWaveDirUvY = 2 };

struct XWaterShoreSettings {
  XWaterShoreUvDir shoreUvDir = XWaterShoreUvDir::ShoreWaveDirUvY;
  bool shoreUvDirReverse = false;
  float shoreWaveTexUvSpread = 0.35f;
  float shoreWaveMaskUvSpread = 0.79f;
  float shoreOffset = 0;
  float shoreSlideMin = -0.3f, shoreSlideMax = 0.4f;
  float shoreSlideSpeed = 0.3f, shoreSlideSharpness = 1.2f;
  float shoreScaleMin = 6, shoreScaleMax = 3;  // the minimum above the maximum, as authored
  float shoreScaleSpeed = 0.3f, shoreScaleSharpness = 0.75f;
  float shoreFadeSpeed = 0.7f, shoreFadeToVal = 0.3f;
};

struct XWaterShoreWaveSettings {
  XWaterShoreUvDir waveUvDir = XWaterShoreUvDir::ShoreWaveDirUvY;
  bool waveUvDirReverse = false;
  float waveTexUvSpread = 0.35f;
  float waveMaskUvSpread = 0.79f;
  float waveOffset = 0;
  float waveSlideMin = 0, waveSlideMax = 0, waveScaleMin = 1, waveScaleMax = 0;
  float waveFadeSpeed = 0;
  float waveFadeToVal = 0.3f;
  float waveSlideSpeed = 0.5f;
  float waveSlideSharpness = 1;
  float waveSlideInertia = 0, waveSlideVal = 0, waveSlideVal_prev = 0;
  float waveScaleSpeed = 0.5f;
  float waveScaleSharpness = 0.5f;
  float waveScaleInertia = 0, waveScaleVal = 0;
  engine::Color waveFadeColor{1, 1, 1, 0};
  float waveFadeVal = 0.3f;
  engine::Color waveOriginColor{1, 1, 1, 1};
  engine::Vector3 waveOriginTexScale{1, 1, 1};
};

class XWaterShoreWaveAgent;

class XWaterShoreWaveMeta : public engine::MonoBehaviour {
 public:
  XWaterShoreSettings shoreWaveSettings;
  std::vector<engine::Ref<XWaterShoreWaveAgent>> shoreWaveAgents;

  bool InitWaterShoreWaves();
  void ResetWaterShoreWaves();
  void DestoryWaterShoreWaves();
  bool IsShoreWaveValid() const;
  int32_t GetShoreWaveMatCount() const;
  // The material at the index: the shared one, or the renderer's own instance; null outside
  // 0..count - 1.
  engine::Material* FindShoreWaveMat(int32_t index, bool bMatInstance = false);
  engine::MeshRenderer* shoreMeshRenderer() const { return shoreMeshRender.Get(); }

  void Start() override { InitWaterShoreWaves(); }
  void OnDestroy() override { DestoryWaterShoreWaves(); }

 protected:
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<engine::MeshRenderer> shoreMeshRender;
  bool shoreWaveInited = false;
};

class XWaterShoreWaveAgent : public engine::MonoBehaviour {
 public:
  int32_t shoreWaveIndex = -1;
  XWaterShoreWaveSettings waveArgs;

  bool InitShoreWaveAgent(XWaterShoreWaveMeta* parent, int32_t index);
  void ResetShoreWaveAgent();
  void UpdateShoreWaveAgent();
  // Initialised, and its shore exists and runs.
  bool IsShoreWaveAgentValid() const;
  engine::Material* FindShoreWaveAgentMat(bool bMatInstance = false);
  void DestroyShoreWaveAgent() {}

  void Update() override { UpdateShoreWaveAgent(); }

 private:
  engine::Ref<XWaterShoreWaveMeta> parentShore;
  bool shoreWaveAgentInited = false;
  int mColorId = -1;
};
