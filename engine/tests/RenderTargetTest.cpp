// Render targets and who fills them: the temporary pool, cameras rendering on request and in
// the frame with their image effects, the device profile and the engine's shader set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/RenderLog.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "engine/Shader.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using engine::Camera;
using engine::Color32;
using engine::RenderTexture;
using engine::RenderTextureDescriptor;
using engine::RenderTextureFormat;

// The pool matches on the whole descriptor: size, format and depth. The steps build on each other,
// since every GetTemporary or ReleaseTemporary here changes the counts checked further down.
TEST(TemporaryRenderTextures, GivenBackTexturesServeTheSameDescriptorAndIdleOnesGo) {
  engine::World world;
  auto a = RenderTexture::GetTemporary(64, 32, 24, RenderTextureFormat::ARGB32);
  RenderTexture::ReleaseTemporary(a.get());
  // Takes a out of the pool again although the result isn't kept, so a counts as in use from here
  // on. With other that makes two created and two in use.
  EXPECT_EQ(RenderTexture::GetTemporary(64, 32, 24, RenderTextureFormat::Default), a);  // Default is ARGB32
  auto other = RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::ARGB32);      // other depth
  EXPECT_NE(other, a);
  EXPECT_EQ(RenderTexture::temporaryStats().created, 2);
  EXPECT_EQ(RenderTexture::temporaryStats().inUse, 2);

  // The first release answers the second GetTemporary of a. The repeat must leave the count alone,
  // or inUse would not come out at 0 once other is back.
  RenderTexture::ReleaseTemporary(a.get());
  RenderTexture::ReleaseTemporary(a.get());  // twice: nothing more
  RenderTexture::ReleaseTemporary(other.get());
  EXPECT_EQ(RenderTexture::temporaryStats().inUse, 0);
  // Both textures were given back in the same frame, so they reach the idle limit together: one
  // step short of it both are alive, and the next step frees both.
  world.StepFrames(RenderTexture::kIdleFramesBeforeFree - 1, 0.02);
  EXPECT_EQ(RenderTexture::temporaryStats().alive, 2);
  world.Step(0.02);
  EXPECT_EQ(RenderTexture::temporaryStats().alive, 0);
  // The pool has let go of a, but this test's pointer keeps the C++ object, so its destroyed state
  // can still be asked.
  EXPECT_TRUE(a->IsDestroyed());

  // A temporary destroyed by someone else is not handed out again.
  auto c = RenderTexture::GetTemporary(RenderTextureDescriptor(8, 8));
  RenderTexture::ReleaseTemporary(c.get());
  engine::DestroyImmediate(c.get());
  // c still holds the destroyed object, so a new texture cannot land on the same address and the
  // comparison really tells the two apart.
  EXPECT_NE(RenderTexture::GetTemporary(RenderTextureDescriptor(8, 8)), c);
}

TEST(TemporaryRenderTextures, ReleaseAndDiscardDropThePicture) {
  engine::World world;
  auto rt = RenderTexture::Create(2, 2);
  rt->Fill(Color32(1, 2, 3, 4));
  rt->DiscardContents();
  EXPECT_EQ(rt->GetPixel(0, 0), Color32(0, 0, 0, 0));
  // Filled again because the discard has already emptied the picture; otherwise the zeros read
  // after Release would prove nothing about Release.
  rt->Fill(Color32(1, 2, 3, 4));
  rt->Release();
  EXPECT_FALSE(rt->IsCreated());
  // Reading a pixel of a released texture is allowed and gives zeros, and its buffers still point
  // back to it.
  EXPECT_EQ(rt->GetPixel(1, 1), Color32(0, 0, 0, 0));
  EXPECT_EQ(rt->colorBuffer().target, rt.get());
  EXPECT_EQ(rt->depthBuffer().kind, engine::RenderBuffer::Kind::Depth);
}

// The world member is built before the constructor body runs, so the screen size and the camera
// are set up inside it. The 16 by 8 screen is where the later widths of 16 and the corner pixel
// (15, 7) come from.
struct CameraFixture : ::testing::Test {
  engine::World world;
  Camera* cam = nullptr;
  CameraFixture() {
    engine::Screen::SetSize(16, 8);
    cam = engine::GameObject::Create("cam")->AddComponent<Camera>();
    cam->set_clearFlags(engine::CameraClearFlags::SolidColor);
    // Opaque red, read back from targets as Color32(255, 0, 0, 255).
    cam->set_backgroundColor(engine::Color(1, 0, 0, 1));
  }
};

