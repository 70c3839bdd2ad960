// The bloom, dark and colour effects and the effect layers: keywords, shader values, samples,
// the layer camera, and the film grain's picks.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/World.h"
#include "foundation/XMath.h"
#include "render/XPostEffectBloom.h"
#include "render/XPostEffectColor.h"
#include "render/XPostProcessLayer.h"
#include "render/tests/PostChainKit.h"

namespace {

using engine::RenderPassKind;
using Strings = std::vector<std::string>;

// Checks what single effects hand to their shaders and how effect layers feed them. Parameters go
// into an effect's record and a flag switches it on; the result is read from its material or,
// after a frame, from the property snapshot kept with each logged pass. Timing matters: the
// bloom's quality and softness are taken up when its flag is written, so they are set first, while
// the values of the dark and colour effects are read during the frame. Tests that render cut the
// order down to the effects under test, so that their passes can be counted.
struct PostEffects : posttest::PostFixture {};

TEST_F(PostEffects, BloomKeywordsSamplesAndRadiusFollowTheQuality) {
  struct Case {
    XPostQuality quality;
    int samples;
    float radius;
    Strings keywords;
  };
  for (const Case& c : {Case{XPostQuality::Low, 3, 3, {"BLOOM_SAMPLE_3", "BLUR_RADIUS_3"}},
                        Case{XPostQuality::Normal, 5, 3, {"BLOOM_SAMPLE_5", "BLUR_RADIUS_3"}},
                        Case{XPostQuality::High, 5, 10, {"BLOOM_SAMPLE_5", "BLUR_RADIUS_10"}},
                        Case{static_cast<XPostQuality>(7), 5, 10, {"BLOOM_SAMPLE_5", "BLUR_RADIUS_10"}}}) {
    post->postQuality = c.quality;
    // A value no quality uses, so a count left from the case before cannot pass. Quality 7 is
    // outside the three tested names and gets the same result as High.
    post->bloomParam->bloomSamples = 1;
    post->set_bloom(true);
    ASSERT_TRUE(post->bloomEffect->bloomMat);
    // The whole list is compared, so a keyword left over from another quality would fail too.
    EXPECT_EQ(post->bloomEffect->bloomMat->shaderKeywords(), c.keywords) << static_cast<int>(c.quality);
    EXPECT_EQ(post->bloomParam->bloomSamples, c.samples);
    EXPECT_EQ(post->bloomParam->bloomBlurRadius, c.radius);
    EXPECT_TRUE(post->bloomEffect->IsEffectReady());
    post->set_bloom(false);
    EXPECT_FALSE(post->bloomEffect->bloomMat);
  }
}

TEST_F(PostEffects, BloomWeightsAndValuesForLowQuality) {
  post->postQuality = XPostQuality::Low;
  post->bloomParam->bloomSoftness = 0.5f;
  post->set_bloom(true);
  const engine::Material& m = *post->bloomEffect->bloomMat;
  // The weights run evenly from 1 to exp(softness) - 1 and are then divided by their sum. For 0.5
  // they are 1, 0.824 and 0.649 with the sum 2.473, which gives 0.404, 0.333 and 0.262. Low
  // quality has three samples, so the fourth factor stays 0.
  const float s = std::exp(0.5f) - 1.0f;
  const float w[3] = {1.0f, 1.0f + (s - 1.0f) * 0.5f, s};
  const float sum = w[0] + w[1] + w[2];
  const engine::Vector4 f = m.GetVector("_BloomTexFactors1");
  EXPECT_NEAR(f.x, w[0] / sum, 1e-6);
  EXPECT_NEAR(f.y, w[1] / sum, 1e-6);
  EXPECT_NEAR(f.z, w[2] / sum, 1e-6);
  EXPECT_EQ(f.w, 0.0f);
  // The intensity goes through the same curve: 1.7 becomes about 4.474.
  EXPECT_NEAR(m.GetFloat("_BloomIntensity"), std::exp(1.7f) - 1.0f, 1e-5);
  EXPECT_NEAR(m.GetFloat("_BloomThreshold"), 0.77f, 1e-6);
}

TEST(PostBloomPlatform, TheIOSPlayerGetsThreeQuartersOfTheIntensity) {
  for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer}) {
    // The platform is fixed when the world is made, so this test builds a world for each platform
    // instead of using the fixture. The expected values are about 4.474 on Android and 3.355 on
    // the iOS player.
    engine::WorldOptions options;
    options.application.platform = platform;
    engine::World world(options);
    for (const char* s : {"QV/PostProcess", "QV/PostProcess/Bloom"})
      engine::Shader::AddToEngineSet(engine::Shader::Create(s, {"_MainTex"}, 2));
    auto* go = engine::GameObject::Create("cam");
    go->AddComponent<engine::Camera>();
    XPostProcess* post = XPostProcess::Get(go);
    post->set_bloom(true);
    const float expected =
        (std::exp(1.7f) - 1.0f) * (platform == engine::RuntimePlatform::IPhonePlayer ? 0.75f : 1.0f);
    EXPECT_NEAR(post->bloomEffect->bloomMat->GetFloat("_BloomIntensity"), expected, 1e-5);
    engine::DestroyImmediate(go);
    // Materials and the engine's shader set are cleared so that the second platform builds its
    // bloom material anew, with its own intensity.
    XPostUtility::ClearPostMaterials();
    engine::Shader::ResetEngineSet();
  }
}

