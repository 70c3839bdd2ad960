// Sprite text: one sprite per character from an atlas named by character codes, laid out left
// to right with spacing and centred or left-aligned; the atlas comes through the resource facade.
#include <gtest/gtest.h>

#include "core/XEngineVarient.h"
#include "engine/SortingLayer.h"
#include "engine/Transform.h"
#include "engine/tests/BundleTestKit.h"
#include "res/XResBundleTypes.h"
#include "res/tests/AsyncTestKit.h"
#include "ui/XSpriteText.h"
#include "ui/XTextCodePoints.h"

namespace {

using namespace restest;
using Align = XSpriteText::XSpriteTextAlign;

// Files takes its contents as strings, so the image bytes are copied into one; the length is
// passed by the iterators and zero bytes survive.
std::string Png(int w, int h) {
  const auto bytes = bundletest::Png(w, h);
  return std::string(bytes.begin(), bytes.end());
}

class SpriteText : public AsyncFixture {
 protected:
  static constexpr const char* kAtlas = "ui_texx2d_digits.spriteatlas";
  void SetUp() override {
    AsyncFixture::SetUp();
    XResBundleTypes::Register();
    // The layer list is static and outlives a test, so the present one is kept here and put back
    // in TearDown.
    savedLayers = engine::SortingLayer::layers();
    std::vector<std::string> bands;
    for (const XKVPair& band : XEngineVarient::XSortingLayerList()) bands.push_back(band.name);
    engine::SortingLayer::SetLayers(bands);
    // "1" and "2" 20 units wide, "3" 10, a sprite not named by a code, and "300".
    const std::string unit = R"({"pixelsPerUnit": 1})";
    Install(Files{
        {"ui/texx2d/digits/49.png", Png(20, 20)},
        {"ui/texx2d/digits/49.png.json", unit},
        {"ui/texx2d/digits/50.png", Png(20, 20)},
        {"ui/texx2d/digits/50.png.json", unit},
        {"ui/texx2d/digits/51.png", Png(10, 10)},
        {"ui/texx2d/digits/51.png.json", unit},
        {"ui/texx2d/digits/plus.png", Png(10, 10)},
        {"ui/texx2d/digits/300.png", Png(10, 10)},
    });
  }
  void TearDown() override {
    engine::SortingLayer::SetLayers(savedLayers);
    AsyncFixture::TearDown();
  }
  // Sets spacing, atlas and text, then steps frames until the atlas has arrived and charSprites is
  // filled. The extra frame lets the layout settle before a test reads positions. If the atlas
  // never comes, the expectation fails but the component is still returned.
  XSpriteText* Make(const std::string& text, float spacing) {
    auto* go = engine::GameObject::Create("num");
    auto* st = go->AddComponent<XSpriteText>();
    st->set_spacing(spacing);
    st->set_atlasName(kAtlas);
    st->set_text(text);
    EXPECT_TRUE(FrameUntil([&] { return !st->charSprites.empty(); }));
    Frame();
    return st;
  }
  std::vector<std::string> savedLayers;
  static float X(const engine::Ref<engine::SpriteRenderer>& r) { return r->transform()->localPosition().x; }
};

TEST_F(SpriteText, CharactersSitSideBySideAndTheCentredRootMovesBackByHalfTheTotal) {
  XSpriteText* st = Make("12", 2);
  ASSERT_EQ(st->textCharObjs.size(), 2u);
  // Each position is the middle of its sprite. The first is 20 / 2 = 10; the second starts at 20 +
  // 2 = 22 and so sits at 32.
  EXPECT_FLOAT_EQ(X(st->textCharObjs[0]), 10);
  EXPECT_FLOAT_EQ(X(st->textCharObjs[1]), 32);
  EXPECT_EQ(st->textCharObjs[0]->gameObject()->name(), "0");
  // Sprites are found by the decimal character code: '2' is 50. Sprites handed out by an atlas
  // carry the "(Clone)" suffix.
  EXPECT_EQ(st->textCharObjs[1]->sprite()->name(), "50(Clone)");
  EXPECT_EQ(st->textCharObjs[0]->sortingLayerName(), "MapText");
  // The spacing after the last character counts too: (20 + 2) + (20 + 2) = 44, and half of that is
  // 22.
  EXPECT_FLOAT_EQ(st->textCharRootObj->transform()->localPosition().x, -22);  // total 44
  st->set_alignMode(Align::Left);
  EXPECT_FLOAT_EQ(st->textCharRootObj->transform()->localPosition().x, 0);
  // None is not kept as a mode of its own; it reads back as Center.
  st->set_alignMode(Align::None);
  EXPECT_EQ(st->alignMode(), Align::Center);
}

TEST_F(SpriteText, AShorterTextDisablesTheRestAndCodesWithoutSpritesStillAdvance) {
  XSpriteText* st = Make("1231", 0);
  ASSERT_EQ(st->textCharObjs.size(), 4u);
  st->set_text("32");
  // The renderers of a longer text stay in the list and are only disabled, so the count remains 4
  // after the text shrinks to two characters. Code that walks textCharObjs must therefore not take
  // its size for the text length.
  ASSERT_EQ(st->textCharObjs.size(), 4u);
  EXPECT_TRUE(st->textCharObjs[0]->enabled());
  EXPECT_TRUE(st->textCharObjs[1]->enabled());
  EXPECT_FALSE(st->textCharObjs[2]->enabled());
  EXPECT_FALSE(st->textCharObjs[3]->enabled());
  EXPECT_EQ(st->textCharObjs[0]->sprite()->name(), "51(Clone)");
  // '3' is 10 wide and the spacing is 0, so the second sprite starts at 10 and its middle is at
  // 20.
  EXPECT_FLOAT_EQ(X(st->textCharObjs[1]), 20);

  // U+012C (code 300) has no sprite even though the atlas holds one named "300"; it is one
  // character of two bytes, advancing by the spacing alone.
  st->set_spacing(5);
  // The literal is split because a hex escape takes every hex digit that follows; joined, the '2'
  // would become part of the escape.
  st->set_text(
      "1\xC4\xAC"
      "2");
  EXPECT_EQ(st->textCharObjs[1]->sprite(), nullptr);
  // '1' ends at 20 and the spacing moves the next start to 25. The missing sprite has width 0, so
  // its middle is 25 as well; the following '2' starts at 30 and is centred at 40.
  EXPECT_FLOAT_EQ(X(st->textCharObjs[1]), 25);
  EXPECT_FLOAT_EQ(X(st->textCharObjs[2]), 40);
  EXPECT_EQ(st->CharSprite(300), nullptr);
  EXPECT_EQ(st->CharSprite('+'), nullptr);  // "plus" is skipped
  EXPECT_FLOAT_EQ(st->textCharRootObj->transform()->localPosition().x, -(20 + 5 + 0 + 5 + 20 + 5) / 2.0f);
}

TEST_F(SpriteText, WithoutAnAtlasOnlyTheAlignmentRunsAndDestroyingTakesTheRoot) {
  auto* go = engine::GameObject::Create("num");
  auto* st = go->AddComponent<XSpriteText>();
  st->set_text("12");
  Frame();
  // The root exists even though no atlas was ever named, and with no characters the centred offset
  // is 0.
  ASSERT_TRUE(st->textCharRootObj);
  EXPECT_TRUE(st->textCharObjs.empty());
  EXPECT_FLOAT_EQ(st->textCharRootObj->transform()->localPosition().x, 0);
  st->ChangeSpriteTextAtlas("ui_texx2d_missing.spriteatlas");
  Frame(3);
  EXPECT_TRUE(st->textCharObjs.empty());
  engine::GameObject* root = st->textCharRootObj.Get();
  // The reference is taken while the component is alive, since st must not be touched after
  // DestroyImmediate. It turns false once the root object is destroyed, which is checked a frame
  // later.
  engine::Ref<engine::GameObject> rootRef(root);
  engine::DestroyImmediate(st);
  Frame();
  EXPECT_FALSE(rootRef);
}

TEST(TextCodePoints, CountAndCutByCharactersNeverSplittingASequence) {
  // The five characters take 1, 2, 3, 4 and 1 bytes, 11 in all, so counting or cutting by bytes
  // would give other answers. The first three characters are 6 bytes.
  const std::string s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
  EXPECT_EQ(xtext::CharCount(s), 5u);
  EXPECT_EQ(xtext::FirstChars(s, 3), "a\xC3\xA9\xE4\xB8\xAD");
  EXPECT_EQ(xtext::FirstChars(s, 9), s);
  EXPECT_EQ(xtext::CodePoints(s), (std::vector<uint32_t>{'a', 0xE9, 0x4E2D, 0x1F600, 'z'}));
  // Malformed: a lone continuation, a cut sequence and an overlong form count one per byte.
  EXPECT_EQ(xtext::CodePoints("\x80"
                              "b\xE4\xB8"),
            (std::vector<uint32_t>{0xFFFD, 'b', 0xFFFD, 0xFFFD}));
  // These two bytes are an overlong spelling of '/'. They must not decode to it; each byte becomes
  // a replacement character.
  EXPECT_EQ(xtext::CodePoints("\xC0\xAF"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
}

}  // namespace
