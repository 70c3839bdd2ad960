// Distance and height fog, and the FXAA step: shader values and keywords, device fallbacks,
// and what the chain continues with.
#include <string>
#include <vector>

#include "engine/RenderSettings.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "render/XPostEffectFXAA.h"
#include "render/XPostEffectFog.h"
#include "render/tests/PostChainKit.h"

namespace {

using Strings = std::vector<std::string>;
using engine::FogMode;
using engine::Vector4;

// Switches one effect on through the post component, draws a frame and reads back what reached the
// shader: material values, keywords, logged passes and the tape of shader and pass numbers. A mark
// taken from the render log before a frame limits the search to that frame's passes. The fog tests
// also check what enabling does outside the chain, to the record itself, the camera's depth mode
// and the engine's built-in fog. Device limits are simulated by setting a device profile before
// the effect is switched on.
struct PostFxaa : posttest::PostFixture {};

TEST_F(PostFxaa, TheDefaultRecordRunsOnePassWithGreenLuminance) {
  post->postRenderOrders = {XPostType::FXAA};
  post->set_FXAA(true);
  const long long mark = engine::RenderLog::appended();
  Frame();
  const auto passes = Passes(mark, "QV/PostProcess/FXAA");
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].keywords, (Strings{"XFXAA_LUMA_GREEN"}));
  EXPECT_EQ(passes[0].source, "CameraTarget");
  // The pass reads the camera's image and writes the work texture, so the two have to change
  // places for the next effect.
  EXPECT_EQ(passes[0].destination, "XPostWorker");
  EXPECT_EQ(passes[0].properties->GetFloat("_ContrastThreshold"), 0.0625f);
  EXPECT_EQ(passes[0].properties->GetFloat("_SubpixelBlending"), 0.75f);

  post->fxaaParam->fxaaLvHigh = true;
  post->fxaaParam->fxaaLuminanceMode = XPostFXAA_LuminanceMode::InAlpha;
  // A fresh mark, so that index 0 below is the pass of the second frame.
  const long long next = engine::RenderLog::appended();
  Frame();
  // Luminance taken from alpha sets no keyword of its own; what remains is the one for the high
  // level.
  EXPECT_EQ(Passes(next, "QV/PostProcess/FXAA")[0].keywords, (Strings{"XFXAA_LV_HIGH"}));
}

TEST_F(PostFxaa, TheCalculateModeContinuesWithTheAntiAliasedImage) {
  post->postRenderOrders = {XPostType::FXAA, XPostType::Gray};
  post->fxaaParam->fxaaLuminanceMode = XPostFXAA_LuminanceMode::Calculate;
  post->set_FXAA(true);
  post->set_gray(true);
  Frame();
  // Calculating the luminance costs an extra pass, number 1, which has to come before pass 0 reads
  // its result.
  EXPECT_EQ(Tape(), (Strings{"FXAA:1", "FXAA:0", "Gray:0"}));
}

TEST_F(PostFxaa, AnUnsupportedShaderPassesTheImageThrough) {
  post->postRenderOrders = {XPostType::Gray, XPostType::FXAA};
  post->set_gray(true);
  // Made while the shader is still supported, so that the refusal below cannot come from a missing
  // material.
  ASSERT_TRUE(post->fxaaEffect->OnPostEffectEnable());  // the shared material exists
  engine::DeviceProfile profile;
  profile.unsupportedShaders.insert("QV/PostProcess/FXAA");
  engine::SystemInfo::SetDeviceProfile(profile);
  // Drops earlier messages, so that the warning must come from this switch-on.
  log.Clear();
  post->set_FXAA(true);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "XPostEffectFXAA not support"));
  Frame();
  EXPECT_EQ(Tape(), (Strings{"Gray:0"}));
  // A device that never had the shader gets no material at all: the same image.
  XPostUtility::ClearPostMaterials();
  EXPECT_FALSE(post->fxaaEffect->OnPostEffectEnable());
  Frame();
  EXPECT_EQ(Tape(), (Strings{"Gray:0"}));
}

struct PostFog : posttest::PostFixture {
  engine::Material& Mat() { return *XPostUtility::FogMat(); }
};

