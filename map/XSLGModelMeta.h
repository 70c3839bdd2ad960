#pragma once
// XSLGModelMeta: a unit on the strategy map. Its clips were baked ahead of time into one
// animation texture; the component chooses the clip, advances its time, turns time into a texture
// row, cross-fades between clips and hands the rows to the shader through one property block
// shared by all the model's mesh renderers (bakerMatBlock). Or it drives the model's animation
// state machines (Animator mode). It also carries the model's look: shadow (a quad object, or a
// plane shadow drawn by the model's shader from light values), halo, tint, specular highlight
// and sorting.
//
// What a GPU would do with the block is not done here: the block's values are what a shader
// would read, and each renderer counts how often the block was applied to it.
//
// Per frame, while enabled: the baked update (bone-bake mode only) and one step of the clip
// rotation. The block is applied only when the frame row changes, during a cross-fade, or when
// the plane shadow's values changed; an unchanged frame costs a comparison and no allocation.
// Disabling the component runs one last update without a cross-fade row.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Vector.h"
#include "engine/Vector2Int.h"
#include "foundation/XMapModelBase.h"
#include "foundation/XSortingLayer.h"
#include "render/XShadowLight.h"

struct XSkinClipData;

enum class XSLGAnimMode : int32_t { None = 0, Animation = 1, Animator = 2, AnimBakeVertex = 3, AnimBakeBone = 4 };
// None: the clip's own loop flag decides.
enum class XSLGAnimPlayMode : int32_t { None = 0, Loop = 1, Once = 2 };
// Quad: a separate shadow quad object; Plane: drawn by the model's shader from "_ShadowLightDir",
// "_ShadowColor" and "_ShadowFadeOut"; Light: left to the scene's shadow light.
enum class XSLGAnimShadowMode : int32_t { None = 0, Quad = 1, Plane = 2, Light = 3 };

// One baked clip of one model.
struct XSLGModelMeta_AnimSkinMat {
  int32_t animId = 0;
  bool animLoop = false;
  float animLength = 0;     // stored, not used by playback
  int32_t animFps = 0;      // the bake rate; stored, not used by playback
  int32_t animFrameCount = 0;
  float animFrameTime = 0;  // stored, not used by playback
  engine::Vector2Int animTexPos;  // texel column and row of the clip's first frame
  std::vector<std::string> animSkinNameList;
  std::vector<std::shared_ptr<engine::Material>> animSkinMatList;

  void AddAnimSkinMat(std::string skinName, std::shared_ptr<engine::Material> mat);
  float CalcAnimFrameX(int32_t texWidth) const;
  float CalcAnimFrameY(int32_t texHeight, int32_t frameIndex) const;
};

// The model's specular settings: the material's own values and the scripts' values.
struct XSLGModelMeta_Specular {
  static constexpr const char* SpecularColor = "_SpecularColor";
  static constexpr const char* SpecularArgs = "_SpecularArgs";
  static constexpr const char* SpecularScaleOffset = "_SpecularCap_ScaleOffset";

  engine::Color specColor = engine::Color::white();
  engine::Vector4 specArgs{0, 0.1f, 0, 0};
  engine::Vector4 speScaleOffset{0.5f, 0.5f, 0, 0.5f};
  engine::Vector4 specArgsNew{0, 0, 0, 0};         // power, gloss, 0, 0
  engine::Vector4 speScaleOffsetNew{0, 0, 0, 0};
};

class XSLGModelMeta : public XMapModelBase {
 public:
  using AnimSkinMat = XSLGModelMeta_AnimSkinMat;
  using AnimSkinMatPtr = std::shared_ptr<AnimSkinMat>;