TEST_F(PostEffects, TheMainMaterialShowsTheBloomAndDepthOfFieldFlags) {
  // This reference holds only while the chain stays enabled. Disabling drops the material, so the
  // checks at the end read postProcessMat again.
  const engine::Material& main = *post->postProcessMat;
  // Enabling an effect whose flag is off still writes the keywords, here the disabled one, but
  // leaves the effect off.
  post->bloomEffect->OnPostEffectEnable(true);  // the editor re-applies with the flag cleared
  EXPECT_TRUE(main.IsKeywordEnabled("BLOOM_DISABLED"));
  EXPECT_FALSE(main.IsKeywordEnabled("BLOOM_ENABLED"));
  EXPECT_FALSE(post->bloomEffect->effectEnable);
  post->set_bloom(true);
  EXPECT_TRUE(main.IsKeywordEnabled("BLOOM_ENABLED"));
  EXPECT_FALSE(main.IsKeywordEnabled("BLOOM_DISABLED"));
  post->set_depthOfField(true);
  EXPECT_TRUE(main.IsKeywordEnabled("DOF_ENABLED"));
  post->set_depthOfField(false);  // disabling only switches the effect off
  EXPECT_TRUE(main.IsKeywordEnabled("DOF_ENABLED"));
  post->dofEffect->OnPostEffectEnable(true);
  EXPECT_TRUE(main.IsKeywordEnabled("DOF_DISABLED"));
  EXPECT_FALSE(main.IsKeywordEnabled("DOF_ENABLED"));

  // Disabled, the chain has no main material: the flags still switch their effects, and
  // enabling the chain applies the keywords to its new material.
  post->set_enabled(false);
  // Both flags change while there is no material to write to, so the new one must take its
  // keywords from the flags and not from the earlier state.
  post->set_bloom(false);
  post->set_depthOfField(true);
  EXPECT_TRUE(post->dofEffect->effectEnable);
  post->set_enabled(true);
  EXPECT_TRUE(post->postProcessMat->IsKeywordEnabled("DOF_ENABLED"));
  EXPECT_FALSE(post->postProcessMat->IsKeywordEnabled("BLOOM_ENABLED"));
}

TEST_F(PostEffects, TheBloomStepTakesAtMostFiveSamplesAndGivesThemBack) {
  post->postRenderOrders = {XPostType::Bloom};
  post->set_bloom(true);
  post->bloomParam->bloomSamples = 9;  // written by a script after the effect set 5
  const long long mark = engine::RenderLog::appended();
  Frame();
  int taps = 0;
  for (const auto& r : Since(mark)) taps += r.kind == RenderPassKind::BlitMultiTap;
  // The step limits the count itself: 9 asked for, 5 taken.
  EXPECT_EQ(taps, 5);
  // Holds both passes of the bloom shader, oldest first. Index 1 is the combining pass, the one
  // that needs all five samples, numbered from 1.
  const auto pass1 = Passes(mark, "QV/PostProcess/Bloom");
  ASSERT_EQ(pass1.size(), 2u);
  for (int k = 1; k <= 5; ++k)
    EXPECT_TRUE(pass1[1].properties->Has("_DownSampleTex" + std::to_string(k))) << k;
  EXPECT_TRUE(post->bloomVar->postSampleRTs.empty());
  const auto main = Passes(mark, "QV/PostProcess");
  ASSERT_EQ(main.size(), 1u);
  // The main pass gets the bloom's result twice, as its source and as _BloomTex.
  EXPECT_EQ(main[0].properties->GetTextureId("_BloomTex"), main[0].sourceId);
  EXPECT_EQ(Tape(), (Strings{"Bloom:0", "Bloom:1", "Main:0", "BlitAlpha:0"}));
}

