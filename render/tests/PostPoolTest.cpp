// The post effects' render-texture pool, their 2D-texture pool and the shared post utilities.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/RenderLog.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "render/XPostRTPool.h"
#include "render/XPostTex2DPool.h"
#include "render/XPostUtility.h"
#include "render/tests/RenderTestKit.h"

namespace {

using engine::RenderTexture;
using engine::RenderTextureFormat;

// Gives each test the shared render-texture pool and the one shader its down-sampling draws with.
// What a test takes stays listed and counted as in use until it is released or the pool is
// cleared, and the base fixture clears it at the end, so that nothing carries over to the next
// test.
struct PostPools : rendertest::RenderFixture {
  XPostRTPool& pool = XPostRTPool::Instance();
  PostPools() {
    // The post shaders the pool draws with, as the shader bundle would give them.
    engine::Shader::AddToEngineSet(engine::Shader::Create("QV/PostProcess/MultiTap", {"_MainTex"}));
  }
};

TEST_F(PostPools, TakenTexturesAreListedNamedAndGivenBackTogether) {
  // Without a name, depth or format the pool fills in its own, as the next three checks show.
  auto a = pool.TakeRT("", 64, 32);
  EXPECT_EQ(a->name(), "XPostRTPool_undefined");
  EXPECT_EQ(a->depth(), 24);
  EXPECT_EQ(a->format(), RenderTextureFormat::ARGB32);
  a->set_filterMode(engine::FilterMode::Point);
  a->set_wrapMode(engine::TextureWrapMode::Repeat);
  // Taking by another texture copies its size, filter and wrap modes, which is why those were set
  // on the first one just before.
  auto b = pool.TakeRT("XPostWorker", a.get());
  EXPECT_EQ(b->name(), "XPostWorker");
  EXPECT_EQ(b->width(), 64);
  EXPECT_EQ(b->filterMode(), engine::FilterMode::Point);
  EXPECT_EQ(b->wrapMode(), engine::TextureWrapMode::Repeat);
  EXPECT_EQ(pool.rtList.size(), 2u);
  pool.ReleaseRT(a.get());
  pool.ReleaseRT(a.get());  // not listed any more: nothing
  EXPECT_EQ(pool.rtList.size(), 1u);
  // Only the second texture is still out: the repeated release must not lower the count again.
  EXPECT_EQ(RenderTexture::temporaryStats().inUse, 1);
  pool.Clear();
  EXPECT_TRUE(pool.rtList.empty());
  EXPECT_EQ(RenderTexture::temporaryStats().inUse, 0);
}

TEST_F(PostPools, SteadyCyclesCreateNothingNew) {
  auto cycle = [&] {
    // Three textures are out at once. The last two are both 540 x 960 but differ in depth, 0
    // against the 24 handed on from the first.
    auto work = pool.TakeRT("XPostWorker", 1080, 1920);
    pool.TakeRT("bloom", 540, 960, RenderTextureFormat::ARGB32, 0);
    pool.TakeDownSampleRT(work.get(), 0.5f);
    pool.Clear();
  };
  cycle();
  // The first cycle may create what it needs; the thousand after it must live on the textures
  // given back.
  const int created = RenderTexture::temporaryStats().created;
  for (int i = 0; i < 1000; ++i) cycle();
  EXPECT_EQ(RenderTexture::temporaryStats().created, created);
  EXPECT_EQ(RenderTexture::temporaryStats().inUse, 0);
}

TEST_F(PostPools, DownSamplingRoundsEachSideToAtLeastOneAndDrawsFourTaps) {
  // A depth other than the pool's usual 24, so that the half-size texture can be seen to take it
  // from its source.
  auto src = pool.TakeRT("scene", 5, 3, RenderTextureFormat::ARGB32, 16);
  auto half = pool.TakeDownSampleRT(src.get(), 0.5f);
  EXPECT_EQ(half->width(), 2);  // 2.5 goes to the even neighbour
  // The height is 3 * 0.5 = 1.5, whose even neighbour is 2 as well.
  EXPECT_EQ(half->height(), 2);
  EXPECT_EQ(half->name(), "scene");
  EXPECT_EQ(half->depth(), 16);
  const engine::RenderRecord& r = *engine::RenderLog::last();
  EXPECT_EQ(r.kind, engine::RenderPassKind::BlitMultiTap);
  EXPECT_EQ(r.shader, "QV/PostProcess/MultiTap");
  // The extra parentheses keep the commas between the braces from splitting the macro's arguments.
  EXPECT_EQ(r.taps, (std::vector<engine::Vector2>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}));
  // The sides come to 0.5 and 0.3, which both round to 0 and are raised to 1.
  auto tiny = pool.TakeDownSampleRT(src.get(), 0.1f);
  EXPECT_EQ(tiny->width(), 1);
  EXPECT_EQ(tiny->height(), 1);
  EXPECT_EQ(pool.rtList.size(), 3u);
}

