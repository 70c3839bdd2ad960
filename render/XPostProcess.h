#pragma once
// XPostProcess: the component a camera carries to run full-screen image effects over what it
// rendered. It owns one effect object per type, a parameter record per effect (variable records
// for three), the order in which the effects run, a switch (flag) per effect, the main material
// ("QV/PostProcess") and the own depth buffer. After the camera rendered, the switched-on effects
// run in order, handing the image on by swapping the camera's image and one work texture of the
// frame pool, and the result is copied to the camera's output; the frame pool is emptied after
// every rendered frame. Main thread only.
//
// Own depth buffer (postUseXDepth): the camera renders into a colour target of its full pixel
// size and a depth target (scaled and capped by postQuality); a command buffer copies the depth
// after the opaque geometry into a 16-bit float texture published every frame as
// "_CameraDepthTexture", and the chain reads its image from the colour target.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"
#include "render/XPostEffectBase.h"
#include "render/XPostParams.h"
#include "render/XPostTypes.h"

class XPostEffectBloom;
class XPostEffectDark;
class XPostEffectDepthOfField;
class XPostEffectGray;
class XPostEffectSaturation;
class XPostEffectRadialDark;
class XPostEffectRadialBlur;
class XPostEffectChromaticDispersion;
class XPostEffectCameraShot;
class XPostEffectColorGrading;
class XPostEffectFilmGrain;
class XPostEffectFog;
class XPostEffectFogOfWar;
class XPostEffectFXAA;

class XPostProcess : public engine::MonoBehaviour {
 public:
  static constexpr const char* postTextureDir = "post/res/texture/";
  static constexpr const char* postRTName_worker = "XPostWorker";
  static constexpr const char* PostDepthName_CmdBuffer = "PostDepthCmdBuffer";
  static constexpr const char* PostDepthName_ColorRT = "PostDepthColorRT";
  static constexpr const char* PostDepthName_DepthRT = "PostDepthDepthRT";
  static constexpr const char* PostDepthName_Texture = "PostDepthTexture";
  static constexpr int kFoldoutCount = 15;

  using TextureList = std::vector<std::shared_ptr<engine::Texture>>;
  // The shared film-grain noise textures are all loaded.
  static bool StaticResInited;
  // The loaded noise textures, in load order; null once dropped.
  static std::shared_ptr<TextureList> FilmGrainNoiseTexures;

  XPostProcess();
  ~XPostProcess() override;

  // The component on the object; with none and bAutoCreate a new one, else null.
  static XPostProcess* Get(engine::GameObject* go, bool bAutoCreate = true);
  // Loads the four film-grain noise textures once.
  static void InitXPostProcess();
  // Destroys the shared post materials, drops the film-grain list and clears StaticResInited.
  static void DestroyXPostProcess();

  void DoPostProcessAwake();
  void DoPostProcessStart() {}
  bool DoPostProcessEnable(bool isOnValidate = false);
  void DoPostProcessDisable();
  void DoPostProcessClearResources();
  bool CheckSupported();
  void ResetPostOrders();
  void PostDepthRebuild();

  // The camera worked on: the one set, else this object's camera (read when first needed).
  engine::Camera* postCamera();
  void set_postCamera(engine::Camera* cam) { mPostCamera = engine::Ref<engine::Camera>(cam); }

  bool postUseXDepth() const { return mPostUseXDepth; }
  // True rebuilds the own depth buffer, false destroys it.
  void set_postUseXDepth(bool on);

  // ---- Flags. Writing one switches its effect (when it exists) at once.
  bool GetFlag(XPostType type) const;
  void SetFlag(XPostType type, bool on);
  bool radialDark() const { return GetFlag(XPostType::RadialDark); }
  void set_radialDark(bool b) { SetFlag(XPostType::RadialDark, b); }
  bool filmGrain() const { return GetFlag(XPostType::FilmGrain); }
  void set_filmGrain(bool b) { SetFlag(XPostType::FilmGrain, b); }
  bool colorGrading() const { return GetFlag(XPostType::ColorGrading); }
  void set_colorGrading(bool b) { SetFlag(XPostType::ColorGrading, b); }
  bool dark() const { return GetFlag(XPostType::Dark); }
  void set_dark(bool b) { SetFlag(XPostType::Dark, b); }
  bool bloom() const { return GetFlag(XPostType::Bloom); }
  void set_bloom(bool b) { SetFlag(XPostType::Bloom, b); }
  bool gray() const { return GetFlag(XPostType::Gray); }
  void set_gray(bool b) { SetFlag(XPostType::Gray, b); }
  bool saturation() const { return GetFlag(XPostType::Saturation); }
  void set_saturation(bool b) { SetFlag(XPostType::Saturation, b); }
  bool radialBlur() const { return GetFlag(XPostType::RadialBlur); }
  void set_radialBlur(bool b) { SetFlag(XPostType::RadialBlur, b); }
  bool chromaticDispersion() const { return GetFlag(XPostType::ChromaticDispersion); }
  void set_chromaticDispersion(bool b) { SetFlag(XPostType::ChromaticDispersion, b); }
  bool fog() const { return GetFlag(XPostType::Fog); }
  void set_fog(bool b) { SetFlag(XPostType::Fog, b); }
  bool fogOfWar() const { return GetFlag(XPostType::FogOfWar); }
  void set_fogOfWar(bool b) { SetFlag(XPostType::FogOfWar, b); }
  bool FXAA() const { return GetFlag(XPostType::FXAA); }
  void set_FXAA(bool b) { SetFlag(XPostType::FXAA, b); }
  // Writing it also arms one new shot.
  bool cameraShot() const { return GetFlag(XPostType::CameraShot); }
  void set_cameraShot(bool b);
  bool depthOfField() const { return GetFlag(XPostType::DepthOfField); }
  void set_depthOfField(bool b) { SetFlag(XPostType::DepthOfField, b); }

