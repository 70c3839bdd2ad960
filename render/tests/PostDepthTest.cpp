// Own depth buffers: the standalone XDepthTexture and XPostProcess's postUseXDepth path, with
// the camera's command buffers and target buffers they use.
#include <string>
#include <vector>

#include "render/XDepthTexture.h"
#include "render/tests/PostChainKit.h"

namespace {

using engine::CameraEvent;
using engine::RenderPassKind;
using engine::RenderTexture;

// Checks the two ways a camera can get depth buffers of its own: the XDepthTexture component and
// the chain's postUseXDepth switch. Either one binds a colour and a depth target to the camera and
// adds a command buffer that copies the depth into a texture, which shaders find as
// _CameraDepthTexture. The tests follow that set-up from its sizes through rebuilds and the order
// of passes in a frame to its removal, after which the camera must hold no buffer or target.
struct OwnDepth : posttest::PostFixture {
  int BuffersNamed(const std::string& name) const {
    int n = 0;
    for (const auto& b : cam->GetCommandBuffers(CameraEvent::AfterForwardOpaque)) n += b->name() == name;
    return n;
  }
};

struct Size {
  int w, h;
  friend bool operator==(const Size&, const Size&) = default;
};
// A missing texture counts as 0 by 0, so the comparison fails with a message instead of reading
// through null.
Size Of(const RenderTexture* rt) { return rt ? Size{rt->width(), rt->height()} : Size{0, 0}; }

TEST_F(OwnDepth, TexturesFollowTheQualityRulesOfEachClass) {
  struct Case {
    int screenW, screenH;
    XDepthTexture::QualityLv quality;
    Size all;
  };
  // Each side is scaled, then limited by itself, so the shape may change. Normal halves 1920 by
  // 1080. High cuts the width 2400 to 2048 and keeps 1080. Low gives 324, which is 0.3 of 1080,
  // while 0.3 of 2400 would be 720 and is held at 512.
  for (Case c : {Case{1920, 1080, XDepthTexture::QualityLv::Normal, {960, 540}},
                 Case{2400, 1080, XDepthTexture::QualityLv::High, {2048, 1080}},
                 Case{1080, 2400, XDepthTexture::QualityLv::Low, {324, 512}}}) {
    engine::Screen::SetResolution(c.screenW, c.screenH, false);
    auto* depth = camGo->AddComponent<XDepthTexture>();
    depth->depthQuality = c.quality;
    depth->Rebuild();
    EXPECT_EQ(Of(depth->depthColorRT.get()), c.all) << c.screenW;
    EXPECT_EQ(Of(depth->depthDepthRT.get()), c.all) << c.screenW;
    EXPECT_EQ(Of(depth->depthTexture.get()), c.all) << c.screenW;
    EXPECT_EQ(depth->depthColorRT->format(), engine::RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(depth->depthDepthRT->depth(), 24);
    EXPECT_EQ(depth->depthTexture->format(), engine::RenderTextureFormat::RHalf);
    // The next case adds its own component to the same camera, so this one must take its command
    // buffer along when destroyed.
    engine::DestroyImmediate(depth);
    EXPECT_EQ(cam->commandBufferCount(), 0);
  }

  // The chain's colour target keeps the camera's size; depth target and texture are capped.
  engine::Screen::SetResolution(1920, 1080, false);
  post->set_postUseXDepth(true);
  EXPECT_EQ(Of(post->postDepthColorRT.get()), (Size{1920, 1080}));
  EXPECT_EQ(Of(post->postDepthDepthRT.get()), (Size{1024, 1080}));
  EXPECT_EQ(Of(post->postDepthTexture.get()), (Size{1024, 1080}));
  EXPECT_EQ(cam->targetColorBuffer(), post->postDepthColorRT.get());
  EXPECT_EQ(cam->targetDepthBuffer(), post->postDepthDepthRT.get());
}

TEST_F(OwnDepth, WritingTheSwitchRebuildsOrRemovesEverything) {
  post->set_postUseXDepth(true);
  const RenderTexture* first = post->postDepthTexture.get();
  post->set_postUseXDepth(true);
  // The old pointer is only compared, not followed, as the rebuild may have freed its texture.
  EXPECT_NE(post->postDepthTexture.get(), first);
  EXPECT_EQ(BuffersNamed("PostDepthCmdBuffer"), 1);
  EXPECT_EQ(cam->commandBufferCount(), 1);
  // Enabling the chain rebuilds as well, still with one buffer.
  post->set_enabled(false);
  post->set_enabled(true);
  EXPECT_EQ(BuffersNamed("PostDepthCmdBuffer"), 1);

  // These references turn false once their textures are destroyed, which the chain's own cleared
  // pointers could not show. They are read after a frame, so a delayed destroy has had its turn.
  engine::Ref<RenderTexture> color(post->postDepthColorRT), depth(post->postDepthDepthRT),
      texture(post->postDepthTexture);
  post->set_postUseXDepth(false);
  EXPECT_EQ(cam->commandBufferCount(), 0);
  EXPECT_EQ(post->postDepthCmdBuffer, nullptr);
  EXPECT_EQ(post->postDepthColorRT, nullptr);
  EXPECT_EQ(cam->targetColorBuffer(), nullptr);
  EXPECT_EQ(cam->targetTexture(), nullptr);
  Frame();
  EXPECT_FALSE(color || depth || texture);
}

TEST_F(OwnDepth, EachRenderCopiesTheDepthAfterTheClearAndPublishesIt) {
  post->set_gray(true);
  post->postRenderOrders = {XPostType::Gray};
  post->set_postUseXDepth(true);
  Frame();
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_CameraDepthTexture"), post->postDepthTexture.get());
  // Wiped so that the check after the next frame proves the texture is published on each render,
  // not just once.
  engine::Shader::SetGlobalTexture("_CameraDepthTexture", nullptr);
  const long long mark = engine::RenderLog::appended();
  Frame();
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_CameraDepthTexture"), post->postDepthTexture.get());
  const auto records = Since(mark);
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(records[0].kind, RenderPassKind::Clear);
  EXPECT_EQ(records[0].destination, "PostDepthColorRT");
  EXPECT_EQ(records[1].commandBuffer, "PostDepthCmdBuffer");
  EXPECT_EQ(records[1].source, "PostDepthDepthRT");
  EXPECT_EQ(records[1].sourceBuffer, "Depth");
  EXPECT_EQ(records[1].destination, "PostDepthTexture");
  // The chain reads the own colour target, not the image the engine hands over.
  EXPECT_EQ(records[2].shader, "QV/PostProcess/Gray");
  EXPECT_EQ(records[2].source, "PostDepthColorRT");
  EXPECT_EQ(records.back().destination, "BackBuffer");
  EXPECT_EQ(Tape(), (std::vector<std::string>{"Gray:0"}));
  // The unequal target sizes warned once, when they were first bound.
  engine::Screen::SetResolution(1920, 1080, false);
  log.Clear();
  post->PostDepthRebuild();
  Frame();
  Frame();
  EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), 1u);
}

TEST_F(OwnDepth, TheStandaloneComponentCopiesItsColourTargetToTheOutput) {
  // With the chain off, the three records left are the clear, the depth copy and the component's
  // copy to the screen.
  post->set_enabled(false);
  auto* depth = camGo->AddComponent<XDepthTexture>();
  Frame();
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_CameraDepthTexture"), depth->depthTexture.get());
  const long long mark = engine::RenderLog::appended();
  Frame();
  const auto records = Since(mark);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].commandBuffer, "XDepthTexture.DepthCmdBuf");
  EXPECT_EQ(records[2].source, "XDepthTexture.DepthColorRT");
  EXPECT_EQ(records[2].destination, "BackBuffer");
  // Dispose must free the camera while the component itself still exists.
  depth->Dispose();
  EXPECT_EQ(cam->commandBufferCount(), 0);
  EXPECT_EQ(cam->targetColorBuffer(), nullptr);
}

}  // namespace
