// The post-processing chain: which passes run, in which order, through which textures, and the
// rules that switch effects and the component on and off.
#include <set>
#include <string>
#include <vector>

#include "engine/SystemInfo.h"
#include "render/XPostEffectBloom.h"
#include "render/XPostEffectCameraShot.h"
#include "render/XPostEffectColor.h"
#include "render/XPostRTPool.h"
#include "render/tests/PostChainKit.h"

namespace {

using engine::RenderPassKind;
using engine::RenderTexture;
using Strings = std::vector<std::string>;

// Drives the whole chain and checks which passes it makes. Tests set flags, parameters or the
// render order, step a frame, then read the result from the tape, the render log or the
// component's own fields. The log is cut at a mark, so only records appended after it count; it
// also shows plain copies, which leave no stamp on the tape. Switching the component off and on
// re-runs its set-up, and several tests use that to apply a changed order, flag or shader set.
struct PostChain : posttest::PostFixture {};

TEST_F(PostChain, NoFlagCopiesTheImageOnceWithoutAWorkTexture) {
  Frame();
  // The mark is taken after a first frame, so the two records counted below belong to the second
  // frame alone.
  const long long mark = engine::RenderLog::appended();
  Frame();
  const auto records = Since(mark);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, RenderPassKind::Clear);
  EXPECT_EQ(records[1].kind, RenderPassKind::Blit);
  EXPECT_EQ(records[1].source, "CameraTarget");
  EXPECT_EQ(records[1].destination, "BackBuffer");
  EXPECT_TRUE(Tape().empty());  // the camera's own picture
  EXPECT_TRUE(XPostRTPool::Instance().rtList.empty());
}

TEST_F(PostChain, EveryEffectRunsInTheDefaultOrderAndTheLastImageReachesTheScreen) {
  // Noise comes before the flags because a flag write applies its effect at once, and the film
  // grain refuses to enable without noise. The tape then holds 14 stamps: four from the bloom step
  // and one from each of ten other effects.
  GiveNoise(1);
  post->fogParam->distanceFog = true;
  AllEffectsOn();
  Frame();
  // Depth of field and the fog of war copy; the bloom's pass 1 combines over the image it
  // entered with, and the chain composites that through its main material and the alpha copy.
  EXPECT_EQ(Tape(), (Strings{"ColorGrading:0", "Bloom:0", "Bloom:1", "Main:0", "BlitAlpha:0", "Dark:0",
                             "ChromaticDispersion:0", "RadialBlur:0", "Fog:1", "RadialDark:0", "Saturation:0",
                             "Gray:0", "FilmGrain:0", "FXAA:0"}));
  EXPECT_TRUE(XPostRTPool::Instance().rtList.empty());
}

TEST_F(PostChain, AnEmptyOrderIsRefilledWhileAPartialOneIsKept) {
  // 13 entries: the 11 effects that stamp the tape in the test above, plus depth of field and the
  // fog of war, which only copy.
  EXPECT_EQ(post->postRenderOrders.size(), 13u);
  EXPECT_EQ(post->postRenderOrders.front(), XPostType::ColorGrading);
  EXPECT_EQ(post->postRenderOrders.back(), XPostType::FXAA);

  // Repeats run each time; the camera shot and unknown types are skipped.
  post->postRenderOrders = {
      XPostType::Gray,      XPostType::CameraShot, static_cast<XPostType>(99), static_cast<XPostType>(-3),
      XPostType::EnumCount, XPostType::Gray};
  AllEffectsOn();
  // Set-up refills an order only when it is empty, so these six entries stay, even the four that
  // run nothing.
  post->set_enabled(false);
  post->set_enabled(true);
  EXPECT_EQ(post->postRenderOrders.size(), 6u);
  Frame();
  EXPECT_EQ(Tape(), (Strings{"Gray:0", "Gray:0"}));

  post->postRenderOrders.clear();
  post->set_enabled(false);
  post->set_enabled(true);
  EXPECT_EQ(post->postRenderOrders.size(), 13u);
}

TEST_F(PostChain, AFlagWriteSwitchesItsEffectAtOnceAndEnablingReappliesEveryFlag) {
  post->set_gray(true);
  EXPECT_TRUE(post->grayEffect->effectEnable);
  post->set_gray(false);
  EXPECT_FALSE(post->grayEffect->effectEnable);

  post->set_enabled(false);
  post->set_saturation(true);  // while disabled: the effect follows at once all the same
  EXPECT_TRUE(post->saturationEffect->effectEnable);
  // Both effects are now set against their flags, one each way, so enabling has to switch one on
  // and the other off.
  post->saturationEffect->effectEnable = false;
  post->grayEffect->effectEnable = true;
  post->set_enabled(true);
  EXPECT_TRUE(post->saturationEffect->effectEnable);
  EXPECT_FALSE(post->grayEffect->effectEnable);
}

