// The rendering classes (and the UI manager's shader setting) as the scripts see them: exactly
// the listed names under their script names, and scripts driving the shadow light, the shared
// materials and the tone-mapping effect.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "map/XSLGModelMeta.h"
#include "render/TonemappingColorGrading.h"
#include "render/XMaterialUtility.h"
#include "render/XPostEffectColor.h"
#include "render/XPostProcess.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "render/XRenderTypes.h"
#include "render/XDeviceFps.h"
#include "render/XLightmapAgent.h"
#include "render/XShadowLight.h"

namespace {

using wrapstest::Words;

// Runs Lua scripts against the bound rendering classes and checks the outcome twice, through Lua
// globals read back with Global and through the native objects the scripts touched. The listing
// tests ask OfferedAt for a map from name to kind and compare whole maps, so a missing name and an
// extra one both fail. The behaviour tests create native objects, push them as Lua globals, run
// one script and then check what it left behind. Shaders and shared materials are static state, so
// the constructor fills the shader set before a test body runs and the destructor empties both.
struct RenderWraps : wrapstest::ScriptWrapsFixture {
  RenderWraps() : ScriptWrapsFixture("renderwraps") {
    XRenderTypes::Register();
    // Added to the static engine set under the name XMaterialUtility itself declares, before a
    // script can ask for the shared gray material. Reading the name from the class keeps the two
    // in step.
    engine::Shader::AddToEngineSet(engine::Shader::Create(XMaterialUtility::SkinGraphicShaderName, {"_Saturation"}));
    // The probe by a dotted path below Tovrin.
    std::string probe = wrapstest::kOfferedProbe;
    // The stock probe looks a class up with one key, so "XEffect.XEffectMeta" would be sought as a
    // single name containing a dot. The replacement compiles and runs "return
    // Tovrin.XEffect.XEffectMeta", which walks the nested tables. If the probe's text changes so
    // that this line is not found, replace gets npos and throws std::out_of_range, so the mismatch
    // shows at once.
    const std::string from = "local C = Tovrin[cls]";
    probe.replace(probe.find(from), from.size(), "local C = loadstring('return Tovrin.' .. cls)()");
    // The 17 characters are exactly "function offered(", so the parameters behind the bracket stay
    // as they are and just the function name changes to the one OfferedAt calls.
    probe.replace(probe.find("function offered("), 17, "function offered_at(");
    state.DoString(probe);
  }
  ~RenderWraps() override {
    // Static state outlives the fixture. Without these two calls the next test would start with
    // this test's materials and with shaders that individual tests added.
    XMaterialUtility::ClearMaterialsUtil();
    engine::Shader::ResetEngineSet();
  }
  // The path is pasted into a single-quoted Lua literal without escaping, so it has to be a plain
  // dotted name. The answer travels through the global __r, which the next call overwrites.
  std::map<std::string, std::string> OfferedAt(const std::string& path) {
    state.DoString("__r = offered_at('" + path + "')");
    return wrapstest::ParseOffered(Global("__r"));
  }
};

// Builds the expected map for a class from its five lists and compares it with the probe's whole
// answer, so a binding added or dropped without a change here fails, with the class path printed.
TEST_F(RenderWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Names are separated by spaces and an empty string means the class has none of that kind. The
  // five lists become the kinds f, rw, r, srw and sr, in that order.
  struct Listed {
    const char* path;
    const char* functions;
    const char* readWrite;
    const char* readOnly;
    const char* staticReadWrite;
    const char* staticReadOnly;
  };
  for (const Listed& l : {
           Listed{"XShadowLight", "ApplySlgModelMeta",
                  "shadowColor shadowLightDir shadowFadeOut shadowLenDelta shadowLenMax", "", "", ""},
           Listed{"XPostExtraUtility", "New Get", "", "", "", ""},
           Listed{"XMaterialUtility", "New ClearMaterialsUtil InitMaterialsUtil", "", "",
                  "TonemappingColorGradingMat SkinGrayGraphicMat", ""},
           Listed{"PostExtra.TonemappingColorGrading", "SetDirty SetTonemapperDirty BakeLUT",
                  "eyeAdaptation tonemapping colorGrading lut",
                  "material isGammaColorSpace lutSize validRenderTextureFormat validUserLutSize", "", ""},
           Listed{"PostExtra.TonemappingColorGrading.LUTSettings", "New", "enabled texture contribution", "", "",
                  "defaultSettings"},
           Listed{"XUIManager", "SetUIDefaultMaterial", "", "", "", "Instance"},
           Listed{"XDeviceFps", "DoFpsSamplingBegin SetFpsSampling OnDeviceFpsSampling", "fpsAverageLast", "", "", ""},
           Listed{"XDeviceMemory", "SetMemoryCheck DoMemoryCheck", "", "", "checkSecond", ""},
           Listed{"XDeviceShake", "Clear DoShakeBegin SetShakeShake OnShakeShake", "luaFunc", "", "", ""},
           Listed{"XDeviceRenderScore", "DoDeviceRenderScore SetDeviceRenderScore OnDeviceRenderScore",
                  "sampleFrameCnt sampleMeshCnt renderPosition renderScore renderScoreVal isRendering", "", "", ""},
           Listed{"XDeviceGpuInstancing", "DoDestroy DoDeviceGpuInstancing SetDeviceGpuInstancing OnDeviceGpuInstancing",
                  "texWidth texHeight meshRadius meshTriangleCount testMode supportsInstancingRet workTex workRT "
                  "workMesh workMat",
                  "theWorkLayer", "", ""},
           Listed{"XEffect.XEffectMeta", "InitComponents Animator_enable Animator_speed Animation_speed Animation_time",
                  "effectQuality effectParticles effectAnimatorList effectAnimationList", "", "", ""},
           Listed{"XLightmapManager",
                  "ClearLightFog ClearAllSceneLightmap ClearSceneLightmap RemoveSceneLightmap FindSceneLightmapIndex "
                  "LoadSceneLightmap ClearLightmapSettings OnSceneLightmapLoaded",
                  "", "sceneLightmapCount", "", ""},
           Listed{"XLightmapAgent", "ClearLightmap ApplyLightmap CombineLightmapStaticMesh",
                  "lightmapMgr lightmapKey mapName resTag affectStaticBatch combineStaticMesh prefabRootObj", "", "", ""},
       }) {
    // Constants are copied from the probe's own answer, so they match whatever their value. Names
    // of another kind are not copied and still have to be listed. A listed name that had become a
    // constant fails too, because the loops below overwrite its kind.
    std::map<std::string, std::string> expected;
    for (const auto& [name, kind] : OfferedAt(l.path))
      if (kind.starts_with("c=")) expected[name] = kind;  // constants are read below
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    EXPECT_EQ(OfferedAt(l.path), expected) << l.path;
  }
  // Engine components compare by identity.
  state.DoString("eq = rawget(Tovrin.XShadowLight, '__eq') ~= nil and "
                 "rawget(Tovrin.PostExtra.TonemappingColorGrading, '__eq') ~= nil");
  // rawget bypasses metamethods, so the test passes just when __eq sits in the class table itself
  // and is not found through a parent.
  EXPECT_EQ(Global("eq"), "true");
}

// Checks values that the listing test lets through unseen, the numbers behind constants and
// enumerations, and then passes a Lua function to native code as a typed callback.
TEST_F(RenderWraps, ProbeConstantsEnumsAndCallbacks) {
  // table.concat accepts numbers as they are, so the constants are compared in Lua's own number
  // format, for example 0.3 and 1.7. The enum results are compared inside Lua, since IntToEnum
  // must return something equal to the named value and not a bare number.
  state.DoString(R"(
    local T = Tovrin
    consts = table.concat({T.XDeviceFps.FPS_INTERVAL, T.XDeviceFps.FPS_SAMPLE_CNT, T.XDeviceMemory.CHECK_SECOND_DEFAULT,
                           T.XDeviceShake.SHAKESHAKE_TIMEOUT, T.XDeviceShake.SHAKESHAKE_FACTOR}, " ")
    local Q = T.XEffect.XEffectQuality
    quality = tostring(Q.IntToEnum(0) == Q.Default and Q.IntToEnum(1) == Q.Low and Q.IntToEnum(2) == Q.High)
    high = Q.IntToEnum(1) ~= Q.High
  )");
  EXPECT_EQ(Global("consts"), "0.3 8 3 10 1.7");
  EXPECT_EQ(Global("quality"), "true");
  EXPECT_EQ(Global("high"), "true");

  // A script function made into the probe's callback type.
  auto* fps = engine::GameObject::Create("probe")->AddComponent<XDeviceFps>();
  // Pushed through its Component base, yet the script below calls DoFpsSamplingBegin on it. The
  // script object therefore has to follow the dynamic type, not the static type of the pointer.
  script::Push(L, static_cast<engine::Component*>(fps));
  lua_setglobal(L, "fps");
  state.DoString(R"(
    got = "none"
    local cb = Tovrin.XDeviceFps.OnDeviceFpsSampling(function(avg, n, secs) got = avg .. " " .. n end)
    fps:DoFpsSamplingBegin(cb, 3, 0.25)
  )");
  // Three samples of 0.25 s at 1/64 s a frame need 16 frames each; 17 leaves one spare frame per
  // sample, 51 in total or about 0.797 s. The step 1/64 is exact in binary, so the summed time
  // carries no rounding error and the average comes out as exactly 64.
  world.StepFrames(3 * 17, 1.0 / 64);
  // The global starts as "none", so this also proves that the callback ran. The 3 is the sample
  // count handed back as the second argument.
  EXPECT_EQ(Global("got"), "64 3");
  EXPECT_EQ(fps->fpsAverageLast, 64);
}

// Native code owns the light and the model, the script changes them, and the native fields are
// read afterwards. This catches a setter that changes a script-side copy and leaves the object
// alone.
TEST_F(RenderWraps, ScriptsDriveTheShadowLightAndTheSharedMaterials) {
  auto* light = engine::GameObject::Create("light")->AddComponent<XShadowLight>();
  auto* model = engine::GameObject::Create("model")->AddComponent<XSLGModelMeta>();
  script::Push(L, static_cast<engine::Component*>(light));
  lua_setglobal(L, "light");
  script::Push(L, static_cast<engine::Component*>(model));
  lua_setglobal(L, "model");
  // The first ApplySlgModelMeta returns true and the second, with nothing changed in between,
  // false. For the shared material, two reads may give different userdata, so "same" accepts raw
  // identity or __eq. Assigning nil drops the material and the next read has to produce another
  // one; the local gray keeps the old one for that comparison. The closing Init and Clear calls
  // just have to run without an error.
  state.DoString(R"(
    light.shadowLenMax = 3
    light.shadowColor = Engine.Color.New(0.5, 0, 0, 1)
    first = light:ApplySlgModelMeta(model)
    again = light:ApplySlgModelMeta(model)
    w = light.shadowFadeOut.w
    local M = Tovrin.XMaterialUtility
    local gray = M.SkinGrayGraphicMat
    same = rawequal(M.SkinGrayGraphicMat, gray) or M.SkinGrayGraphicMat == gray
    M.SkinGrayGraphicMat = nil
    fresh = M.SkinGrayGraphicMat ~= gray
    M.InitMaterialsUtil()
    M.ClearMaterialsUtil()
  )");
  EXPECT_EQ(Global("first"), "true");
  EXPECT_EQ(Global("again"), "false");
  EXPECT_EQ(Global("w"), "1");
  EXPECT_EQ(Global("same"), "true");
  EXPECT_EQ(Global("fresh"), "true");
  EXPECT_EQ(light->shadowLenMax, 3.0f);
  // The colour was set on the light and is read from the model, so it shows that the apply call
  // really carried the value across.
  EXPECT_EQ(model->shadowColor, engine::Color(0.5f, 0, 0, 1));
}

// Follows the effect from a camera object without one to a baked lookup texture. Settings go in by
// three routes: a record read, changed and assigned back, a plain Lua table, and a record built
// with New.
TEST_F(RenderWraps, ScriptsSetTheToneMappingEffectsSettings) {
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  script::Push(L, static_cast<engine::Object*>(cam->gameObject()));
  lua_setglobal(L, "go");
  // Get with false looks without adding, so it gives nil at first; Get without it adds the effect,
  // and the third call finds that same one. The record t is assigned back after its edits, and the
  // native reads below check the result of that assignment.
  state.DoString(R"(
    local U = Tovrin.XPostExtraUtility
    none = U.Get(go, false) == nil
    local fx = U.Get(go)
    found = U.Get(go, false) == fx
    local t = fx.tonemapping
    t.enabled = true
    t.tonemapper = 0
    t.exposure = 2
    fx.tonemapping = t
    fx.colorGrading = { enabled = true, saturation = 0.5 }
    local lut = Tovrin.PostExtra.TonemappingColorGrading.LUTSettings.New()
    lut.enabled = true
    lut.contribution = 0.25
    fx.lut = lut
    fx:BakeLUT()
    size = fx.lutSize
    defaultOn = tostring(Tovrin.PostExtra.TonemappingColorGrading.LUTSettings.defaultSettings.enabled)
    hasMat = fx.material ~= nil
    gradingBack = fx.colorGrading.saturation
    gammaBack = fx.colorGrading.gamma
  )");
  // Looked up after the script has run, because the script's Get is what adds it. ASSERT stops the
  // test here on null, since the lines below dereference the pointer.
  auto* fx = cam->gameObject()->GetComponent<PostExtra::TonemappingColorGrading>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(Global("none"), "true");
  EXPECT_EQ(Global("found"), "true");
  EXPECT_TRUE(fx->tonemapping().enabled);
  // The script wrote the plain number 0, which has to arrive as the enumeration value ACES.
  EXPECT_EQ(fx->tonemapping().tonemapper, PostExtra::TonemappingColorGrading::Tonemapper::ACES);
  EXPECT_EQ(fx->tonemapping().exposure, 2.0f);
  EXPECT_EQ(fx->colorGrading().saturation, 0.5f);
  EXPECT_EQ(fx->lut().contribution, 0.25f);
  EXPECT_TRUE(fx->lut().enabled);
  EXPECT_EQ(Global("size"), "32");
  EXPECT_EQ(Global("defaultOn"), "false");
  EXPECT_EQ(Global("hasMat"), "true");
  EXPECT_EQ(Global("gradingBack"), "0.5");
  // The table assigned to colorGrading named just enabled and saturation. Gamma reads back as 1,
  // so fields left out of a table end up with a usable default and not with zero.
  EXPECT_EQ(Global("gammaBack"), "1");
  EXPECT_NE(fx->bakedLut(), nullptr);
}

}  // namespace

