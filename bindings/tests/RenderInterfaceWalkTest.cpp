// The whole rendering and environment interface as the scripts see it: each of its classes
// offers exactly its listed members under its script name with their kinds, and each
// enumeration its values.
#include <gtest/gtest.h>

#include "bindings/tests/InterfaceWalk.h"

namespace {

using wrapstest::Listed;

// Pins down the script side of the rendering and environment classes from a single table. A row
// gives a script name, a kind of member and the space-separated names of that kind, so a class
// takes one row for each kind it has. The first test hands the table to CheckClasses and the
// component list to CheckComparesByIdentity; the second hands the same table to CheckEnumerations,
// so class rows and enumeration rows sit side by side. Names are spelled as scripts write them,
// nested ones with dots, as in Tovrin.PostExtra.TonemappingColorGrading.LUTSettings. Both tests
// read the table without changing it, so their order does not matter.
const Listed kListed[] = {
    {"Tovrin.XShadowLight", "functions", "ApplySlgModelMeta"},
    {"Tovrin.XShadowLight", "read-write", "shadowColor shadowLightDir shadowFadeOut shadowLenDelta shadowLenMax"},
    {"Tovrin.XPostExtraUtility", "new", "New"},
    {"Tovrin.XPostExtraUtility", "static functions", "Get"},
    {"Tovrin.XMaterialUtility", "new", "New"},
    {"Tovrin.XMaterialUtility", "static functions", "ClearMaterialsUtil InitMaterialsUtil"},
    {"Tovrin.XMaterialUtility", "static read-write", "TonemappingColorGradingMat SkinGrayGraphicMat"},
    {"Tovrin.XPostProcess", "functions",
     "DoPostProcessClearResources DoPostProcessDisable DoPostProcessEnable DoPostProcessAwake DoPostProcessStart "
     "CheckSupported ResetPostOrders PostDepthRebuild"},
    {"Tovrin.XPostProcess", "static functions", "Get DestroyXPostProcess InitXPostProcess"},
    {"Tovrin.XPostProcess", "read-write",
     "postQuality postRenderOrders radialDarkParam filmGrainParam colorGradingParam darkParam bloomParam bloomVar "
     "grayParam saturationParam radialBlurParam chromaticDispersionParam fogParam fogOfWarParam fogOfWarVar "
     "fxaaParam cameraShotParam cameraShotVar dofParam postProcessMat postCamera postUseXDepth radialDark "
     "filmGrain colorGrading dark bloom gray saturation radialBlur chromaticDispersion fog fogOfWar FXAA "
     "cameraShot depthOfField"},
    {"Tovrin.XPostProcess", "static read-write", "StaticResInited FilmGrainNoiseTexures"},
    {"Tovrin.XPostProcess", "static read-only", "postTextureDir"},
    {"Tovrin.XPostQuality", "enum values", "Low=0 Normal=1 High=2"},
    {"Tovrin.XPostType", "enum values",
     "None=0 RadialDark=1 Dark=2 Bloom=3 DepthOfField=4 CameraShot=5 Gray=6 Saturation=7 ChromaticDispersion=8 "
     "RadialBlur=9 ColorGrading=10 FilmGrain=11 Fog=12 FogOfWar=13 FXAA=14 EnumCount=15"},
    {"Tovrin.XPostFXAAParam", "new", "New"},
    {"Tovrin.XPostFXAAParam", "read-write",
     "fxaaLuminanceMode contrastThreshold relativeThreshold subpixelBlending fxaaLvHigh fxaaGammaBlend "
     "fxaaKeepAlpha"},
    {"Tovrin.XPostFXAA_LuminanceMode", "enum values", "InAlpha=0 InGreen=1 Calculate=2"},
    {"Tovrin.XPostBloomParam", "new", "New"},
    {"Tovrin.XPostBloomParam", "read-write",
     "bloomTint bloomThreshold bloomIntensity bloomSoftness bloomSamples bloomBlurRadius"},
    {"Tovrin.XPostGrayParam", "new", "New"},
    {"Tovrin.XPostGrayParam", "read-write", "targetVal duration curVal"},
    {"Tovrin.XPostSaturationParam", "new", "New"},
    {"Tovrin.XPostSaturationParam", "read-write", "targetVal duration curVal"},
    {"Tovrin.XPostDarkParam", "new", "New"},
    {"Tovrin.XPostDarkParam", "read-write", "targetVal duration curVal"},
    {"Tovrin.XPostRadialDarkParam", "new", "New"},
    {"Tovrin.XPostRadialDarkParam", "read-write",
     "duration targetVal vignetteColor vignetteCenter vignetteIntensity vignetteSmoothness vignetteRoundness"},
    {"Tovrin.XPostFilmGrainParam", "new", "New"},
    {"Tovrin.XPostFilmGrainParam", "read-write", "duration targetVal filmGrainIntensity filmGrainTiling"},
    {"Tovrin.XPostFogParam", "new", "New"},
    {"Tovrin.XPostFogParam", "read-write",
     "distanceFog fogMode fogColor fogStartDistance fogEndDistance fogDensity fogUseClipSpace heightFog heightFogY "
     "heightFogDensity fogWithSkybox paramChanged targetVal duration curVal"},
    {"Tovrin.XPostFogOfWarParam", "new", "New"},
    {"Tovrin.XPostFogOfWarParam", "read-write",
     "fogSizeX fogSizeZ fogCenterPos fogDataTexW fogDataTexH blurOffset blurSamples blurDownRate fogColor fogMini "
     "fogMiniTexSize paramChanged targetVal duration curVal"},
    {"Tovrin.XPostFogOfWarVar", "new", "New"},
    {"Tovrin.XPostFogOfWarVar", "functions",
     "ClearTexx2DPool Clear GetTexx2DPoolUsedCount GetTexx2DPoolLastUsedTex FreeTexx2DInPool "
     "SetTexx2DInPoolVisible"},
    {"Tovrin.XPostFogOfWarVar", "read-write",
     "dataTex2D dataSrcRT dataWorkRT dataMiniRT texx2DPool miniImgParent miniRawImg texxDoneFunc"},
    {"Tovrin.XPostRadialBlurParam", "new", "New"},
    {"Tovrin.XPostRadialBlurParam", "read-write", "targetVal duration blur blurCtX blurCtY blurCount"},
    {"Tovrin.XPostChromaticDispersionParam", "new", "New"},
    {"Tovrin.XPostChromaticDispersionParam", "read-write", "targetVal duration blur blurX blurY"},
    {"Tovrin.XPostCameraShotParam", "new", "New"},
    {"Tovrin.XPostCameraShotParam", "read-write",
     "blurDownRate blurOffset blurSamples maxSize widthScaleRate heightScaleRate"},
    {"Tovrin.XPostCameraShotVar", "new", "New"},
    {"Tovrin.XPostCameraShotVar", "functions",
     "ClearShotCam ClearShotTex2d ClearSaveShotRT Clear IsSaveShot AddShotCam GetShotTexUsedCount "
     "GetShotLastUsedTex FreeShotUsedTex CameraShotTexture2DVisible"},
    {"Tovrin.XPostCameraShotVar", "read-write",
     "shotCamList saveshotRT camerashotRT1 camerashotRT2 camerashotTexPool shotCopyObj shotCopyCamera "
     "shotImageParent shotImage shotFilePath shotDoneFunc"},
    {"Tovrin.XPostCameraShotVar", "constants", "camMaskUndef=-11"},
    {"Tovrin.XPostCameraShotVar_cam", "new", "New"},
    {"Tovrin.XPostCameraShotVar_cam", "read-write", "shotCamera camMask camCanvasList"},
    {"Tovrin.XPostEffectCameraShot", "new", "New"},
    {"Tovrin.XPostEffectCameraShot", "functions",
     "OnPostEffectDestroy OnPostEffectDisable OnPostEffectEnable OnPostRendered ShowCameraShot"},
    {"Tovrin.XDepthTexture", "functions", "Rebuild"},
    {"Tovrin.XDepthTexture", "read-write", "depthQuality"},
    {"Tovrin.XDeviceFps", "functions", "DoFpsSamplingBegin"},
    {"Tovrin.XDeviceFps", "static functions", "SetFpsSampling"},
    {"Tovrin.XDeviceFps", "read-write", "fpsAverageLast"},
    {"Tovrin.XDeviceFps", "constants", "FPS_INTERVAL=0.3 FPS_SAMPLE_CNT=8"},
    {"Tovrin.XDeviceFps", "delegate constructors", "OnDeviceFpsSampling"},
    {"Tovrin.XDeviceMemory", "functions", "SetMemoryCheck"},
    {"Tovrin.XDeviceMemory", "static functions", "DoMemoryCheck"},
    {"Tovrin.XDeviceMemory", "static read-write", "checkSecond"},
    {"Tovrin.XDeviceMemory", "constants", "CHECK_SECOND_DEFAULT=3"},
    {"Tovrin.XDeviceShake", "functions", "Clear DoShakeBegin"},
    {"Tovrin.XDeviceShake", "static functions", "SetShakeShake"},
    {"Tovrin.XDeviceShake", "read-write", "luaFunc"},
    {"Tovrin.XDeviceShake", "constants", "SHAKESHAKE_TIMEOUT=10 SHAKESHAKE_FACTOR=1.7"},
    {"Tovrin.XDeviceShake", "delegate constructors", "OnShakeShake"},
    {"Tovrin.XDeviceRenderScore", "functions", "DoDeviceRenderScore"},
    {"Tovrin.XDeviceRenderScore", "static functions", "SetDeviceRenderScore"},
    {"Tovrin.XDeviceRenderScore", "read-write",
     "sampleFrameCnt sampleMeshCnt renderPosition renderScore renderScoreVal isRendering"},
    {"Tovrin.XDeviceRenderScore", "delegate constructors", "OnDeviceRenderScore"},
    {"Tovrin.XDeviceGpuInstancing", "functions", "DoDestroy DoDeviceGpuInstancing"},
    {"Tovrin.XDeviceGpuInstancing", "static functions", "SetDeviceGpuInstancing"},
    {"Tovrin.XDeviceGpuInstancing", "read-write",
     "texWidth texHeight meshRadius meshTriangleCount testMode supportsInstancingRet workTex workRT workMesh "
     "workMat"},
    {"Tovrin.XDeviceGpuInstancing", "read-only", "theWorkLayer"},
    {"Tovrin.XDeviceGpuInstancing", "delegate constructors", "OnDeviceGpuInstancing"},
    {"Tovrin.XLightmapManager", "functions",
     "ClearLightFog ClearAllSceneLightmap ClearSceneLightmap RemoveSceneLightmap FindSceneLightmapIndex "
     "LoadSceneLightmap"},
    {"Tovrin.XLightmapManager", "static functions", "ClearLightmapSettings"},
    {"Tovrin.XLightmapManager", "read-only", "sceneLightmapCount"},
    {"Tovrin.XLightmapManager", "delegate constructors", "OnSceneLightmapLoaded"},
    {"Tovrin.XLightmapAgent", "functions", "ClearLightmap ApplyLightmap CombineLightmapStaticMesh"},
    {"Tovrin.XLightmapAgent", "read-write",
     "lightmapMgr lightmapKey mapName resTag affectStaticBatch combineStaticMesh prefabRootObj"},
    {"Tovrin.XPostParamBase", "new", "New"},
    {"Tovrin.XPostVarBase", "new", "New"},
    {"Tovrin.XPostEffectBase", "new", "New"},
    {"Tovrin.XPostEffectBase", "functions",
     "SetXPostProcess OnPostEffectDestroy OnDrawGizmosSelected OnPostEffectDisable OnPostEffectEnable "
     "InitPostEffect IsEffectReady SetPostEffectEnable"},
    {"Tovrin.XPostEffectBase", "read-write", "effectType effectTitle effectEnable"},
    {"Tovrin.PostExtra.TonemappingColorGrading", "functions", "SetDirty SetTonemapperDirty BakeLUT"},
    {"Tovrin.PostExtra.TonemappingColorGrading", "read-write", "eyeAdaptation tonemapping colorGrading lut"},
    {"Tovrin.PostExtra.TonemappingColorGrading", "read-only",
     "material isGammaColorSpace lutSize validRenderTextureFormat validUserLutSize"},
    {"Tovrin.PostExtra.TonemappingColorGrading.LUTSettings", "new", "New"},
    {"Tovrin.PostExtra.TonemappingColorGrading.LUTSettings", "read-write", "enabled texture contribution"},
    {"Tovrin.PostExtra.TonemappingColorGrading.LUTSettings", "static read-only", "defaultSettings"},
    {"Tovrin.XEffect.XEffectMeta", "functions",
     "InitComponents Animator_enable Animator_speed Animation_speed Animation_time"},
    {"Tovrin.XEffect.XEffectMeta", "read-write", "effectQuality effectParticles effectAnimatorList effectAnimationList"},
    {"Tovrin.XEffect.XEffectQuality", "enum values", "Default=0 Low=1 High=2"},
};

// Engine components: they compare by identity.
const char* const kEngineComponents[] = {
    "Tovrin.XShadowLight",        "Tovrin.XPostProcess",     "Tovrin.XDepthTexture",
    "Tovrin.XDeviceFps",          "Tovrin.XDeviceMemory",    "Tovrin.XDeviceShake",
    "Tovrin.XDeviceRenderScore",  "Tovrin.XDeviceGpuInstancing", "Tovrin.XLightmapManager",
    "Tovrin.XLightmapAgent",      "Tovrin.PostExtra.TonemappingColorGrading", "Tovrin.XEffect.XEffectMeta"};

// Adds no state of its own; the Check calls in both tests are inherited from InterfaceWalk.
// GoogleTest builds a new fixture object for each test, so nothing that one walk keeps in the
// object reaches the next. Being a struct, it inherits publicly, and the test bodies, which are
// classes derived from it, can call the inherited checks directly.
struct RenderInterface : wrapstest::InterfaceWalk {
  // TEST_F constructs the fixture without arguments, so the name for the base has to be fixed
  // here. The other fixtures in this directory's tests hand their own base a name in the same way,
  // such as resscenewraps or reswraps, and the names in use all differ.
  RenderInterface() : InterfaceWalk("renderinterface") {}
};

// A class with several kinds is spread over rows that repeat its name: Tovrin.XDeviceFps has five,
// from functions to delegate constructors. Long lists are adjacent string literals that the
// compiler joins with nothing between them, so a piece that is followed by another must end in a
// space. Without it DoPostProcessStart and CheckSupported would become one name that no class has.
// Constants carry their value after an equals sign, as in FPS_SAMPLE_CNT=8, so a changed value has
// to be changed in the table too.
TEST_F(RenderInterface, EveryClassOffersExactlyItsListedMembers) {
  // The two numbers agree with the table: 34 different names have rows of ordinary members, and 4
  // have an enum values row, namely XPostQuality, XPostType, XPostFXAA_LuminanceMode and
  // XEffectQuality. Several rows of one class count once, so a further kind for a known class
  // leaves the numbers alone, while a new class or enumeration moves one of them.
  CheckClasses(kListed, 34, 4);
  // The list holds 12 names, and these are exactly the classes in the table without a new row; the
  // other 22 classes all offer New. A component added to the table belongs in this list as well,
  // since nothing here derives the list from the table and a forgotten name would simply go
  // without the identity check.
  CheckComparesByIdentity(kEngineComponents);
}

// Uses the same table as the class test, where an enumeration is a row of the kind enum values
// with name=value pairs. The values run upwards from 0 without gaps. In XPostType the closing
// EnumCount=15 equals the number of entries before it, None=0 to FXAA=14, so a new effect type
// placed before it needs its own pair and also raises EnumCount to 16.
TEST_F(RenderInterface, EveryEnumerationReadsItsListedValues) { CheckEnumerations(kListed); }

}  // namespace
