// The texture scale pool: reduced copies by divisor (scaled through a render texture, or an
// unscaled block read without copy support), one per name and divisor, their sprites, and the
// clears; texture metadata from the texture-metadata bundle.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/Graphics.h"
#include "engine/RenderTexture.h"
#include "engine/SystemInfo.h"
#include "engine/Texture2D.h"
#include "res/XResBundleTypes.h"
#include "res/XTextureScalePool.h"
#include "res/XTexxMetaUtility.h"
#include "res/tests/ResTestKit.h"

namespace {

// Builds a texture whose red follows x and green follows y, so a shifted or wrongly scaled copy
// shows in its pixels. Up to 100 x 60 neither channel wraps: the largest values are 99 * 2 = 198
// and 59 * 4 = 236. Filter and wrap modes are set explicitly so a test can see them carried over
// to the copy.
std::shared_ptr<engine::Texture2D> Source(int w, int h, const std::string& name) {
  auto t = engine::Texture2D::Create(w, h, engine::TextureFormat::RGBA32, false);
  std::vector<engine::Color32> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] = {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 4),
                                            static_cast<uint8_t>((x * y) & 255), 255};
  t->SetPixels32(px);
  t->set_name(name);
  t->set_filterMode(engine::FilterMode::Point);
  t->set_wrapMode(engine::TextureWrapMode::Clamp);
  return t;
}

class ScalePool : public ::testing::Test {
 protected:
  // The pool and the device profile are static, so both are reset here; otherwise copies, or the
  // profile without copy support, would reach the next test. This runs while world still exists,
  // since members are destroyed after TearDown.
  void TearDown() override {
    XTextureScalePool::ClearTexx2DScalePool();
    engine::SystemInfo::SetDeviceProfile({});
  }
  engine::World world;
  engine::LogCapture log;
};

TEST_F(ScalePool, ACopyHasTheReducedSizeAndTheScaledPixels) {
  auto src = Source(100, 60, "map");
  // The copy is filed under the group "big" but looked up by the texture's own name, "map". The
  // last argument asks for a sprite as well.
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "big", src.get(), 2, false);
  auto copy = XTextureScalePool::GetTextureInScalePool("map", 2);
  ASSERT_TRUE(copy);
  // 100 / 2 = 50 and 60 / 2 = 30. The format becomes ARGB32 although the source is RGBA32, while
  // name, filter and wrap modes follow the source.
  EXPECT_EQ(copy->width(), 50);
  EXPECT_EQ(copy->height(), 30);
  EXPECT_EQ(copy->name(), "map");
  EXPECT_EQ(copy->format(), engine::TextureFormat::ARGB32);
  EXPECT_EQ(copy->mipmapCount(), 1);
  EXPECT_EQ(copy->filterMode(), engine::FilterMode::Point);
  EXPECT_EQ(copy->wrapModeV(), engine::TextureWrapMode::Clamp);
  // The reference: the same source blitted into a render texture of that size.
  auto reference = engine::RenderTexture::GetTemporary(50, 30, 0, engine::RenderTextureFormat::ARGB32);
  engine::Graphics::Blit(src.get(), reference.get());
  // Exact equality is possible because the pool scales by the same blit; another filter or size on
  // either side would break it.
  EXPECT_EQ(copy->GetPixels32(), reference->pixels());
  EXPECT_EQ(engine::RenderTexture::active(), reference.get());  // the pool restored what was active
  engine::RenderTexture::ReleaseTemporary(reference.get());

  XTextureScalePool::PrepareTextureToScalePool(nullptr, "big", src.get(), 20, false);
  auto small = XTextureScalePool::GetTextureInScalePool("map", 20);
  // The minimum applies to each side separately, so the 100 x 60 source ends as a square and loses
  // its proportions.
  EXPECT_EQ(small->width(), 8);  // 5 and 3 are raised to 8
  EXPECT_EQ(small->height(), 8);
}