TEST_F(PostEffects, DarkPassesCurValAsIs) {
  post->postRenderOrders = {XPostType::Dark};
  post->set_dark(true);
  // Zero is tried as well, to show that it reaches the shader as a plain value and does not mean
  // unset.
  for (float v : {0.0f, 0.5f}) {
    post->darkParam->curVal = v;
    const long long mark = engine::RenderLog::appended();
    Frame();
    const auto passes = Passes(mark, "QV/PostProcess/Dark");
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].properties->GetFloat("_sac"), v);
  }
}

struct PostLayers : posttest::PostFixture {
  XPostProcessLayer* AddLayer(XPostType type, int mask) {
    auto* child = engine::GameObject::Create("layer");
    // The parent is set before the component is added, because a layer that finds no chain
    // switches itself off. Type and mask can only be written afterwards, so Configure runs once
    // they are in place.
    child->transform()->SetParent(camGo->transform());
    auto* layer = child->AddComponent<XPostProcessLayer>();
    layer->effectType = type;
    layer->effectLayer = mask;
    layer->Configure(false);
    return layer;
  }
};

TEST_F(PostLayers, ALayerCameraIsSetUpFromTheChainsCamera) {
  // Set before the layer exists, so that the value found on the layer's camera shows a copy. The
  // mask 1 << 4 likewise arrives there as 16.
  cam->set_fieldOfView(45);
  XPostProcessLayer* layer = AddLayer(XPostType::Dark, 1 << 4);
  engine::Camera* lc = layer->layerCamera.Get();
  ASSERT_NE(lc, nullptr);
  EXPECT_FALSE(lc->enabled());
  EXPECT_EQ(lc->fieldOfView(), 45);
  EXPECT_EQ(lc->cullingMask(), 16);
  EXPECT_EQ(lc->clearFlags(), engine::CameraClearFlags::Depth);
  EXPECT_EQ(lc->backgroundColor(), engine::Color(0, 0, 0, 0));
  EXPECT_FALSE(lc->allowHDR());
  EXPECT_FALSE(lc->allowMSAA());
  EXPECT_EQ(layer->postProcess.Get(), post);

  // Enabling the chain hands each layer to the effect of its type: dark gets this one and bloom
  // stays without.
  post->set_enabled(false);
  post->set_enabled(true);
  EXPECT_EQ(post->darkEffect->effectLayer.Get(), layer);
  EXPECT_FALSE(post->bloomEffect->effectLayer);

  // It renders into the work texture, clearing only depth, and the chain swaps to it.
  post->postRenderOrders = {XPostType::Dark};
  post->set_dark(true);
  const long long mark = engine::RenderLog::appended();
  Frame();
  const auto records = Since(mark);
  auto layerClear = std::find_if(records.begin(), records.end(), [](const engine::RenderRecord& r) {
    return r.kind == RenderPassKind::Clear && r.destination == "XPostWorker";
  });
  ASSERT_NE(layerClear, records.end());
  EXPECT_EQ(layerClear->clearFlags, static_cast<int>(engine::CameraClearFlags::Depth));
  const auto dark = Passes(mark, "QV/PostProcess/Dark");
  ASSERT_EQ(dark.size(), 1u);
  // Reading from the work texture instead of CameraTarget proves the swap. Afterwards the layer's
  // camera must let go of that texture.
  EXPECT_EQ(dark[0].source, "XPostWorker");
  EXPECT_EQ(lc->targetTexture(), nullptr);
}

TEST_F(PostLayers, ADisabledLayerRendersNothingAndTheChainDoesNotSwap) {
  XPostProcessLayer* layer = AddLayer(XPostType::Bloom, -1);
  post->set_enabled(false);
  post->set_enabled(true);
  // Disabled only after the chain has picked it up, so the bloom effect still holds a layer that
  // draws nothing.
  layer->set_enabled(false);
  EXPECT_FALSE(layer->RenderEffectLayerRT(nullptr, nullptr));
  post->postRenderOrders = {XPostType::Bloom};
  post->set_bloom(true);
  const long long mark = engine::RenderLog::appended();
  Frame();
  const auto bloom = Passes(mark, "QV/PostProcess/Bloom");
  ASSERT_FALSE(bloom.empty());
  // The bloom reads the camera's image. Had the chain swapped after a layer that drew nothing, it
  // would have read a work texture without the picture.
  EXPECT_EQ(bloom[0].source, "CameraTarget");
  EXPECT_EQ(layer->layerCamera->renderCount(), 0);
}