TEST_F(PostChain, RadialBlurAndChromaticDispersionFollowTheirOwnFlags) {
  for (bool radialBlur : {false, true}) {
    for (bool dispersion : {false, true}) {
      post->set_enabled(false);
      post->SetFlag(XPostType::RadialBlur, radialBlur);
      post->SetFlag(XPostType::ChromaticDispersion, dispersion);
      // Each effect starts opposite to its flag, so one left untouched fails. Mixed cases catch
      // swapped flags: with blur on and dispersion off, a swap would leave the blur effect off.
      post->radialBlurEffect->effectEnable = !radialBlur;
      post->chromaticDispersionEffect->effectEnable = !dispersion;
      post->set_enabled(true);
      EXPECT_EQ(post->radialBlurEffect->effectEnable, radialBlur) << radialBlur << dispersion;
      EXPECT_EQ(post->chromaticDispersionEffect->effectEnable, dispersion) << radialBlur << dispersion;
    }
  }
  post->set_radialBlur(true);
  post->set_chromaticDispersion(true);
  post->DoPostProcessClearResources();
  EXPECT_FALSE(post->radialBlur());
  EXPECT_FALSE(post->chromaticDispersion());
}

TEST_F(PostChain, ClearingResourcesSwitchesEveryFlagAndEffectOff) {
  AllEffectsOn();
  // AllEffectsOn leaves the camera shot out, so its flag is set here; otherwise the loop below
  // would prove nothing for it.
  post->set_cameraShot(true);
  // Leaves a texture in the pool, so that the clearing has one to release.
  XPostRTPool::Instance().TakeRT("left", 4, 4);
  post->DoPostProcessClearResources();
  for (int t = 1; t < static_cast<int>(XPostType::EnumCount); ++t)
    EXPECT_FALSE(post->GetFlag(static_cast<XPostType>(t))) << t;
  for (const auto& [type, effect] : post->postEffectDict)
    EXPECT_FALSE(effect->effectEnable) << effect->effectTitle;
  EXPECT_EQ(post->postProcessMat, nullptr);
  EXPECT_TRUE(XPostRTPool::Instance().rtList.empty());
  // Effects are switched off but stay registered, ready for another enable.
  EXPECT_EQ(post->postEffectDict.size(), 14u);
}

TEST_F(PostChain, ACameraShotArmedTwiceFiresOnceAndAgainAfterRearming) {
  // A shot is seen by its capture: the shot camera clearing the preview's target.
  auto* shotCam = engine::GameObject::Create("ShotCam")->AddComponent<engine::Camera>();
  shotCam->set_depth(-1);  // its own frame renders go under the chain camera's
  post->cameraShotVar->AddShotCam(shotCam);
  auto captures = [](long long mark) {
    int n = 0;
    for (const auto& r : Since(mark))
      if (r.kind == engine::RenderPassKind::Clear && r.destination == "XPostCameraShotRT1") ++n;
    return n;
  };
  // The mark stays put for the whole test, so the counts add up: 1 after two arms and a frame,
  // still 1 after an idle frame, 2 after arming again.
  const long long mark = engine::RenderLog::appended();
  post->set_cameraShot(true);
  post->set_cameraShot(true);
  Frame();
  EXPECT_EQ(captures(mark), 1);
  EXPECT_TRUE(Tape().empty());  // the shot's flag alone takes no work texture
  Frame();
  EXPECT_EQ(captures(mark), 1);
  post->set_cameraShot(true);
  Frame();
  EXPECT_EQ(captures(mark), 2);
  // This camera sits on its own object, which the fixture's destructor does not destroy.
  engine::DestroyImmediate(shotCam->gameObject());
}

TEST_F(PostChain, OwnDepthWithoutItsColourTargetWritesNothing) {
  post->set_gray(true);
  post->set_postUseXDepth(true);
  post->postDepthColorRT.reset();
  Frame();
  const long long mark = engine::RenderLog::appended();
  Frame();
  for (const auto& r : Since(mark)) EXPECT_NE(r.destination, "BackBuffer") << r.shader;
  // No gray pass either: the chain stops before its effects, not just before the last copy.
  EXPECT_TRUE(Passes(mark, "QV/PostProcess/Gray").empty());
}