  // ---- Settings and records
  XPostQuality postQuality = XPostQuality::Normal;
  std::vector<XPostType> postRenderOrders;
  // The editor's fold state per type; nothing at run time reads it.
  std::vector<bool> postFoldout;
  bool postGetFoldout(XPostType postType) const;
  // Pads the list with false up to 15 entries first.
  void postSetFoldout(XPostType postType, bool b);

  std::shared_ptr<XPostRadialDarkParam> radialDarkParam = std::make_shared<XPostRadialDarkParam>();
  std::shared_ptr<XPostFilmGrainParam> filmGrainParam = std::make_shared<XPostFilmGrainParam>();
  std::shared_ptr<XPostColorGradingParam> colorGradingParam = std::make_shared<XPostColorGradingParam>();
  std::shared_ptr<XPostDarkParam> darkParam = std::make_shared<XPostDarkParam>();
  std::shared_ptr<XPostBloomParam> bloomParam = std::make_shared<XPostBloomParam>();
  std::shared_ptr<XPostBloomVar> bloomVar = std::make_shared<XPostBloomVar>();
  std::shared_ptr<XPostGrayParam> grayParam = std::make_shared<XPostGrayParam>();
  std::shared_ptr<XPostSaturationParam> saturationParam = std::make_shared<XPostSaturationParam>();
  std::shared_ptr<XPostRadialBlurParam> radialBlurParam = std::make_shared<XPostRadialBlurParam>();
  std::shared_ptr<XPostChromaticDispersionParam> chromaticDispersionParam =
      std::make_shared<XPostChromaticDispersionParam>();
  std::shared_ptr<XPostFogParam> fogParam = std::make_shared<XPostFogParam>();
  std::shared_ptr<XPostFogOfWarParam> fogOfWarParam = std::make_shared<XPostFogOfWarParam>();
  std::shared_ptr<XPostFogOfWarVar> fogOfWarVar = std::make_shared<XPostFogOfWarVar>();
  std::shared_ptr<XPostFXAAParam> fxaaParam = std::make_shared<XPostFXAAParam>();
  std::shared_ptr<XPostCameraShotParam> cameraShotParam = std::make_shared<XPostCameraShotParam>();
  std::shared_ptr<XPostCameraShotVar> cameraShotVar = std::make_shared<XPostCameraShotVar>();
  std::shared_ptr<XPostDepthOfFieldParam> dofParam = std::make_shared<XPostDepthOfFieldParam>();

  // ---- Effects (created by DoPostProcessAwake)
  std::shared_ptr<XPostEffectRadialDark> radialDarkEffect;
  std::shared_ptr<XPostEffectFilmGrain> filmGrainEffect;
  std::shared_ptr<XPostEffectColorGrading> colorGradingEffect;
  std::shared_ptr<XPostEffectDark> darkEffect;
  std::shared_ptr<XPostEffectBloom> bloomEffect;
  std::shared_ptr<XPostEffectGray> grayEffect;
  std::shared_ptr<XPostEffectSaturation> saturationEffect;
  std::shared_ptr<XPostEffectRadialBlur> radialBlurEffect;
  std::shared_ptr<XPostEffectChromaticDispersion> chromaticDispersionEffect;
  std::shared_ptr<XPostEffectFog> fogEffect;
  std::shared_ptr<XPostEffectFogOfWar> fogOfWarEffect;
  std::shared_ptr<XPostEffectFXAA> fxaaEffect;
  std::shared_ptr<XPostEffectCameraShot> cameraShotEffect;
  std::shared_ptr<XPostEffectDepthOfField> dofEffect;

  std::shared_ptr<engine::Material> postProcessMat;
  // The effects by type, in creation order.
  std::vector<std::pair<XPostType, std::shared_ptr<XPostEffectBase>>> postEffectDict;
  bool awakeInited = false;

  // The own depth buffer.
  std::shared_ptr<engine::RenderTexture> postDepthTexture, postDepthColorRT, postDepthDepthRT;
  std::shared_ptr<engine::CommandBuffer> postDepthCmdBuffer;

  // The effect of that type as T; null when absent or of another class.
  template <class T>
  std::shared_ptr<T> FindPostEffect(XPostType postType) const {
    for (const auto& [type, effect] : postEffectDict)
      if (type == postType) return std::dynamic_pointer_cast<T>(effect);
    return nullptr;
  }

  // The chain's step after the camera rendered: source is its image, destination its output.
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  template <class T>
  std::shared_ptr<T> AddPostEffect(XPostType postType);
  std::shared_ptr<engine::RenderTexture> GetWorkRTByQuality(engine::RenderTexture* source);
  void PostDepthCreate();
  void PostDepthDestroy();
  std::shared_ptr<engine::RenderTexture> PostDepthGetRTByQuality(bool fixSize, const std::string& name, int w,
                                                                 int h, engine::RenderTextureFormat format,
                                                                 int depth = 0);
  void OnPreRenderCamera();
  bool* FlagSlot(XPostType type);
  void Hook(bool on);
  void RunStep(XPostType type, engine::RenderTexture*& src, engine::RenderTexture*& work);
  engine::Task CameraShotAtEndOfFrame();

  engine::Ref<engine::Camera> mPostCamera;
  engine::Ref<engine::Camera> mHooked;
  bool mPostUseXDepth = false;
  std::array<bool, static_cast<size_t>(XPostType::EnumCount)> mFlags{};
  bool mCameraShoted = false;
};