TEST_F(ScalePool, OneCopyPerNameAndDivisorAndItsSprite) {
  auto src = Source(64, 32, "icon");
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "a", src.get(), 2, false);
  auto first = XTextureScalePool::GetTextureInScalePool("icon", 2);
  // The second call finds the copy already there: it keeps that texture, compared by pointer
  // below, and only adds the sprite.
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "a", src.get(), 2, true);
  EXPECT_EQ(XTextureScalePool::GetTextureInScalePool("icon", 2), first);
  auto sprite = XTextureScalePool::GetSpriteInScalePool("icon", 2);
  ASSERT_TRUE(sprite);
  // The sprite covers the whole 32 x 16 copy, and its pivot (16, 8) is the centre in pixels, not a
  // fraction.
  EXPECT_EQ(sprite->rect().width, 32.0f);
  EXPECT_EQ(sprite->pivot(), engine::Vector2(16, 8));
  EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "a", src.get(), 4, false);
  // In a lookup the divisor 0 means any copy of that name, and here it gives the one for 2, not
  // the one for 4. Other divisors must match exactly: 3 does not fall back to a neighbour.
  EXPECT_EQ(XTextureScalePool::GetTextureInScalePool("icon", 0), first);  // the first one made
  EXPECT_EQ(XTextureScalePool::GetTextureInScalePool("icon", 3), nullptr);
  EXPECT_EQ(XTextureScalePool::GetTextureInScalePool("none", 2), nullptr);
}

TEST_F(ScalePool, ADivisorOfZeroIsAnErrorAndFilesNothing) {
  auto src = Source(16, 16, "z");
  // Zero is accepted by a lookup but not when making a copy: the error is logged and then thrown
  // to the caller.
  EXPECT_THROW(XTextureScalePool::PrepareTextureToScalePool(nullptr, "a", src.get(), 0, true), std::domain_error);
  EXPECT_TRUE(log.Contains("Attempted to divide by zero.,XTextureScalePool.PrepareTextureToScalePool(z, 0)"));
  // Because a lookup with 0 accepts any divisor, null here means that no copy of "z" was filed at
  // all; the next check shows that no empty group "a" stays behind either.
  EXPECT_EQ(XTextureScalePool::GetTextureInScalePool("z", 0), nullptr);
  EXPECT_TRUE(XTextureScalePool::texx2DScaleGroupDict().empty());
}

TEST_F(ScalePool, WithoutCopySupportTheBlockMustFit) {
  engine::DeviceProfile profile;
  profile.copyTextures = false;
  engine::SystemInfo::SetDeviceProfile(profile);
  // 64 / 2 = 32: the unscaled block (0, 0, 32, 16) is the copy's size.
  auto src = Source(64, 32, "fit");
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "a", src.get(), 2, false);
  auto copy = XTextureScalePool::GetTextureInScalePool("fit", 2);
  ASSERT_TRUE(copy);
  // The last pixel of the block tells the two ways apart: unscaled, its red is 31 * 2 = 62, while
  // a copy scaled from the full width would take it from near x = 63, with red about 126.
  EXPECT_EQ(copy->GetPixel32(31, 15).r, src->GetPixel32(31, 15).r);
  // A 4 x 4 source: the 8 x 8 block reaches outside it, and is refused.
  auto tiny = Source(4, 4, "tiny");
  // 4 / 1 = 4 is raised to the minimum of 8, which is how the block outgrows its source. The
  // exception comes before anything is filed.
  EXPECT_THROW(XTextureScalePool::PrepareTextureToScalePool(nullptr, "a", tiny.get(), 1, false),
               std::invalid_argument);
  EXPECT_EQ(XTextureScalePool::GetTextureInScalePool("tiny", 1), nullptr);
}

TEST_F(ScalePool, ClearsByNameGroupAndAll) {
  auto a = Source(16, 16, "a"), b = Source(16, 16, "b"), c = Source(16, 16, "c");
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "g1", a.get(), 2, true);
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "g1", b.get(), 2, false);
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "g2", c.get(), 2, false);
  // The copy and its sprite are fetched before the clear, since afterwards the pool no longer
  // hands them out; the held pointers let the test ask whether they were destroyed.
  auto copyA = XTextureScalePool::GetTextureInScalePool("a", 2);
  auto spriteA = XTextureScalePool::GetSpriteInScalePool("a", 2);
  XTextureScalePool::ClearTexx2DScaleName("a");
  EXPECT_TRUE(copyA->IsDestroyed());
  EXPECT_TRUE(spriteA->IsDestroyed());
  // g1 still holds "b", so the group outlives the removal of "a".
  EXPECT_EQ(XTextureScalePool::texx2DScaleGroupDict().count("g1"), 1u);
  XTextureScalePool::ClearTexx2DScaleName("b");  // the group's last name: the group goes
  EXPECT_EQ(XTextureScalePool::texx2DScaleGroupDict().count("g1"), 0u);
  auto copyC = XTextureScalePool::GetTextureInScalePool("c", 2);
  XTextureScalePool::ClearTexx2DScaleGroup("g2");
  EXPECT_TRUE(copyC->IsDestroyed());
  // The pool keeps a second dictionary beside the one by group; a clear has to empty both, or a
  // lookup could return a destroyed texture.
  EXPECT_TRUE(XTextureScalePool::texx2DScaleFullDict().empty());
  // A name that was cleared can be prepared again, here from the same source under another group.
  XTextureScalePool::PrepareTextureToScalePool(nullptr, "g3", a.get(), 2, false);
  XTextureScalePool::ClearTexx2DScalePool();
  EXPECT_TRUE(XTextureScalePool::texx2DScaleGroupDict().empty());
  EXPECT_FALSE(a->IsDestroyed());  // the pool never holds a source
}