TEST_F(PostPools, LongLivedTexturesAreTheCallersOwn) {
  // One zero side is enough to replace the whole size: the 640 is dropped too.
  auto rt = XPostRTPool::NewTempRT("", 0, 640);
  EXPECT_EQ(rt->width(), 1080);
  EXPECT_EQ(rt->height(), 1920);
  EXPECT_EQ(rt->name(), "undefined");
  EXPECT_FALSE(rt->autoGenerateMips());
  // Such textures are not listed, so clearing the pool does not give them back; the caller has to
  // free them.
  EXPECT_TRUE(pool.rtList.empty());
  auto shot = XPostRTPool::NewTempRT("XPostCameraShotRT1", 8, 4, 24, RenderTextureFormat::ARGB32,
                                     engine::FilterMode::Point, engine::TextureWrapMode::Repeat);
  EXPECT_EQ(shot->width(), 8);
  EXPECT_EQ(shot->filterMode(), engine::FilterMode::Point);

  shot->Fill(engine::Color32(1, 2, 3, 4));
  // Made active so that freeing can be seen to unset it, rather than leave a freed texture as the
  // target.
  RenderTexture::set_active(shot.get());
  XPostRTPool::FreeTempRT(shot.get());
  EXPECT_EQ(RenderTexture::active(), nullptr);
  // Freeing gives up the contents but not the object: it can still be asked and named, and its
  // pixels read as zero instead of the fill above.
  EXPECT_FALSE(shot->IsCreated());
  EXPECT_FALSE(shot->IsDestroyed());
  EXPECT_EQ(shot->GetPixel(0, 0), engine::Color32(0, 0, 0, 0));
  XPostRTPool::FreeTempRT(nullptr);

  XPostRTPool::SetRenderTexName(rt.get(), "");
  EXPECT_EQ(rt->name(), "XPostSetRTname_default");
  XPostRTPool::SetRenderTexName(nullptr, "x");
}

TEST_F(PostPools, Texture2DPoolLendsByTagAndKeepsOneFreeTexturePerSize) {
  // A pool of its own and not a shared one, so the counts below start from nothing.
  XPostTex2DPool tex;
  EXPECT_EQ(tex.texFormat, engine::TextureFormat::RGB24);
  // The width goes in the upper 32 bits and the height in the lower, so 3 x 5 and 5 x 3 get
  // different keys.
  EXPECT_EQ(XPostTex2DPool::GetTexKey(3, 5), (uint64_t{3} << 32) | 5);
  tex.PrepareTex(16, 8);
  // A free texture of this size is there already, so the second call adds none.
  tex.PrepareTex(16, 8);
  EXPECT_EQ(tex.texCacheList.Count(), 1);

  auto shot = tex.TakeTex("shot", 16, 8);
  EXPECT_EQ(tex.texCacheList.Count(), 0);  // the prepared one was lent
  EXPECT_EQ(shot->name(), "shot");
  EXPECT_EQ(shot->mipmapCount(), 1);
  EXPECT_EQ(tex.TakeTex("shot", 4, 4), shot);  // lent under that tag: whatever the size
  // An empty tag lends under the default tag, the one it is freed by below.
  auto def = tex.TakeTex("", 16, 8);
  EXPECT_EQ(def->name(), "XPostTex2DPool_default");
  EXPECT_EQ(tex.GetTexUsedCount(), 2);
  // Nothing was lent under this tag; with no working tag set, the latest texture taken is the
  // answer.
  EXPECT_EQ(tex.GetLastUsedTex("ignored"), def);  // the lent texture itself, no copy

  tex.FreeUsedTex("shot");
  EXPECT_EQ(shot->name(), "XPostTex2DPool_cache");
  tex.FreeUsedTex("shot");  // twice: nothing
  // The order of the two frees decides which survives: the first took the only free place for 16 x
  // 8, so this one is destroyed.
  tex.FreeUsedTex(XPostTex2DPool::texDefaultTag);
  EXPECT_TRUE(def->IsDestroyed());  // a free one of that size was there already
  EXPECT_FALSE(shot->IsDestroyed());
  EXPECT_EQ(tex.texCacheList.Count(), 1);
  EXPECT_EQ(tex.GetLastUsedTex(""), nullptr);  // nothing lent

  // From here on the working texture is taken without naming a tag; it goes by this one.
  tex.SetTexWorkingTag("fog");
  auto work = tex.TakeWorkingTex(16, 8);
  EXPECT_EQ(work, shot);  // the free one of that size
  EXPECT_EQ(work->name(), "fog");
  // Destroyed behind the pool's back, while the pool still has it down as lent.
  engine::DestroyImmediate(work.get());
  EXPECT_EQ(tex.GetLastUsedTex("fog"), nullptr);  // destroyed meanwhile
  tex.FreeUsedTex("fog");  // a destroyed texture is none: not kept as free
  EXPECT_EQ(tex.GetTexUsedCount(), 0);
  EXPECT_EQ(tex.texCacheList.Count(), 0);
  tex.TakeWorkingTex(8, 8);
  // Freed alive this time, so it goes to the free list, where it is picked up below.
  tex.FreeUsedTex("fog");
  EXPECT_EQ(tex.texWorkingTag, "");  // freeing the working texture clears the working tag

  auto kept = tex.TakeTex("kept", 2, 2);
  // Fetched before the clear, so that its end can still be checked once the pool has let go of it.
  auto free = tex.texCacheList.GetValueAt(0);  // the 8 x 8 one
  tex.Clear();
  EXPECT_TRUE(kept->IsDestroyed() && free->IsDestroyed());
  EXPECT_EQ(tex.GetTexUsedCount(), 0);
  // The handle keeps the destroyed texture's object alive, so it can still be given a name.
  XPostTex2DPool::SetTexName(kept.get(), "");
  EXPECT_EQ(kept->name(), "XPostTex2DPool_default");
}

