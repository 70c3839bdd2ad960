// The text stand-in: font metrics read bounds-checked, and the immediate layout (fallback fonts,
// spacing, wrapping at the width, lines down to the height, the records past the text).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/SdfFontMetrics.h"
#include "engine/SdfTextLayout.h"
#include "engine/SdfUIText.h"
#include "engine/SdfWorldText.h"
#include "engine/World.h"
#include "engine/tests/UITestKit.h"

namespace {

using namespace engine;

// A font whose characters are `chars`, each `advance` wide at point size 10, lines 12 high.
std::shared_ptr<SdfFontAsset> Font(const char* name, std::string_view chars, float advance = 10) {
  auto f = std::make_shared<SdfFontAsset>(name);
  f->metrics.pointSize = 10;
  f->metrics.lineHeight = 12;
  // The cast keeps a character above 127 from turning negative and becoming a wrong code point.
  for (char c : chars) f->metrics.advances[static_cast<unsigned char>(c)] = advance;
  return f;
}

SdfTextStyle Style(float size = 10) {
  SdfTextStyle s;
  s.fontSize = size;
  return s;
}

TEST(SdfFontMetrics, WrittenMetricsReadBackAndBrokenBytesAreRefused) {
  SdfFontMetrics m;
  m.pointSize = 32;
  m.lineHeight = 40;
  m.advances = {{'A', 20}, {0x4E2D, 32}};
  const std::vector<std::uint8_t> bytes = m.Write();
  // A head of 16 bytes and 8 for each character, 32 here. The broken cases below patch by these
  // offsets: 4 is the point size, 12 the count, 16 the first code point and 20 its advance.
  ASSERT_EQ(bytes.size(), 16u + 2 * 8);
  auto back = SdfFontMetrics::Parse(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->advances, m.advances);
  EXPECT_EQ(back->lineHeight, 40);

  // Returns a copy of the good bytes with patch written over them at the given offset. The copy
  // doesn't grow, so a patch must end within the 32 bytes.
  auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
    auto b = bytes;
    std::copy(patch.begin(), patch.end(), b.begin() + at);
    return b;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::uint8_t nanBytes[4];
  std::memcpy(nanBytes, &nan, 4);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Each case breaks one rule. A count of 3 needs 40 bytes where there are 32, and a count of 1
  // leaves 8 unread; the huge count would wrap a size worked out in 32 bits. Numbers are
  // little-endian, so 0, 0, 0x11, 0 is 0x110000, and 0, 0, 0x80, 0xBF is the float -1.
  for (const Case& c : {
           Case{"short head", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 15)},
           Case{"magic", with(0, {'Z', 'F', 'M', '2'})},
           Case{"count past the end", with(12, {3, 0, 0, 0})},
           Case{"count short of the end", with(12, {1, 0, 0, 0})},
           Case{"huge count", with(12, {0xFF, 0xFF, 0xFF, 0xFF})},
           Case{"point size NaN", with(4, {nanBytes[0], nanBytes[1], nanBytes[2], nanBytes[3]})},
           Case{"point size 0", with(4, {0, 0, 0, 0})},
           Case{"code point past U+10FFFF", with(16, {0, 0, 0x11, 0})},
           Case{"negative advance", with(20, {0, 0, 0x80, 0xBF})},
       }) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(SdfFontMetrics::Parse(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(SdfFontMetrics, TheToolWritesAFontsAdvancesAndLeavesOutWhatItLacks) {
  namespace fs = std::filesystem;
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(font)) GTEST_SKIP() << "fonts-dejavu-core is not installed (scripts/setup)";
  // The process id keeps test runs going on at the same time from writing the same file.
  const fs::path out = fs::temp_directory_path() / ("zfm_" + std::to_string(::getpid()));
  const std::string tool = std::string(ZELMORA_BINARY_DIR) + "/tools/zelmora-fontmetrics";
  ASSERT_EQ(std::system((tool + " " + font + " " + out.string() + " --size 20 --ranges 65-66,0x10FFFF >/dev/null").c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the checks, so a failing one leaves no file behind.
  fs::remove(out);
  auto m = SdfFontMetrics::Parse(bytes);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->pointSize, 20);
  EXPECT_GE(m->lineHeight, 20);  // ascent to descent is the size, plus the line gap
  EXPECT_LT(m->lineHeight, 30);
  EXPECT_EQ(m->advances.size(), 2u);  // A and B; the last code point has no glyph
  EXPECT_GT(m->advances.at('A'), 5);
  // A range that runs backwards must make the tool exit with an error.
  EXPECT_EQ(std::system((tool + " " + font + " " + out.string() + " --ranges 9-3 2>/dev/null").c_str()) != 0, true);
}

TEST(SdfTextLayout, CharactersComeFromTheFontItsFallbacksOrTheSettingsAndExtraFontsGetSubMeshes) {
  auto main = Font("main", "ab ");
  auto fb = Font("fallback", "c");
  auto global = Font("global", "d", 20);
  main->fallbackFontAssetTable->push_back(fb);
  auto settings = std::make_shared<SdfTextSettings>("settings");
  settings->fallbackFontAssets->push_back(global);
  // The settings are reached through one static instance, so it is reset right after the layout,
  // before any check can end the test early and leave the global font to others.
  SdfTextSettings::instance() = settings;
  SdfTextInfo info;
  SdfTextStyle style = Style(20);  // twice the point size
  style.characterSpacing = 10;     // 2 units after each character
  LayOutText("adcz b", main, style, {0, 0}, info);
  SdfTextSettings::instance().reset();
  ASSERT_EQ(info.characterCount, 6);
  // Extra fonts are listed in order of first use, not of search: d, from the settings, comes
  // before c, from the fallback. Submesh 0 is the main font, so these are 1 and 2.
  EXPECT_EQ(info.subMeshFonts, (std::vector<std::shared_ptr<SdfFontAsset>>{global, fb}));
  const auto& r = info.characterInfo;
  EXPECT_EQ(r[1].subMesh, 1);
  EXPECT_EQ(r[2].subMesh, 2);
  EXPECT_FLOAT_EQ(r[1].bottomLeft.x, 22);  // a: 20 + 2
  EXPECT_FLOAT_EQ(r[2].bottomLeft.x, 64);  // d: 40 + 2
  EXPECT_FALSE(r[3].isVisible);            // z: in no font, takes no room
  // c adds 20 + 2 to 64, and z adds nothing, not even the spacing.
  EXPECT_FLOAT_EQ(r[4].bottomLeft.x, 86);
  EXPECT_FALSE(r[4].isVisible);  // a space
  EXPECT_TRUE(r[5].isVisible);
  // The space and b add 22 each to 86, so the spacing after the last character counts too.
  EXPECT_FLOAT_EQ(info.preferredSize.x, 130);
  // One line of 12 at twice the point size.
  EXPECT_FLOAT_EQ(info.preferredSize.y, 24);
  // The records go on past the text: hidden, code 0.
  ASSERT_GT(r.size(), 6u);
  // Reading one record past the text is valid here and must show no leftover character.
  EXPECT_EQ(r[6].character, 0u);
  EXPECT_FALSE(r[6].isVisible);
}

TEST(SdfTextLayout, WrapsAtTheWidthBackToTheLastSpaceAndHidesLinesBelowTheHeight) {
  auto font = Font("f", "abcdefgh ");
  SdfTextInfo info;
  SdfTextStyle style = Style();
  style.overflowMode = TextOverflowModes::Truncate;
  // Width 35: "ab cd" breaks after the space; the long word breaks before the character that
  // does not fit; only two 12-high lines fit in 30.
  LayOutText("ab cdefgh", font, style, {35, 30}, info);
  EXPECT_EQ(info.lineCount, 3);
  std::vector<int> lines;
  std::vector<bool> visible;
  for (int i = 0; i < info.characterCount; ++i) {
    lines.push_back(info.characterInfo[i].lineNumber);
    visible.push_back(info.characterInfo[i].isVisible);
  }
  // The first line, "ab ", takes 30; c would reach 40, past 35, and moves down. "cde" takes 30
  // again, and with no space to go back to, f starts the third line.
  EXPECT_EQ(lines, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
  // The third line would end at 36, below the height of 30, so Truncate hides it. Its characters
  // keep their records and line numbers.
  EXPECT_EQ(visible, (std::vector<bool>{true, true, false, true, true, true, false, false, false}));
  EXPECT_FLOAT_EQ(info.characterInfo[3].bottomLeft.x, 0);
  EXPECT_FLOAT_EQ(info.preferredSize.x, 30);
  // The preferred height counts the hidden line as well: 3 lines of 12.
  EXPECT_FLOAT_EQ(info.preferredSize.y, 36);
  // Overflowing freely: nothing hidden but the space.
  style.overflowMode = TextOverflowModes::Overflow;
  LayOutText("ab cdefgh", font, style, {35, 30}, info);
  EXPECT_TRUE(info.characterInfo[8].isVisible);
  // Without wrapping: one line.
  style.enableWordWrapping = false;
  LayOutText("ab cdefgh", font, style, {35, 30}, info);
  EXPECT_EQ(info.lineCount, 1);
  // Nine characters of 10 on one line, going past the width of 35.
  EXPECT_FLOAT_EQ(info.preferredSize.x, 90);
}

// Keeps the visibility calls in the order they arrive, so that a repeated call would show up as an
// extra entry.
struct VisibilityProbe : MonoBehaviour {
  std::vector<bool> seen;
  void OnBecameVisible() override { seen.push_back(true); }
  void OnBecameInvisible() override { seen.push_back(false); }
};

TEST(SdfWorldText, ExtraFontsGetSubMeshChildrenAndRenderersTellTheirVisibilityOnChange) {
  World world;
  auto main = Font("main", "a");
  main->fallbackFontAssetTable->push_back(Font("b", "b"));
  auto* go = GameObject::Create("text");
  auto* text = go->AddComponent<SdfWorldText>();
  auto* probe = go->AddComponent<VisibilityProbe>();
  text->font = main;
  text->set_text("abab");
  // Lays the text out at once; without it the submesh children would have to wait for a step, as
  // with the second text below.
  text->ForceMeshUpdate();
  ASSERT_EQ(text->subTextObjects().size(), 1u);
  EXPECT_EQ(text->subTextObjects()[0]->quadCount, 2);
  text->set_text("a");
  world.Step(1.0 / 30);  // laid out again late in the frame
  // The child of a font no longer needed is switched off but stays in the list, so index 0 is
  // still valid.
  EXPECT_FALSE(text->subTextObjects()[0]->gameObject()->activeSelf());

  MeshRenderer* r = text->meshRenderer();
  ASSERT_NE(r, nullptr);
  r->SetVisibleToCameras(true);
  // Sets the same state again, which must not call the probe a second time.
  r->SetVisibleToCameras(true);
  r->SetVisibleToCameras(false);
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
}

using SdfUITextTest = uikit::UiWorld;

TEST_F(SdfUITextTest, DrawsItsOwnFontAndEachExtraFontInASubMeshGraphicInsideItsBox) {
  engine::Canvas* canvas = OverlayCanvas("canvas");
  auto main = Font("main", "a ");
  main->fallbackFontAssetTable->push_back(Font("b", "b"));
  // The box is 30 wide and 12 high: room for three characters and one line.
  auto* text = Placed("label", canvas->gameObject(), {100, 200, 30, 12})->AddComponent<SdfUIText>();
  text->set_font(main);
  text->set_fontSize(10);
  text->set_overflowMode(TextOverflowModes::Truncate);
  text->set_text("ab ab");  // wraps after the space; the second line is below the box
  Frame();
  ASSERT_EQ(text->subTextObjects().size(), 1u);
  SdfSubMeshUI* sub = text->subTextObjects()[0].Get();
  // Four vertices for each visible character. The space draws nothing, and the second line is cut
  // off by Truncate.
  EXPECT_EQ(text->vertexCount(), 4);  // the first a
  ASSERT_EQ(sub->quads.size(), 1u);   // the first b
  // Quads sit in the box from its top-left corner (the rectangle's local space).
  EXPECT_EQ(text->mesh().vertices()[0].position.x, 0);
  EXPECT_EQ(text->mesh().vertices()[0].position.y, 0);
  // b follows a, 10 wide, although it is drawn by another graphic: both share the label's local
  // space.
  EXPECT_FLOAT_EQ(sub->quads[0].first.x, 10);
  EXPECT_EQ(sub->vertexCount(), 4);
  // The width of "ab"; the space at the end of the first line is left out. The height counts both
  // lines, the hidden one too.
  EXPECT_FLOAT_EQ(text->preferredWidth(), 20);
  EXPECT_FLOAT_EQ(text->preferredHeight(), 24);

  text->set_text("aa");
  Frame();
  EXPECT_FALSE(sub->gameObject()->activeSelf());
  // Both characters now come from the main font and fit on one line, so the label draws two quads
  // itself.
  EXPECT_EQ(text->vertexCount(), 8);
}

TEST_F(SdfUITextTest, ATextMadeWithoutAFontTakesTheSettingsDefaultFontAndCopiesKeepTheirs) {
  engine::Canvas* canvas = OverlayCanvas("canvas");
  auto settings = std::make_shared<SdfTextSettings>("settings");
  settings->defaultFontAsset = Font("default", "a");
  // Must be in place before the texts are made, since that is where a text without a font gets its
  // default.
  SdfTextSettings::instance() = settings;
  auto* plain = Placed("plain", canvas->gameObject(), {0, 0, 30, 12})->AddComponent<SdfUIText>();
  auto own = Font("own", "a");
  GameObject* go = Placed("own", canvas->gameObject(), {0, 0, 30, 12});
  // Inactive while the component is added and given its font, so that activation finds a font
  // already chosen and must leave it.
  go->SetActive(false);
  auto* chosen = go->AddComponent<SdfUIText>();
  chosen->set_font(own);
  go->SetActive(true);
  // Cleared before the checks: the texts must already hold their fonts and not look them up in the
  // settings when asked.
  SdfTextSettings::instance().reset();
  EXPECT_EQ(plain->font(), settings->defaultFontAsset);
  EXPECT_EQ(chosen->font(), own);
  chosen->set_text("aa");
  chosen->set_fontSize(20);
  // The copy is made with the settings gone, so its font can come from the original alone. Text
  // and size were changed after activation, so the copy must take the current values.
  auto* copy = engine::Instantiate(go)->GetComponent<SdfUIText>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->font(), own);
  EXPECT_EQ(copy->text(), "aa");
  EXPECT_EQ(copy->fontSize(), 20);
}

}  // namespace