TEST_F(PostChain, AMissingMainMaterialSwitchesTheComponentOff) {
  post->set_enabled(false);
  // Removed while the chain is off, since enabling is what builds the main material.
  engine::Shader::RemoveFromEngineSet("QV/PostProcess");
  log.Clear();
  post->set_enabled(true);
  EXPECT_FALSE(post->enabled());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "wrong material | XPostProcess"));
  EXPECT_FALSE(post->DoPostProcessEnable());
}

TEST_F(PostChain, DepthOfFieldWithoutDepthTexturesWarnsAndSwitchesOff) {
  engine::DeviceProfile noDepth;
  noDepth.depthTextures = false;
  engine::SystemInfo::SetDeviceProfile(noDepth);
  post->set_enabled(false);
  post->set_enabled(true);
  EXPECT_TRUE(post->enabled());  // without the flag, depth is not needed
  post->set_depthOfField(true);
  post->set_enabled(false);
  // Cleared between disabling and enabling, so the warning found below comes from the enable.
  log.Clear();
  post->set_enabled(true);
  EXPECT_FALSE(post->enabled());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "depth texture not supported | XPostProcess"));
}

TEST_F(PostChain, AStepWithoutItsMaterialNeverLeavesAStaleImage) {
  struct Case {
    XPostType type;
    const char* shader;
  };
  for (Case c : {Case{XPostType::RadialDark, "QV/PostProcess/RadialDark"},
                 Case{XPostType::Gray, "QV/PostProcess/Gray"},
                 Case{XPostType::Saturation, "QV/PostProcess/Saturation"},
                 Case{XPostType::RadialBlur, "QV/PostProcess/RadialBlur"}, Case{XPostType::FogOfWar, ""},
                 Case{XPostType::ChromaticDispersion, "QV/PostProcess/ChromaticDispersion"},
                 Case{XPostType::ColorGrading, "QV/PostProcess/ColorGrading"},
                 Case{XPostType::FilmGrain, "QV/PostProcess/FilmGrain"},
                 Case{XPostType::FXAA, "QV/PostProcess/FXAA"}, Case{XPostType::Fog, "QV/PostProcess/Fog"}}) {
    // Materials are dropped before the shader is removed, so switching the effect on has to look
    // the shader up again.
    XPostUtility::ClearPostMaterials();
    if (*c.shader) engine::Shader::RemoveFromEngineSet(c.shader);
    // With noise and distance fog supplied, the film grain and fog steps lack nothing but their
    // material.
    GiveNoise(1);
    post->fogParam->distanceFog = true;
    // The dark effect draws first, so that the work texture holds the camera's picture when the
    // step under test comes: a wrong swap would show that picture.
    post->postRenderOrders = {XPostType::Dark, c.type};
    post->SetFlag(XPostType::Dark, true);
    post->SetFlag(c.type, true);
    Frame();
    // A wrong swap would give an empty tape here, because the camera's own picture carries no
    // stamps.
    EXPECT_EQ(Tape(), (Strings{"Dark:0"})) << static_cast<int>(c.type);
    post->SetFlag(c.type, false);
    // The next case runs in the same fixture, so the shader goes back with its own pass count. The
    // fog of war names no shader and has nothing to restore.
    if (*c.shader) {
      const auto& all = posttest::StampShaders();
      for (const auto& s : all)
        if (std::string(s.name) == c.shader)
          engine::Shader::AddToEngineSet(engine::Shader::Create(s.name, {"_MainTex"}, s.passes));
    }
  }
}

TEST_F(PostChain, SteadyFramesCreateNoTexturesAndLeaveTheFramePoolEmpty) {
  GiveNoise(4);
  post->fogParam->distanceFog = true;
  AllEffectsOn();
  Frame();
  // The first frame may create textures; the 999 after it must reuse them, so the count has to
  // stay at this value.
  const int created = RenderTexture::temporaryStats().created;
  for (int i = 1; i < 1000; ++i) {
    Frame();
    ASSERT_TRUE(XPostRTPool::Instance().rtList.empty()) << i;
  }
  EXPECT_EQ(RenderTexture::temporaryStats().created, created);
  EXPECT_EQ(RenderTexture::temporaryStats().inUse, 0);
}

}  // namespace