// ---- Texture metadata

class TexxMeta : public restest::ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    // The type is registered before the bundle is installed and read, because the JSON below names
    // its asset type as XTexxMetaAsset.
    XResBundleTypes::Register();
    // The texture-metadata bundle a__003_texxmeta.jet: a folder of data assets.
    Install(restest::Files{{"a__003_texxmeta/hero_icon.asset.json",
              R"({"type": "XTexxMetaAsset", "fields": {"texxScaleX": 0.5, "texxScaleY": 0.25}})"}});
  }
  void TearDown() override {
    // The cache is static, so it is dropped before the fixture goes; otherwise the next test would
    // find assets from this test's bundle.
    XTexxMetaUtility::DestroyTexxMeta();
    ResFixture::TearDown();
  }
};

TEST_F(TexxMeta, NamesWithCloneAndMixedCaseFindTheSameAsset) {
  auto plain = XTexxMetaUtility::FindTexxMeta("hero_icon");
  ASSERT_TRUE(plain);
  EXPECT_FLOAT_EQ(plain->texxScaleX, 0.5f);
  // The "(Clone)" suffix is dropped and the case ignored, so "Hero_Icon(Clone)" becomes
  // "hero_icon" and gives the same pointer.
  EXPECT_EQ(XTexxMetaUtility::FindTexxMeta("Hero_Icon(Clone)"), plain);
  EXPECT_EQ(manager->FindBundleLoaded("a__003_texxmeta.jet")->GetResourceTag(), "game");
  EXPECT_EQ(XTexxMetaUtility::FindTexxMeta(""), nullptr);
  EXPECT_EQ(XTexxMetaUtility::FindTexxMeta("missing"), nullptr);
  EXPECT_TRUE(log.Contains("Load TexxMeta asset nil | missing"));
  // Still one entry after four different names: spelling variants share it, and neither the empty
  // name nor the missing one adds any.
  EXPECT_EQ(XTexxMetaUtility::texxMetaDict()->size(), 1u);
  // The launcher's final step drops the cache; the next lookup starts a new one.
  XTexxMetaUtility::DestroyTexxMeta();
  // After the drop the dictionary itself is null, not merely empty, so a caller must check the
  // pointer before using it.
  EXPECT_EQ(XTexxMetaUtility::texxMetaDict(), nullptr);
  EXPECT_TRUE(XTexxMetaUtility::FindTexxMeta("hero_icon"));
  EXPECT_EQ(XTexxMetaUtility::texxMetaDict()->size(), 1u);
}

TEST(TexxMetaAsset, SetOriSizeMovesScalesThatFollowedTheBase) {
  XTexxMetaAsset a;
  // Scales and base values both start at 1, so setting (1, 1) changes nothing and returns false.
  EXPECT_FALSE(a.SetOriSize(1, 1));
  EXPECT_EQ(a.texxScaleX, 1.0f);
  EXPECT_EQ(a.texxScaleY_ori, 1.0f);
  // The X scale equals its old base of 1, so it follows the base to 2.
  EXPECT_TRUE(a.SetOriSize(2, 1));
  EXPECT_EQ(a.texxScaleX, 2.0f);
  EXPECT_EQ(a.texxScaleX_ori, 2.0f);
  a.texxScaleX = 0.5f;  // set apart from the base: stays
  // 0.5 differs from the old base of 2, so the scale stays while the base moves to 3. The result
  // is true all the same: it reports a change of the base, not of the scale.
  EXPECT_TRUE(a.SetOriSize(3, 1));
  EXPECT_EQ(a.texxScaleX, 0.5f);
  EXPECT_EQ(a.texxScaleX_ori, 3.0f);
}

}  // namespace