namespace {

// Name:kind entries as the probe reports them (f function, rw/r/w variables, s static, c=value
// constants and enumeration values).
std::map<std::string, std::string> Expect(const std::string& entries) {
  std::map<std::string, std::string> out;
  for (const std::string& e : Words(entries)) {
    // Splits at the first colon: "camMaskUndef:c=-11" gives the name camMaskUndef and the kind
    // "c=-11". Each entry needs its colon, since without one the whole word would serve as both
    // name and kind. A name given twice keeps the later kind.
    const auto colon = e.find(':');
    out[e.substr(0, colon)] = e.substr(colon + 1);
  }
  return out;
}

// The same whole-map comparison as above for the post-processing classes, but written as name:kind
// entries, so constants have to be listed with their values here.
TEST_F(RenderWraps, ThePostClassesOfferExactlyTheirListedNames) {
  // Shared by the gray, saturation and dark records, which offer the same four names. A field
  // added to one of them needs its own string.
  const std::string fade = "New:f targetVal:rw duration:rw curVal:rw";
  // The switches and the records are kept apart from the rest of XPostProcess's entry and joined
  // with spaces, which Words needs to tell the last name of one part from the first of the next.
  const std::string flags =
      "radialDark:rw filmGrain:rw colorGrading:rw dark:rw bloom:rw gray:rw saturation:rw radialBlur:rw "
      "chromaticDispersion:rw fog:rw fogOfWar:rw FXAA:rw cameraShot:rw depthOfField:rw";
  const std::string records =
      "postQuality:rw postRenderOrders:rw radialDarkParam:rw filmGrainParam:rw colorGradingParam:rw darkParam:rw "
      "bloomParam:rw bloomVar:rw grayParam:rw saturationParam:rw radialBlurParam:rw chromaticDispersionParam:rw "
      "fogParam:rw fogOfWarParam:rw fogOfWarVar:rw fxaaParam:rw cameraShotParam:rw cameraShotVar:rw dofParam:rw "
      "postProcessMat:rw postCamera:rw postUseXDepth:rw";
  // Used for both loops below: entries holds name:kind pairs for classes and name:number pairs for
  // enumerations. It is a std::string because the XPostProcess entry is put together at run time.
  struct Listed {
    const char* path;
    std::string entries;
  };
  for (const Listed& l : {
           Listed{"XPostProcess",
                  "DoPostProcessClearResources:f DoPostProcessDisable:f DoPostProcessEnable:f DoPostProcessAwake:f "
                  "DoPostProcessStart:f CheckSupported:f ResetPostOrders:f PostDepthRebuild:f Get:f "
                  "DestroyXPostProcess:f InitXPostProcess:f StaticResInited:srw FilmGrainNoiseTexures:srw "
                  "postTextureDir:sr " +
                      records + " " + flags},
           Listed{"XPostFXAAParam",
                  "New:f fxaaLuminanceMode:rw contrastThreshold:rw relativeThreshold:rw subpixelBlending:rw "
                  "fxaaLvHigh:rw fxaaGammaBlend:rw fxaaKeepAlpha:rw"},
           Listed{"XPostBloomParam",
                  "New:f bloomTint:rw bloomThreshold:rw bloomIntensity:rw bloomSoftness:rw bloomSamples:rw "
                  "bloomBlurRadius:rw"},
           Listed{"XPostGrayParam", fade},
           Listed{"XPostSaturationParam", fade},
           Listed{"XPostDarkParam", fade},
           Listed{"XPostRadialDarkParam",
                  "New:f duration:rw targetVal:rw vignetteColor:rw vignetteCenter:rw vignetteIntensity:rw "
                  "vignetteSmoothness:rw vignetteRoundness:rw"},
           Listed{"XPostFilmGrainParam", "New:f duration:rw targetVal:rw filmGrainIntensity:rw filmGrainTiling:rw"},
           Listed{"XPostFogParam",
                  "New:f distanceFog:rw fogMode:rw fogColor:rw fogStartDistance:rw fogEndDistance:rw fogDensity:rw "
                  "fogUseClipSpace:rw heightFog:rw heightFogY:rw heightFogDensity:rw fogWithSkybox:rw "
                  "paramChanged:rw targetVal:rw duration:rw curVal:rw"},
           Listed{"XPostFogOfWarParam",
                  "New:f fogSizeX:rw fogSizeZ:rw fogCenterPos:rw fogDataTexW:rw fogDataTexH:rw blurOffset:rw "
                  "blurSamples:rw blurDownRate:rw fogColor:rw fogMini:rw fogMiniTexSize:rw paramChanged:rw "
                  "targetVal:rw duration:rw curVal:rw"},
           Listed{"XPostFogOfWarVar",
                  "New:f ClearTexx2DPool:f Clear:f GetTexx2DPoolUsedCount:f GetTexx2DPoolLastUsedTex:f "
                  "FreeTexx2DInPool:f SetTexx2DInPoolVisible:f dataTex2D:rw dataSrcRT:rw dataWorkRT:rw "
                  "dataMiniRT:rw texx2DPool:rw miniImgParent:rw miniRawImg:rw texxDoneFunc:rw"},
           Listed{"XPostCameraShotParam",
                  "New:f blurDownRate:rw blurOffset:rw blurSamples:rw maxSize:rw widthScaleRate:rw heightScaleRate:rw"},
           Listed{"XPostCameraShotVar",
                  "New:f ClearShotCam:f ClearShotTex2d:f ClearSaveShotRT:f Clear:f IsSaveShot:f AddShotCam:f "
                  "GetShotTexUsedCount:f GetShotLastUsedTex:f FreeShotUsedTex:f CameraShotTexture2DVisible:f "
                  "shotCamList:rw saveshotRT:rw camerashotRT1:rw camerashotRT2:rw camerashotTexPool:rw "
                  "shotCopyObj:rw shotCopyCamera:rw shotImageParent:rw shotImage:rw shotFilePath:rw "
                  "shotDoneFunc:rw camMaskUndef:c=-11"},
           Listed{"XPostCameraShotVar_cam", "New:f shotCamera:rw camMask:rw camCanvasList:rw"},
           Listed{"XPostEffectCameraShot",
                  "New:f OnPostEffectDestroy:f OnPostEffectDisable:f OnPostEffectEnable:f OnPostRendered:f "
                  "ShowCameraShot:f"},
           Listed{"XPostRadialBlurParam",
                  "New:f targetVal:rw duration:rw blur:rw blurCtX:rw blurCtY:rw blurCount:rw"},
           Listed{"XPostChromaticDispersionParam", "New:f targetVal:rw duration:rw blur:rw blurX:rw blurY:rw"},
           Listed{"XDepthTexture", "Rebuild:f depthQuality:rw"},
           Listed{"XPostParamBase", "New:f"},
           Listed{"XPostVarBase", "New:f"},
           Listed{"XPostEffectBase",
                  "New:f SetXPostProcess:f OnPostEffectDestroy:f OnDrawGizmosSelected:f OnPostEffectDisable:f "
                  "OnPostEffectEnable:f InitPostEffect:f IsEffectReady:f SetPostEffectEnable:f effectType:rw "
                  "effectTitle:rw effectEnable:rw"},
       }) {
    EXPECT_EQ(OfferedAt(l.path), Expect(l.entries)) << l.path;
  }
  // Enumerations: each value by name, and IntToEnum of its number.
  for (const Listed& l : {Listed{"XPostQuality", "Low:0 Normal:1 High:2"},
                          Listed{"XPostType",
                                 "None:0 RadialDark:1 Dark:2 Bloom:3 DepthOfField:4 CameraShot:5 Gray:6 Saturation:7 "
                                 "ChromaticDispersion:8 RadialBlur:9 ColorGrading:10 FilmGrain:11 Fog:12 FogOfWar:13 "
                                 "FXAA:14 EnumCount:15"},
                          Listed{"XPostFXAA_LuminanceMode", "InAlpha:0 InGreen:1 Calculate:2"}}) {
    // Expect is reused with the number in the kind's place, so "Gray:6" becomes the check
    // E.IntToEnum(6) == E['Gray']. The loop runs over the listed names, so an extra enumeration
    // value would pass unnoticed.
    for (const auto& [name, number] : Expect(l.entries)) {
      state.DoString(std::string("local E = Tovrin.") + l.path + " ok = E['" + name + "'] ~= nil and E.IntToEnum(" +
                     number + ") == E['" + name + "'] and tostring(E['" + name + "']) ~= nil");
      EXPECT_EQ(Global("ok"), "true") << l.path << "." << name;
    }
  }
  state.DoString("eq = rawget(Tovrin.XPostProcess, '__eq') ~= nil and rawget(Tovrin.XDepthTexture, '__eq') ~= nil "
                 "and rawget(Tovrin.XPostBloomParam, '__eq') == nil");
  // The two components need an __eq of their own, while the bloom record, a plain parameter
  // object, must not have one.
  EXPECT_EQ(Global("eq"), "true");
}

// Drives the whole component from Lua: finding and adding it, replacing lists and records,
// flipping a switch and enabling the chain. It also checks that bad assignments raise a Lua error
// and leave the component usable.
TEST_F(RenderWraps, ScriptsSwitchTheChainAndFillItsRecords) {
  engine::Shader::AddToEngineSet(engine::Shader::Create("QV/PostProcess", {"_MainTex"}));
  engine::Shader::AddToEngineSet(engine::Shader::Create("QV/PostProcess/Gray", {"_MainTex"}));
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  script::Push(L, static_cast<engine::Object*>(cam->gameObject()));
  lua_setglobal(L, "go");
  // The script collects its results in globals and wraps the two forbidden assignments in pcall,
  // so "not pcall" is true when the setter raised an error. One tries nil for a record, the other
  // a base record where the fog-of-war type is required.
  state.DoString(R"(
    local T = Tovrin.XPostType
    none = Tovrin.XPostProcess.Get(go, false) == nil
    local post = Tovrin.XPostProcess.Get(go)
    orders = #post.postRenderOrders
    post.postRenderOrders = { T.Gray, 99, T.Gray }
    post.grayParam.curVal = 0.25
    local g = Tovrin.XPostGrayParam.New()
    g.curVal = 0.5
    post.grayParam = g
    post.gray = true
    gray = post.gray
    post.postQuality = Tovrin.XPostQuality.Low
    baseOk = post.fogOfWarParam ~= nil and post.dofParam ~= nil and post.colorGradingParam ~= nil
    nilRefused = not pcall(function() post.grayParam = nil end)
    wrongRefused = not pcall(function() post.fogOfWarParam = Tovrin.XPostParamBase.New() end)
    dir = Tovrin.XPostProcess.postTextureDir
    enabled = post:DoPostProcessEnable()
    local e = Tovrin.XPostEffectBase.New()
    e:SetPostEffectEnable(true)
    effectOn = e.effectEnable
    ready = e:IsEffectReady()
  )");
  auto* post = cam->gameObject()->GetComponent<XPostProcess>();
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(Global("none"), "true");
  EXPECT_EQ(Global("orders"), "13");
  // The list is stored as written: the repeated Gray is not merged, and 99, which has no
  // enumerator, is neither dropped nor clamped.
  EXPECT_EQ(post->postRenderOrders,
            (std::vector<XPostType>{XPostType::Gray, static_cast<XPostType>(99), XPostType::Gray}));
  // 0.25 went into the record the component started with and 0.5 into the one assigned later, so
  // 0.5 proves the record was replaced. The dereference also relies on the refused nil assignment
  // having left that record in place.
  EXPECT_EQ(post->grayParam->curVal, 0.5f);
  EXPECT_TRUE(post->gray());
  // Setting the script property gray has to reach the effect object too, not just the flag that
  // the getter returns.
  EXPECT_TRUE(post->grayEffect->effectEnable);
  EXPECT_EQ(Global("gray"), "true");
  EXPECT_EQ(post->postQuality, XPostQuality::Low);
  EXPECT_EQ(Global("baseOk"), "true");
  EXPECT_EQ(Global("nilRefused"), "true");
  EXPECT_EQ(Global("wrongRefused"), "true");
  EXPECT_EQ(Global("dir"), "post/res/texture/");
  EXPECT_EQ(Global("enabled"), "true");
  EXPECT_EQ(Global("effectOn"), "true");
  // An effect made by a script and switched on, but not given a component through SetXPostProcess,
  // reports itself enabled and still not ready.
  EXPECT_EQ(Global("ready"), "false");
  // The post chain has static resources, as StaticResInited shows, and the destructor of
  // RenderWraps does not release them, so the tests that create a chain do it themselves.
  XPostProcess::DestroyXPostProcess();
}

// No frame is stepped in this test, so both loads have to answer through the callback before
// LoadSceneLightmap returns.
TEST_F(RenderWraps, ScriptsAskTheLightmapManagerAndGetTheSetAsAnEngineObject) {
  engine::GameObject* root = engine::GameObject::Create("lightmaps");
  auto* mgr = root->AddComponent<XLightmapManager>();
  engine::GameObject* left = engine::GameObject::Create("k1");  // a set left under the manager
  left->transform()->SetParent(root->transform(), false);
  left->AddComponent<XLightmapMeta>()->lightmapKey = "k1";
  auto* agent = engine::GameObject::Create("piece")->AddComponent<XLightmapAgent>();
  script::Push(L, static_cast<engine::Component*>(mgr));
  lua_setglobal(L, "mgr");
  script::Push(L, static_cast<engine::Component*>(agent));
  lua_setglobal(L, "agent");
  // "last" starts as "unset" so that a callback given nil can be told from one that did not run.
  // The empty map name returns false and calls back with nil; with "m1" the set already under the
  // manager is reported at once as an object. The manager then counts 1 set and finds "k1" at
  // index 0.
  state.DoString(R"(
    local calls, last = 0, "unset"
    local cb = Tovrin.XLightmapManager.OnSceneLightmapLoaded(function(meta) calls, last = calls + 1, meta end)
    noMap = mgr:LoadSceneLightmap(nil, "k1", "", cb)
    nilFirst = calls == 1 and last == nil
    atOnce = mgr:LoadSceneLightmap(nil, "k1", "m1", cb)
    isObject = calls == 2 and type(last) == "userdata"
    count, index = mgr.sceneLightmapCount, mgr:FindSceneLightmapIndex("k1")
    agent.lightmapMgr = mgr
    agent.resTag = nil
    tagNil = agent.resTag == nil
    root = agent.prefabRootObj ~= nil
  )");
  EXPECT_EQ(Global("noMap"), "false");
  EXPECT_EQ(Global("nilFirst"), "true");
  EXPECT_EQ(Global("atOnce"), "true");
  EXPECT_EQ(Global("isObject"), "true");
  EXPECT_EQ(Global("count"), "1");
  EXPECT_EQ(Global("index"), "0");
  EXPECT_EQ(Global("tagNil"), "true");
  EXPECT_EQ(Global("root"), "true");
  // The agent holds the manager through a handle, so the pointer is taken out with Get before it
  // is compared with the native one.
  EXPECT_EQ(agent->lightmapMgr.Get(), mgr);
  engine::DestroyImmediate(root);
}

// The script fills the shot record and creates the routine but does not start it. The test then
// takes the task over and runs it on the component, which shows that a coroutine can pass through
// Lua as a value.
TEST_F(RenderWraps, ScriptsFillTheShotRecordAndGetTheShowRoutineAsATask) {
  engine::Shader::AddToEngineSet(engine::Shader::Create("QV/PostProcess", {"_MainTex"}));
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  auto* canvas = engine::GameObject::Create("canvas")->AddComponent<engine::Canvas>();
  auto* holder = engine::GameObject::Create("holder");
  auto rendered = engine::RenderTexture::Create(8, 8);
  // The width is static and outlives this test, so the old value is kept here and put back at the
  // end.
  const int32_t canvasWidth = ZelmoraLauncher::canvasWidth;
  ZelmoraLauncher::canvasWidth = engine::Screen::width();  // the preview keeps the whole width
  rendered->Fill(engine::Color32(10, 20, 30, 255));
  // Spelling out the first pair's type fixes the element type of the list, so the other entries
  // convert to engine::Object*. The render texture is pushed as a raw pointer; "rendered" remains
  // its owner and has to live until the routine has run.
  for (auto [name, object] : {std::pair<const char*, engine::Object*>{"go", cam->gameObject()},
                              {"cam", cam}, {"canvas", canvas}, {"holder", holder}, {"rt", rendered.get()}}) {
    script::Push(L, object);
    lua_setglobal(L, name);
  }
  // The file path is set just long enough to see IsSaveShot turn true and is emptied again before
  // the routine is made, so nothing is written to disk. The name "fromScript" and the parent are
  // set beforehand because the routine uses them for the preview checked below.
  state.DoString(R"(
    local post = Tovrin.XPostProcess.Get(go)
    local v = post.cameraShotVar
    v:AddShotCam(cam, Tovrin.XPostCameraShotVar.camMaskUndef, nil, canvas)
    v:AddShotCam(cam, 3)
    local first = v.shotCamList[1]
    shot = #v.shotCamList .. ' ' .. first.camMask .. ' ' .. #first.camCanvasList .. ' ' .. v.shotCamList[2].camMask
    v.shotFilePath = 'x.png'
    save = v:IsSaveShot()
    v.shotFilePath = ''
    v.shotImageParent = holder
    v:CameraShotTexture2DVisible(true, 'fromScript')
    post.cameraShotParam.blurSamples = 0
    local e = Tovrin.XPostEffectCameraShot.New()
    e:SetXPostProcess(post)
    task = e:ShowCameraShot(rt)
    kind = type(task)
  )");
  // Reads as 2 entries, mask -11 and 1 canvas on the first, mask 3 on the second. The same camera
  // added twice gives two entries, and the nil before the canvas is skipped instead of being
  // stored or ending the list.
  EXPECT_EQ(Global("shot"), "2 -11 1 3");
  EXPECT_EQ(Global("save"), "true");
  EXPECT_EQ(Global("kind"), "userdata");
  lua_getglobal(L, "task");
  // The task is taken from the top of the stack while the value is still there; the pop comes
  // after.
  engine::Task task = script::Traits<engine::Task>::Check(L, -1);
  lua_pop(L, 1);
  auto* post = cam->gameObject()->GetComponent<XPostProcess>();
  ASSERT_TRUE(task);
  // The move hands the routine to the component, and the local task must not be used afterwards.
  post->StartCoroutine(std::move(task));  // with an image the routine ends at once
  // The holder was created without an image, so finding one here shows that the routine added it
  // to the object given as shotImageParent.
  auto* image = holder->GetComponent<engine::RawImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->enabled());
  ASSERT_NE(image->texture(), nullptr);
  EXPECT_EQ(image->texture()->name(), "fromScript");
  // One finished shot must leave exactly one pooled texture in use.
  state.DoString("again = Tovrin.XPostProcess.Get(go).cameraShotVar:GetShotTexUsedCount()");
  EXPECT_EQ(Global("again"), "1");
  ZelmoraLauncher::canvasWidth = canvasWidth;
  XPostProcess::DestroyXPostProcess();
}

}  // namespace