TEST_F(CameraFixture, RendersOnRequestIntoItsTargetByItsClearFlags) {
  auto target = RenderTexture::Create(4, 2, 24);
  // The render log names a destination by the texture's name, which is checked below.
  target->set_name("shot");
  cam->set_targetTexture(target);
  cam->set_enabled(false);  // a disabled camera still renders on request
  cam->Render();
  EXPECT_EQ(target->GetPixel(3, 1), Color32(255, 0, 0, 255));
  // The camera's pixel size follows its target, 4 wide, and not the screen, which is 16 wide.
  EXPECT_EQ(cam->pixelWidth(), 4);
  const engine::RenderRecord& r = *engine::RenderLog::last();
  EXPECT_EQ(r.kind, engine::RenderPassKind::Clear);
  EXPECT_EQ(r.destination, "shot");
  EXPECT_EQ(r.clearFlags, static_cast<int>(engine::CameraClearFlags::SolidColor));

  // A mark that differs from the red background: a clear of depth alone must leave it, while a
  // colour clear would paint over it.
  target->SetPixel(0, 0, Color32(5, 5, 5, 5));
  cam->set_clearFlags(engine::CameraClearFlags::Depth);
  cam->Render();
  EXPECT_EQ(target->GetPixel(0, 0), Color32(5, 5, 5, 5));
  EXPECT_EQ(cam->renderCount(), 2);
  world.Step(0.02);  // not running: the frame leaves it alone
  EXPECT_EQ(cam->renderCount(), 2);
}

TEST_F(CameraFixture, ImageEffectsChainFromTheCameraPictureToTheTarget) {
  std::vector<std::string> seen;
  // Builds an effect callback keyed by the camera and a number, so that one of them can be removed
  // later by the same key. It records what it was given in seen, which must outlive the callbacks'
  // use.
  auto hook = [&](int key) {
    return engine::Callback<void(Camera*, RenderTexture*, RenderTexture*)>(
        engine::CallbackKey::Token(cam, key), [&seen](Camera*, RenderTexture* src, RenderTexture* dst) {
          // A null destination stands for the screen; in a chain, the last effect gets it.
          seen.push_back(std::to_string(src->width()) + " " + RenderTextureFormatName(src->format()) + " -> " +
                         (dst ? dst->name() : "screen"));
          // Each effect has to pass the picture on, since the next one reads what this one wrote.
          engine::Graphics::Blit(src, dst);
        });
  };
  cam->onRenderImage() += hook(1);
  cam->onRenderImage() += hook(2);
  world.Step(0.02);
  // The first effect writes to a temporary and the second reads from one of the same size and
  // format, then writes to the screen. The order is that of registration.
  EXPECT_EQ(seen, (std::vector<std::string>{"16 ARGBHalf -> ImageEffectTarget", "16 ARGBHalf -> screen"}));
  EXPECT_EQ(engine::Graphics::backBuffer()->GetPixel(15, 7), Color32(255, 0, 0, 255));
  // Every temporary went back to the pool.
  EXPECT_EQ(RenderTexture::temporaryStats().inUse, 0);

  seen.clear();
  // The device loses half-float textures while the world is running, so the next frame must pick
  // ARGB32 for the camera's picture.
  engine::DeviceProfile noHalf;
  noHalf.halfFloatTextures = false;
  engine::SystemInfo::SetDeviceProfile(noHalf);
  // With one effect left, it is first and last at once: it reads the camera's picture and writes
  // straight to the screen, with no ImageEffectTarget between.
  cam->onRenderImage().Remove(engine::CallbackKey::Token(cam, 2));
  world.Step(0.02);
  EXPECT_EQ(seen, std::vector<std::string>{"16 ARGB32 -> screen"});
}

TEST_F(CameraFixture, CopyFromTakesSettingsTargetAndPlace) {
  auto* other = engine::GameObject::Create("copy")->AddComponent<Camera>();
  auto target = RenderTexture::Create(2, 2);
  cam->set_targetTexture(target);
  cam->set_fieldOfView(33);
  cam->set_allowHDR(false);
  cam->set_allowDynamicResolution(true);
  cam->transform()->set_position({1, 2, 3});
  other->CopyFrom(*cam);
  // The copy shares the same target texture; none is made for it.
  EXPECT_EQ(other->targetTexture(), target.get());
  EXPECT_EQ(other->fieldOfView(), 33);
  // Set on cam by the fixture, not in this test.
  EXPECT_EQ(other->clearFlags(), engine::CameraClearFlags::SolidColor);
  EXPECT_FALSE(other->allowHDR());
  EXPECT_TRUE(other->allowDynamicResolution());
  // The place lives on the transform, not on the camera, and is copied along with the settings.
  EXPECT_EQ(other->transform()->position(), engine::Vector3(1, 2, 3));
}