  // ---- animation fields, in their stored order ----
  engine::Ref<engine::GameObject> modelRoot;
  XSLGAnimMode modelAnimMode = XSLGAnimMode::None;
  bool modelIsInited = false;
  std::vector<engine::Ref<engine::MeshRenderer>> modelMeshRenderList;
  std::vector<engine::Ref<engine::MeshFilter>> modelMeshFilterList;
  std::vector<int32_t> animatorGroupIdList;
  std::vector<std::string> animatorGroupIdPathList;
  std::vector<engine::Ref<engine::Animator>> animatorList;
  int32_t runtimeAnimId = 0;
  int32_t runtimeAnimGroupId = -1;
  engine::Ref<engine::RuntimeAnimatorController> runtimeAnimCtrl;
  std::vector<int32_t> bakerAnimIdList;
  std::vector<AnimSkinMatPtr> bakerAnimIdMatList;
  engine::Vector2Int bakerAnimTexSize;
  int32_t bakerCurAnimId = 0;
  float bakerPlayTime = -1;
  int32_t bakerPlayFrameIndex = -1;
  float bakerOffsetRand = 0;
  XSLGAnimPlayMode bakerAnimPlayMode = XSLGAnimPlayMode::None;
  int32_t bakerFrameDefault = 1000;
  int32_t bakerPlayFps = 30;
  bool bakerAnimPlayDone = false;
  float bakerAnimTransition = 0.25f;
  bool bakerAnimTransitioning = false;
  int32_t bakerPrevAnimId = 0;
  int32_t bakerPrevFrameIndex = -1;
  float bakerAnimTransitionTime = -1;
  AnimSkinMatPtr bakerPrevAnimInfo;
  engine::Vector4 bakerAnimFrameUV{0, 0, 0, 0};
  int32_t bakerInWebGLOsId = 0;
  engine::Color modelColor = engine::Color::white();
  std::shared_ptr<XSLGModelMeta_Specular> modelSpecular;
  bool bakerAnimLooping = false;
  float bakerAnimLoopTime = 10;
  float baseBakerAnimLoopTime = 10;
  float bakerAnimLoopPassTime = 0;
  int32_t bakerAnimLoopIndex = 0;
  std::optional<std::vector<int32_t>> bakerAnimLoopIdList;  // created at start

  // ---- look fields (shadowColor, shadowLightDir, shadowFadeOut and bakerMatBlock come from
  // the base, where the shadow light reaches them) ----
  engine::Ref<engine::GameObject> shadowObject;
  engine::Ref<engine::MeshRenderer> shadowRenderer;
  engine::Ref<XShadowLight> shadowLight;
  engine::Ref<engine::GameObject> haloObject;
  engine::Ref<engine::MeshRenderer> haloRenderer;
  XSortingLayer modelSortingLayer = XSortingLayer::Undefined;
  int32_t modelSortingOrderId = 0;

  // ---- animation ----
  // Clears the group and clip lists, sets the mode and collects the state machines, mesh
  // renderers and mesh filters of the object and its children, inactive ones included. The
  // play state and modelIsInited stay.
  void InitModelMeta(XSLGAnimMode animMode);
  // The start step; once (later calls return at once).
  void OnModelMetaStart();
  // False when both ids equal the last request; true otherwise.
  bool PlayModelAnim(int32_t animId, XSLGAnimPlayMode loopMode = XSLGAnimPlayMode::None, int32_t animGroupId = 0,
                     bool bSwitch = false);
  // A new start phase, uniform in [0, 1) seconds, from the engine's random generator.
  void SetAnimRandFactor();
  void SetCurBakeRunAnimId(const AnimSkinMatPtr& bakeAnim);
  void ResetBakeRunAnim();
  bool BakerCurAnimIsLoop(const AnimSkinMat* bakeAnim) const;
  // Files a baked clip: a new record for a new clip id, then the skin and its material.
  void AddBakerAnimMat(const XSkinClipData& clipData, const std::string& skinName);
  AnimSkinMatPtr FindBakerAnimMat(int32_t animId) const;
  void RemoveBakerAnimMat(int32_t animId);
  void SetBakerAnimLoop(bool bBakerAnimLoop, int32_t loopTime = 0, int32_t animId1 = 0, int32_t animId2 = 0,
                        int32_t animId3 = 0, int32_t animId4 = 0, int32_t animId5 = 0);
  void OnModelUpdateLoop();
  void AddAnimGroup(int32_t key, std::string path);
  std::optional<std::string> FindAnimGroup(int32_t key) const;