TEST_F(PostLayers, ALayerWithoutAChainSwitchesItselfOff) {
  auto* lone = engine::GameObject::Create("lone");
  auto* layer = lone->AddComponent<XPostProcessLayer>();
  // The layer gives up while it is being added, and makes no camera.
  EXPECT_FALSE(layer->enabled());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "lost XPostProcess | XPostProcessLayer"));
  EXPECT_FALSE(layer->layerCamera);
}

TEST_F(PostEffects, ColourEffectsPassTheirRecordsToTheirShaders) {
  post->postRenderOrders = {XPostType::Gray,       XPostType::Saturation, XPostType::ChromaticDispersion,
                            XPostType::RadialBlur, XPostType::RadialDark, XPostType::ColorGrading};
  for (auto t : post->postRenderOrders) post->SetFlag(t, true);
  // Written after the flags, since these effects pass their values on with each render.
  post->grayParam->curVal = 0.25f;
  post->saturationParam->curVal = 0.5f;
  post->chromaticDispersionParam->blurX = 0.125f;
  post->radialBlurParam->blurCtY = 0.75f;
  post->radialDarkParam->vignetteCenter = {0.25f, 0.75f};
  post->colorGradingParam->vignetteRoundness = 3;
  const long long mark = engine::RenderLog::appended();
  Frame();
  auto one = [&](const char* shader) {
    const auto p = Passes(mark, shader);
    EXPECT_EQ(p.size(), 1u) << shader;
    // Without a pass it returns an empty snapshot, so the checks below fail one by one instead of
    // reading past the end.
    return p.empty() ? std::make_shared<const engine::PropertySnapshot>() : p[0].properties;
  };
  // Gray and saturation both use a curVal, but their shaders expect it under different names,
  // _Saturation and _Sat.
  EXPECT_EQ(one("QV/PostProcess/Gray")->GetFloat("_Saturation"), 0.25f);
  EXPECT_EQ(one("QV/PostProcess/Saturation")->GetFloat("_Sat"), 0.5f);
  EXPECT_EQ(one("QV/PostProcess/ChromaticDispersion")->GetFloat("_BlurX"), 0.125f);
  EXPECT_NEAR(one("QV/PostProcess/ChromaticDispersion")->GetFloat("_Blur"), 0.79f, 1e-6);
  EXPECT_EQ(one("QV/PostProcess/RadialBlur")->GetFloat("_BlurCtY"), 0.75f);
  EXPECT_FALSE(one("QV/PostProcess/RadialBlur")->Has("blurCount"));
  EXPECT_EQ(one("QV/PostProcess/RadialDark")->GetFloat("_VignetteCenterY"), 0.75f);
  EXPECT_EQ(one("QV/PostProcess/RadialDark")->GetColor("_VignetteColor"), engine::Color(0, 0, 0, 1));
  EXPECT_EQ(one("QV/PostProcess/ColorGrading")->GetFloat("_VignetteRoundness"), 3.0f);
}

TEST_F(PostEffects, FilmGrainPicksAmongTheLoadedTexturesAndChannels) {
  post->postRenderOrders = {XPostType::FilmGrain};
  EXPECT_FALSE(post->filmGrainEffect->OnPostEffectEnable());  // no noise loaded
  for (int count : {1, 4}) {
    GiveNoise(count);
    // A fixed seed repeats the same picks on each run, and 60 frames are enough for four textures
    // to turn up at least once each.
    XRandom::Seed(7);
    post->set_filmGrain(true);
    std::set<int> textures;
    std::set<std::vector<float>> channels;
    // Taken anew in each round, so passes made with one texture do not count towards the round
    // with four.
    const long long mark = engine::RenderLog::appended();
    for (int i = 0; i < 60; ++i) Frame();
    for (const auto& r : Passes(mark, "QV/PostProcess/FilmGrain")) {
      textures.insert(r.properties->GetTextureId("_FilmGrainTex"));
      const engine::Vector4 c = r.properties->GetVector("_FilmGrainChannel");
      channels.insert({c.x, c.y, c.z, c.w});
      EXPECT_EQ(r.properties->GetFloat("_FilmGrainTiling"), 2.0f);
    }
    EXPECT_EQ(textures.size(), static_cast<size_t>(count));
    // The number of different channels follows the number of textures: one texture gives (1, 0, 0,
    // 0) throughout, four give four different vectors.
    EXPECT_EQ(channels.size(), static_cast<size_t>(count));
    if (count == 1) {
      EXPECT_EQ(*textures.begin(), (*XPostProcess::FilmGrainNoiseTexures)[0]->GetInstanceID());
      EXPECT_EQ(*channels.begin(), (std::vector<float>{1, 0, 0, 0}));
    }
  }
}

}  // namespace