TEST(DeviceProfile, SwitchesParseAndDecideSupport) {
  std::string error;
  // A switch that takes a name may be repeated and its names add up, so two no-shader entries
  // leave two unsupported shaders.
  auto p = engine::DeviceProfile::Parse("no-depth,no-half,no-instancing,blank-instancing,no-shader=QV/A,no-shader=QV/B",
                                        error);
  ASSERT_TRUE(p);
  // Joined with or, so a single switch left on fails the check.
  EXPECT_FALSE(p->depthTextures || p->halfFloatTextures || p->instancing || p->instancedDrawsDraw);
  EXPECT_EQ(p->unsupportedShaders.size(), 2u);
  // One unknown switch refuses the whole string, even though no-depth before it is valid, and the
  // error names the switch at fault.
  EXPECT_FALSE(engine::DeviceProfile::Parse("no-depth,fast", error));
  EXPECT_EQ(error, "unknown device switch 'fast'");
  EXPECT_TRUE(engine::DeviceProfile::Parse("", error));

  engine::WorldOptions options;
  // The profile takes effect when the world is built from these options; SystemInfo and Shader
  // then answer by it.
  options.device = *p;
  engine::World world(options);
  EXPECT_FALSE(engine::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::Depth));
  EXPECT_FALSE(engine::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RHalf));
  EXPECT_TRUE(engine::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGB32));
  // Support is decided by shader name: QV/B is on the profile's list and QV/C is not.
  EXPECT_FALSE(engine::Shader::Create("QV/B")->isSupported());
  EXPECT_TRUE(engine::Shader::Create("QV/C")->isSupported());
}

TEST(Shaders, EngineSetPropertyIdsAndGlobals) {
  engine::World world;
  ASSERT_NE(engine::Shader::Find("UI/Default"), nullptr);
  // Names are matched in full, so a prefix in front of a known name finds nothing.
  EXPECT_EQ(engine::Shader::Find("QV/UI/Default"), nullptr);
  engine::Shader::AddToEngineSet(engine::Shader::Create("Test/Added", {"_X"}, 3));
  EXPECT_EQ(engine::Shader::Find("Test/Added")->passCount, 3);
  EXPECT_TRUE(engine::Shader::Find("Test/Added")->HasDeclaredProperty("_X"));
  // Drops shaders added to the set but keeps the engine's own, such as Standard.
  engine::Shader::ResetEngineSet();
  EXPECT_EQ(engine::Shader::Find("Test/Added"), nullptr);
  EXPECT_NE(engine::Shader::Find("Standard"), nullptr);

  const int id = engine::Shader::PropertyToID("_TestProp");
  // Ids are above 0, which leaves 0 free to mean that a name has no id, as FindPropertyID answers
  // below.
  EXPECT_GT(id, 0);
  EXPECT_EQ(engine::Shader::PropertyToID("_TestProp"), id);
  EXPECT_EQ(engine::Shader::PropertyName(id), "_TestProp");
  EXPECT_EQ(engine::Shader::FindPropertyID("_NeverAsked"), 0);

  engine::Shader::SetGlobalVector("_G", {1, 2, 3, 4});
  engine::Shader::EnableKeyword("GLOBAL_K");
  EXPECT_EQ(engine::Shader::GetGlobalVector("_G"), engine::Vector4(1, 2, 3, 4));
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("GLOBAL_K"));
}

TEST(Shaders, AWorldStartsWithoutGlobalValues) {
  {
    // The inner braces end this world before the next one is built. The values are set through
    // static functions, so without a reset they could carry over into it.
    engine::World world;
    engine::Shader::SetGlobalFloat("_G", 2);
    engine::Shader::EnableKeyword("GLOBAL_K");
  }
  engine::World world;
  EXPECT_FALSE(engine::Shader::globals().Has("_G"));
  EXPECT_FALSE(engine::Shader::IsKeywordEnabled("GLOBAL_K"));
}

}  // namespace