// The size times the rate is rounded, then raised to a power of two, with 8 as the lower bound and
// the given maximum as the upper. 1080 at half is 540 and becomes 1024; 1025 would become 2048,
// but a maximum of 512 holds it there. Rounding comes first: 8.5 raised directly would end at 16,
// not 8.
TEST_F(PostPools, FixDownSize2N) {
  struct Case {
    int size;
    float rate;
    int max;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{0, 1, 2048, 8},
                                         {8, 1, 2048, 8},
                                         {9, 1, 2048, 16},
                                         {1024, 1, 2048, 1024},
                                         {1025, 1, 2048, 2048},
                                         {1025, 1, 512, 512},
                                         {1080, 0.5f, 2048, 1024},
                                         {17, 0.5f, 2048, 8}}) {  // 8.5 rounds to the even 8
    EXPECT_EQ(XPostUtility::FixDownSize2N(c.size, c.rate, c.max), c.expected) << c.size << " x " << c.rate;
  }
}

// The first flag asks for depth textures and the second for floating point ones.
TEST_F(PostPools, SupportChecksWarnByWhatTheDeviceLacks) {
  EXPECT_TRUE(XPostUtility::CheckSupported("XPostProcess", true, true));
  engine::DeviceProfile device;
  device.depthTextures = false;
  device.halfFloatTextures = false;
  engine::SystemInfo::SetDeviceProfile(device);
  log.Clear();
  // Nothing is asked for, so what the device lacks does not matter and no warning is written.
  EXPECT_TRUE(XPostUtility::CheckSupported("XPostProcess", false, false));
  // Both are lacking, yet only the depth warning appears in the list below: the first lack found
  // ends the check.
  EXPECT_FALSE(XPostUtility::CheckSupported("XPostProcess", true, true));
  EXPECT_FALSE(XPostUtility::CheckSupported("XFog", false, true));
  EXPECT_FALSE(XPostUtility::IsSupportDepthTexture("XDepth"));
  EXPECT_EQ(log.Texts(engine::LogType::Warning),
            (std::vector<std::string>{"depth texture not supported | XPostProcess",
                                      "floating point textures not supported | XFog",
                                      "depth texture not supported | XDepth"}));
}