  // The cached record of bakerCurAnimId (looked up when none is cached).
  AnimSkinMat* bakerCurAnimInfo();
  // The per-frame baked update.
  void OnModelUpdate(float deltaTime);
  int32_t OnModelPlayFrame(float deltaTime);
  int32_t BakerCalcPlayFrame(const AnimSkinMat& record, float deltaTime);
  float BakerCalcPlayLength(const AnimSkinMat& record) const;
  bool OnModelAnimTransition(float deltaTime);
  void OnModelAnimDone();
  // Sets bakerMatBlock on every live renderer of modelMeshRenderList.
  void UpdateRenderMatBlock();

  // ---- look ----
  XSLGAnimShadowMode bakerShadowMode() const { return mShadowMode; }
  void set_bakerShadowMode(XSLGAnimShadowMode mode);
  XSLGAnimShadowMode appliedShadowMode() const { return mAppliedShadowMode; }
  void SetBackerShadowVisible(bool bVisible, XSLGAnimShadowMode shadowMode = XSLGAnimShadowMode::Quad);
  void SetBackerShadowLight(XShadowLight* light);
  void SetModelColor(engine::Color col);
  void SetModelSpecular(bool bShow, float specOffsetX, float specOffsetY, float specOffsetZ, float specOffsetW,
                        const std::optional<std::string>& specColor = std::nullopt, float specPower = 0.1f,
                        float specGloss = 0.1f);
  bool haloVisible() const { return mHaloVisible; }
  void set_haloVisible(bool visible);
  void SetBackerHaloVisible(bool visible) { set_haloVisible(visible); }
  engine::Color haloColor() const { return mHaloColor; }
  void SetHaloColor(engine::Color color);
  void SetHaloScale(float val);
  void UpdateModelSortingLayer();
  void ExChangeSorting(XSortingLayer sortingLayer, int32_t sortingOrderId);

  void Edit_SetBackerShadowObj(engine::GameObject* obj);
  void Edit_SetBackerHaloObj(engine::GameObject* obj);
  XSLGAnimShadowMode BeforeBakerShadowChange(XSLGAnimShadowMode newMode) const;
  void OnBakerShadowChange(XSLGAnimShadowMode oldShadowMode);
  bool UpdatePlaneShadowInfo();
  void OnModelColorChanged();
  engine::Material* GetModelBodyMat() const;
  // The halo's overrides, made on first use.
  engine::MaterialPropertyBlock& colorMatBlock();

  // The steps that switch a clip material to the web platform's low bone-animation shader and
  // apply its keyword for an os id (the platform layer's by default; tests record them).
  struct WebMaterialSteps {
    void (*switchLowShader)(engine::Material* material);
    void (*keyword)(engine::Material* material, int osId);
  };
  static WebMaterialSteps gWebMaterialSteps;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  bool IsBakedMode() const;
  // False (with one warning per model) while a side of bakerAnimTexSize is below 1.
  bool TexSizeUsable();

  AnimSkinMatPtr mCurAnimInfo;
  XSLGAnimShadowMode mShadowMode = XSLGAnimShadowMode::Quad;
  XSLGAnimShadowMode mAppliedShadowMode = XSLGAnimShadowMode::Quad;
  bool mHaloVisible = false;
  engine::Color mHaloColor = engine::Color::white();
  std::unique_ptr<engine::MaterialPropertyBlock> mColorMatBlock;
  bool mTexSizeWarned = false;
};
