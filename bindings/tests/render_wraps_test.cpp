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
#include "foundation/XSLGModelMeta.h"
#include "render/TonemappingColorGrading.h"
#include "render/XMaterialUtility.h"
#include "render/XRenderTypes.h"
#include "render/XShadowLight.h"

namespace {

using wrapstest::Words;

struct RenderWraps : wrapstest::ScriptWrapsFixture {
  RenderWraps() : ScriptWrapsFixture("renderwraps") {
    XRenderTypes::Register();
    engine::Shader::AddToEngineSet(engine::Shader::Create(XMaterialUtility::SkinGraphicShaderName, {"_Saturation"}));
    // The probe by a dotted path below Tovrin.
    std::string probe = wrapstest::kOfferedProbe;
    const std::string from = "local C = Tovrin[cls]";
    probe.replace(probe.find(from), from.size(), "local C = loadstring('return Tovrin.' .. cls)()");
    probe.replace(probe.find("function offered("), 17, "function offered_at(");
    state.DoString(probe);
  }
  ~RenderWraps() override {
    XMaterialUtility::ClearMaterialsUtil();
    engine::Shader::ResetEngineSet();
  }
  std::map<std::string, std::string> OfferedAt(const std::string& path) {
    state.DoString("__r = offered_at('" + path + "')");
    return wrapstest::ParseOffered(Global("__r"));
  }
};

TEST_F(RenderWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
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
       }) {
    std::map<std::string, std::string> expected;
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
  EXPECT_EQ(Global("eq"), "true");
}

TEST_F(RenderWraps, ScriptsDriveTheShadowLightAndTheSharedMaterials) {
  auto* light = engine::GameObject::Create("light")->AddComponent<XShadowLight>();
  auto* model = engine::GameObject::Create("model")->AddComponent<XSLGModelMeta>();
  script::Push(L, static_cast<engine::Component*>(light));
  lua_setglobal(L, "light");
  script::Push(L, static_cast<engine::Component*>(model));
  lua_setglobal(L, "model");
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
  EXPECT_EQ(model->shadowColor, engine::Color(0.5f, 0, 0, 1));
}

TEST_F(RenderWraps, ScriptsSetTheToneMappingEffectsSettings) {
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  script::Push(L, static_cast<engine::Object*>(cam->gameObject()));
  lua_setglobal(L, "go");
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
  auto* fx = cam->gameObject()->GetComponent<PostExtra::TonemappingColorGrading>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(Global("none"), "true");
  EXPECT_EQ(Global("found"), "true");
  EXPECT_TRUE(fx->tonemapping().enabled);
  EXPECT_EQ(fx->tonemapping().tonemapper, PostExtra::TonemappingColorGrading::Tonemapper::ACES);
  EXPECT_EQ(fx->tonemapping().exposure, 2.0f);
  EXPECT_EQ(fx->colorGrading().saturation, 0.5f);
  EXPECT_EQ(fx->lut().contribution, 0.25f);
  EXPECT_TRUE(fx->lut().enabled);
  EXPECT_EQ(Global("size"), "32");
  EXPECT_EQ(Global("defaultOn"), "false");
  EXPECT_EQ(Global("hasMat"), "true");
  EXPECT_EQ(Global("gradingBack"), "0.5");
  EXPECT_EQ(Global("gammaBack"), "1");
  EXPECT_NE(fx->bakedLut(), nullptr);
}

}  // namespace