TEST_F(PostPools, SharedMaterialsAreMadeOnceAndTriedAgainWhileMissing) {
  auto tap = XPostUtility::MultiTapMat();
  ASSERT_TRUE(tap);
  EXPECT_EQ(XPostUtility::MultiTapMat(), tap);
  EXPECT_EQ(tap->hideFlags(), engine::HideFlags::HideAndDontSave);
  // In this mode a shader the engine does not have is reported as lost without a bundle being
  // read. The base fixture puts the mode back.
  XEngineVarient::SetResMode(XResMode::Editor);
  log.Clear();
  EXPECT_EQ(XPostUtility::FogMat(), nullptr);
  EXPECT_EQ(XPostUtility::FogMat(), nullptr);
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            (std::vector<std::string>{"shader lost | QV/PostProcess/Fog", "shader lost | QV/PostProcess/Fog"}));
  engine::Shader::AddToEngineSet(engine::Shader::Create("QV/PostProcess/FogOfWar"));
  // Kept apart so that properties set on one do not show on the other.
  EXPECT_NE(XPostUtility::FogOfWarMat(), XPostUtility::FogOfWarMiniMat());  // two materials, one shader
  XPostUtility::ClearPostMaterials();
  // The materials are destroyed at the end of the frame, so a step has to pass before the check.
  world.Step(0.02);
  EXPECT_TRUE(tap->IsDestroyed());
  // The old handle is still held, so the new material cannot have landed at the same address by
  // chance.
  EXPECT_NE(XPostUtility::MultiTapMat(), tap);

  std::shared_ptr<RenderTexture> a = RenderTexture::Create(1, 1), b = RenderTexture::Create(2, 2);
  auto oldA = a;
  XPostUtility::SwitchRTWorker(a, b);
  // The handles change places; no pixels are copied.
  EXPECT_EQ(b, oldA);
}

TEST_F(PostPools, FrustumCornersFollowTheCamerasSteps) {
  // Twice as wide as high, which is the aspect of 2 used in the reference below.
  engine::Screen::SetSize(200, 100);
  auto* cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
  cam->set_fieldOfView(60);
  cam->set_nearClipPlane(0.5f);
  cam->set_farClipPlane(100);
  cam->transform()->set_eulerAngles({0, 90, 0});  // looking along +x, right is -z
  const engine::Matrix4x4 m = XPostUtility::CreateFrustumMatrix(cam);

  // The half angle is 30 degrees, so t is 0.577; the near plane at 0.5 is then 0.289 half high and
  // 0.577 half wide.
  const float t = std::tan(60 * 0.5f * 0.017453292f), n = 0.5f, f = 100, a = 2;
  const engine::Vector3 r = cam->transform()->right(), u = cam->transform()->up(), w = cam->transform()->forward();
  const engine::Vector3 toRight = r * (n * t * a), toTop = u * (n * t);
  // Top left, top right, bottom right, bottom left: the rows keep this order, and the quad in the
  // next test refers to them by number.
  const engine::Vector3 corners[4] = {w * n - toRight + toTop, w * n + toRight + toTop, w * n + toRight - toTop,
                                      w * n - toRight - toTop};
  // All four corners are equally far from the camera, so one length serves. Here it is 0.816 * 100
  // / 0.5 = 163.3, which puts each ray's end on the far plane.
  const float scale = corners[0].magnitude() * f / n;
  for (int row = 0; row < 4; ++row) {
    const engine::Vector3 c = corners[row].normalized() * scale;
    const engine::Vector4 got = m.GetRow(row);
    EXPECT_NEAR(got.x, c.x, 1e-3f) << row;
    EXPECT_NEAR(got.y, c.y, 1e-3f) << row;
    EXPECT_NEAR(got.z, c.z, 1e-3f) << row;
    EXPECT_EQ(got.w, 0.0f);
  }
  EXPECT_GT(m.GetRow(0).x, 0.0f);  // every ray points ahead, along +x
}

TEST_F(PostPools, TheFrustumQuadCarriesEachCornersRowInZ) {
  auto fog = engine::Material::Create(engine::Shader::Create("QV/PostProcess/Fog", {"_MainTex"}, 2));
  auto target = RenderTexture::Create(4, 4);
  // The record holds its destination by name, so the texture needs one to be recognised.
  target->set_name("target");
  // The call takes no target; the quad is drawn into whichever texture is active.
  RenderTexture::set_active(target.get());
  XPostUtility::BlitMatrixOrthoWithFrustumCorner(fog.get(), 1);
  const engine::RenderRecord& r = *engine::RenderLog::last();
  EXPECT_EQ(r.kind, engine::RenderPassKind::Immediate);
  EXPECT_EQ(r.destination, "target");
  EXPECT_EQ(r.pass, 1);
  // The z of a vertex is the matrix row of its corner: bottom left is row 3, bottom right 2, top
  // right 1 and top left 0.
  EXPECT_EQ(r.vertices, (std::vector<engine::Vector3>{{0, 0, 3}, {1, 0, 2}, {1, 1, 1}, {0, 1, 0}}));
  EXPECT_EQ(r.uvs, (std::vector<engine::Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  // With no material nothing is drawn, so the number of records must stay the same.
  const long long count = engine::RenderLog::appended();
  XPostUtility::BlitMatrixOrthoWithFrustumCorner(nullptr);
  EXPECT_EQ(engine::RenderLog::appended(), count);
}

}  // namespace