TEST_F(PostFog, FogParamsFollowTheModeAndAreReappliedEveryFrame) {
  struct Case {
    FogMode mode;
    float start, end, density;
    Vector4 params;
    const char* keyword;
  };
  // Linear fog at distance d is d * z + w. For 2 to 12, z = -1 / 10 and w = 12 / 10, which gives 1
  // at distance 2 and 0 at 12. Equal distances count as a range of 1e-6, so 10 to 10 gives -1e6
  // and 1e7 in place of a division by zero. The exponential modes scale the density by 1 / ln 2
  // and 1 / sqrt(ln 2).
  for (const Case& c :
       {Case{FogMode::Linear, 2, 12, 0.5f, {0, 0, -0.1f, 1.2f}, "FOG_LINEAR"},
        Case{FogMode::Linear, 10, 10, 0.5f, {0, 0, -1e6f, 1e7f}, "FOG_LINEAR"},
        Case{FogMode::Exponential, 0, 0, 0.5f, {0, 0.5f * 1.442695f, 0, 0}, "FOG_EXP"},
        Case{FogMode::ExponentialSquared, 0, 0, 0.5f, {0.5f * 1.2011224f, 0, 0, 0}, "FOG_EXP2"}}) {
    // Off before the record is reset, so that each case is enabled afresh with its own mode.
    post->set_fog(false);
    *post->fogParam = XPostFogParam{};
    post->fogParam->distanceFog = true;
    post->fogParam->fogMode = c.mode;
    post->fogParam->fogStartDistance = c.start;
    post->fogParam->fogEndDistance = c.end;
    // Differs from the density set after switching on; finding the later one in the material
    // proves that the frame applied it.
    post->fogParam->fogDensity = 0.25f;
    post->set_fog(true);
    post->fogParam->fogDensity = c.density;  // the next frame applies it
    Frame();
    const Vector4 p = Mat().GetVector("qv_FogParams");
    // The tolerance grows with the expected value: 1e7 may be off by about 1e4, while an expected
    // 0 has to match within 1e-6.
    EXPECT_NEAR(p.x, c.params.x, 1e-3f * std::abs(c.params.x) + 1e-6f) << c.keyword;
    EXPECT_NEAR(p.y, c.params.y, 1e-6f) << c.keyword;
    EXPECT_NEAR(p.z, c.params.z, 1e-3f * std::abs(c.params.z) + 1e-6f) << c.keyword << c.start;
    EXPECT_NEAR(p.w, c.params.w, 1e-3f * std::abs(c.params.w) + 1e-6f) << c.keyword << c.start;
    EXPECT_TRUE(Mat().IsKeywordEnabled(c.keyword));
    int fogKeywords = 0;
    for (const char* k : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"}) fogKeywords += Mat().IsKeywordEnabled(k);
    // The cases share one material, so a keyword left on by the previous mode would make this 2.
    EXPECT_EQ(fogKeywords, 1);
    EXPECT_EQ(Mat().GetFloat("qv_FogDensity"), c.density);
    EXPECT_TRUE(post->fogParam->paramChanged);
  }
}

TEST_F(PostFog, OutOfRangeValuesAreClampedInTheRecord) {
  post->fogParam->heightFog = true;
  post->fogParam->fogStartDistance = -5;
  post->fogParam->fogEndDistance = -1;
  post->fogParam->fogDensity = 0;
  post->fogParam->heightFogY = -2;
  post->fogParam->heightFogDensity = -1;
  post->fogParam->fogWithSkybox = true;
  post->set_fog(true);
  // No frame is drawn: switching on has already written the corrected values back into the record.
  const XPostFogParam& p = *post->fogParam;
  EXPECT_EQ(p.fogStartDistance, 0.0f);
  EXPECT_EQ(p.fogEndDistance, 0.0f);
  EXPECT_EQ(p.fogDensity, 0.001f);
  EXPECT_EQ(p.heightFogY, 0.001f);
  EXPECT_EQ(p.heightFogDensity, 0.001f);
  EXPECT_FALSE(p.fogWithSkybox);
}

TEST_F(PostFog, HeightParamsAndThePassFollowTheCameraAndTheFogKinds) {
  cam->transform()->set_position({3, 0.5f, -2});
  post->postRenderOrders = {XPostType::Fog};
  post->fogParam->heightFog = true;
  post->fogParam->heightFogDensity = 0.2f;
  post->set_fog(true);
  const long long mark = engine::RenderLog::appended();
  Frame();
  const Vector4 h = Mat().GetVector("_HeightParams");
  // With the fog height at 1, the camera at 0.5 is 0.5 - 1 = -0.5 from it; the last value is half
  // the density of 0.2.
  EXPECT_EQ(h, Vector4(1, -0.5f, 1, 0.1f));
  EXPECT_EQ(Mat().GetVector("_CameraPos"), Vector4(3, 0.5f, -2, 0));
  // Height fog alone uses pass 2; with distance fog added, below, it is pass 0.
  EXPECT_EQ(Tape(), (Strings{"Fog:2"}));
  int quads = 0;
  for (const auto& r : Since(mark)) quads += r.kind == engine::RenderPassKind::Immediate;
  EXPECT_EQ(quads, 1);
  // The camera renders depth for the fog.
  EXPECT_TRUE(engine::HasFlag(cam->depthTextureMode(), engine::DepthTextureMode::Depth));

  post->fogParam->distanceFog = true;
  Frame();
  EXPECT_EQ(Tape(), (Strings{"Fog:0"}));

  // Neither kind: no pass, no swap.
  post->fogParam->distanceFog = post->fogParam->heightFog = false;
  const long long none = engine::RenderLog::appended();
  Frame();
  EXPECT_TRUE(Tape().empty());
  for (const auto& r : Since(none)) EXPECT_NE(r.kind, engine::RenderPassKind::Immediate);
  EXPECT_FALSE(post->fogEffect->OnPostEffectEnable());
}

TEST_F(PostFog, OwnDepthSwitchesTheCamerasDepthModeOff) {
  post->set_postUseXDepth(true);
  post->fogParam->distanceFog = true;
  // Set by hand, so that None afterwards shows the effect wrote the mode; the same is done before
  // switching off.
  cam->set_depthTextureMode(engine::DepthTextureMode::Depth);
  post->set_fog(true);
  EXPECT_EQ(cam->depthTextureMode(), engine::DepthTextureMode::None);
  cam->set_depthTextureMode(engine::DepthTextureMode::Depth);
  post->set_fog(false);
  EXPECT_EQ(cam->depthTextureMode(), engine::DepthTextureMode::None);
}

TEST_F(PostFog, WithoutDepthTexturesTheBuiltInFogCarriesTheSettings) {
  engine::DeviceProfile noDepth;
  noDepth.depthTextures = false;
  engine::SystemInfo::SetDeviceProfile(noDepth);
  post->postRenderOrders = {XPostType::Fog};
  XPostFogParam& p = *post->fogParam;
  p.distanceFog = true;
  p.fogMode = FogMode::Exponential;
  // These values differ from one another, so a setting copied to the wrong field would show.
  p.fogColor = engine::Color(0.1f, 0.2f, 0.3f, 1);
  p.fogStartDistance = 4;
  p.fogEndDistance = 40;
  p.fogDensity = 0.05f;
  log.Clear();
  post->set_fog(true);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "depth texture not supported | "));
  EXPECT_TRUE(engine::RenderSettings::fog());
  EXPECT_EQ(engine::RenderSettings::fogMode(), FogMode::Exponential);
  EXPECT_EQ(engine::RenderSettings::fogColor(), p.fogColor);
  EXPECT_EQ(engine::RenderSettings::fogStartDistance(), 4.0f);
  EXPECT_EQ(engine::RenderSettings::fogEndDistance(), 40.0f);
  EXPECT_EQ(engine::RenderSettings::fogDensity(), 0.05f);
  Frame();
  EXPECT_TRUE(Tape().empty());  // the post-processing fog is not drawn
  post->set_fog(false);
  EXPECT_FALSE(engine::RenderSettings::fog());
}

}  // namespace
