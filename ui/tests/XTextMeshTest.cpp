// The text renderer's assets loaded from the fonts bundles and unloaded again, frame by frame:
// the settings, the default font, the language fallback list and its order, and the answers
// (native callback first, script function second, each once).
#include <gtest/gtest.h>

#include "foundation/XEngineConst.h"
#include "res/XResBundleTypes.h"
#include "res/tests/AsyncTestKit.h"
#include "ui/XTextMesh.h"

namespace {

using namespace restest;
using T = XTextMesh;

// Wraps ready-made JSON members into an asset description. The fields text is inserted as it is,
// so it must already be quoted and comma-separated; left empty, it gives an empty object.
std::string Asset(const char* type, const std::string& fields = "") {
  return std::string(R"({"type": ")") + type + R"(", "fields": {)" + fields + "}}";
}

// Serialises metrics that know only 'A'. The line height of 40 is checked after loading, to show
// that the values came through the bundle.
std::string Metrics() {
  engine::SdfFontMetrics m;
  m.pointSize = 32;
  m.lineHeight = 40;
  m.advances = {{'A', 20}};
  const auto bytes = m.Write();
  return std::string(bytes.begin(), bytes.end());
}

class TextMesh : public AsyncFixture {
 protected:
  void SetUp() override {
    AsyncFixture::SetUp();
    XResBundleTypes::Register();
    // XTextMesh keeps its state in statics, so it is reset both before and after each test;
    // otherwise fonts and settings loaded by one test would still count as loaded in the next.
    T::ResetForTests();
  }
  void TearDown() override {
    T::ResetForTests();
    AsyncFixture::TearDown();
  }
  // The fonts bundle (settings, emoji sprites, default font) and two language bundles.
  void InstallFonts(bool withSprites = true) {
    Files files{
        {"a__005_fonts/LCTSettings.asset.json",
         Asset("SdfTextSettings", R"("missingCharacterSpriteUnicode": 9633)")},
        {"a__005_fonts/Font_SDF.metrics", Metrics()},
        {"a__005_fonts/Font_SDF.asset.json",
         Asset("SdfFontAsset", R"("metrics": {"asset": "a__005_fonts/Font_SDF.metrics"})")},
        {"a__005_fonts_zhcn_default/Font_SDF_zhcn.asset.json", Asset("SdfFontAsset")},
        {"a__005_fonts_enus_default/Font_SDF_enus.asset.json", Asset("SdfFontAsset")},
    };
    // Leaving the sprite asset out lets the settings themselves load while the request as a whole
    // fails.
    if (withSprites) files.push_back({"a__005_fonts/EmojiOne.asset.json", Asset("SdfSpriteAsset")});
    Install(files);
  }
  void Settings() {
    // Each request gets a script function and a native callback, and each of them records one
    // event. That is why Await waits for two answers by default.
    T::SetLettercastSettings(true, Fn("set"), Native("set#"));
    Await();
  }
  // Steps until `n` more answers have come.
  void Await(size_t n = 2) {
    // The target counts from the events present now. Call this right after a request: answers
    // recorded before the call are not counted, and waiting for them again would fail.
    const size_t want = events.size() + n;
    ASSERT_TRUE(FrameUntil([&] { return events.size() >= want; }));
  }
  // The empty argument after the language selects the "default" bundle of that language. The tag
  // names the script answer, and the tag with '#' the native one.
  void Language(const char* lng, int index, const std::string& tag = "lng") {
    T::SetLettercastFontFallback(true, lng, "", index, true, Fn(tag), Native(tag + "#"));
  }
  std::string Names() const {
    std::string out;
    for (const auto& f : *T::XLCT_fontLngList) out += (out.empty() ? "" : " ") + f->name();
    return out;
  }
};

TEST_F(TextMesh, AFontIsInsertedAtTheFrontInsideTheListOrAtTheEnd) {
  auto font = [](const char* name) { return std::make_shared<engine::SdfFontAsset>(name); };
  // Index -1 puts the font at the front and 1 puts it between A and B. An index equal to the size
  // (2) or past it (5) appends instead of failing.
  for (const auto& [index, expected] : std::vector<std::pair<int, std::string>>{
           {-1, "new A B"}, {1, "A new B"}, {5, "A B new"}, {2, "A B new"}}) {
    *T::XLCT_fontLngList = {font("A"), font("B")};
    T::XLCT_AddLngFont(index, font("new"));
    EXPECT_EQ(Names(), expected) << index;
  }
  T::XLCT_fontLngList->clear();
  T::XLCT_AddLngFont(-1, font("only"));
  EXPECT_EQ(Names(), "only");
}

TEST_F(TextMesh, SettingsDefaultFontAndLanguagesChainFromTheFontsBundleAndUnloadClearsEveryBundle) {
  InstallFonts();
  const std::string fonts = XEngineConst::BundleName_Fonts + ".jet";
  // Taken before the settings load, because only the difference matters: loading must raise the
  // generation by exactly one, whatever earlier tests left.
  const int generation = engine::SdfFontEngine::generation();
  Settings();
  ASSERT_NE(T::XLCT_Settings, nullptr);
  EXPECT_EQ(engine::SdfTextSettings::instance(), T::XLCT_Settings);
  ASSERT_NE(T::XLCT_Settings->defaultSpriteAsset, nullptr);
  EXPECT_EQ(engine::SdfFontEngine::generation(), generation + 1);
  EXPECT_TRUE(engine::SdfFontEngine::isInitialized());
  const int f = Now();
  // The native line comes first and the script line second, both in the same frame with code 0 and
  // the bundle name. Reading the events also empties them, so each later check sees only newer
  // answers.
  EXPECT_EQ(Events(), "set#" + F(f) + " 0 " + fonts + " nil\nset" + F(f) + " 0 " + fonts + "\n");

  T::LoadTextMeshFontDefault(Fn("font"), Native("font#"));
  Await();
  ASSERT_NE(T::XLCT_fontDefault, nullptr);
  EXPECT_EQ(T::XLCT_fontDefault->metrics.lineHeight, 40);  // read from the bundle
  EXPECT_TRUE(T::XLCT_fontDefault->HasCharacter('A'));
  EXPECT_EQ(Events(), "font#" + F(Now()) + " 0 " + fonts + " nil\nfont" + F(Now()) + " 0 " + fonts + "\n");
  // No Await here: with the font already loaded the answer comes within the call itself.
  T::LoadTextMeshFontDefault(Fn("again"), nullptr);  // loaded: answers at once, no bundle name
  EXPECT_EQ(Events(), "again" + F(Now()) + " 0 nil\n");

  const std::string zh = XEngineConst::FormatFontBundle("zhcn", "default");
  const std::string en = XEngineConst::FormatFontBundle("enus", "default");
  Language("", 0);  // no code: zhcn
  Await();
  // Index 0 inserts before zhcn, so the language requested last is first in the fallback order.
  Language("enus", 0);
  Await();
  EXPECT_EQ(Names(), "font_sdf_enus font_sdf_zhcn");
  // These compare pointers: the default font and the settings hold the very list that
  // XLCT_fontLngList points to. Changing its contents reaches both, while replacing the list
  // object would leave them with the old one.
  EXPECT_EQ(T::XLCT_fontDefault->fallbackFontAssetTable, T::XLCT_fontLngList);
  EXPECT_EQ(T::XLCT_Settings->fallbackFontAssets, T::XLCT_fontLngList);
  Events();

  // Loaded already: moved in the same frame, nothing loaded.
  Language("enus", 5, "move");
  // The font is taken out before it is inserted again, so index 5 lies past the remaining single
  // entry and enus ends up last without a duplicate.
  EXPECT_EQ(Events(), "move#" + F(Now()) + " 0 " + en + " nil\nmove" + F(Now()) + " 0 " + en + "\n");
  EXPECT_EQ(Names(), "font_sdf_zhcn font_sdf_enus");
  // Never added: still answers 0.
  T::SetLettercastFontFallback(false, "kokr", "", 0, false, Fn("del"), nullptr);
  EXPECT_EQ(Events(), "del" + F(Now()) + " 0 " + XEngineConst::FormatFontBundle("kokr", "default") + "\n");

  // The settings show the fallback fonts directly below their heading; the default font shows its
  // own name first and the same list one level deeper.
  EXPECT_EQ(T::LCT_Print(),
            "LCT_settings\n\tfont_sdf_zhcn\n\tfont_sdf_enus\n"
            "LCT_fontDefault\n\tfont_sdf\n\t\tfont_sdf_zhcn\n\t\tfont_sdf_enus\n");
  T::LCT_PrintFallbackFonts();
  T::SetLettercastMissSpriteCharToUnicode(42);
  EXPECT_EQ(T::XLCT_Settings->missingCharacterSpriteUnicode, 42u);
  const auto texts = log.Texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "fallback font = font_sdf_zhcn | font_sdf_enus | ");
  EXPECT_EQ(texts.back(), "missingCharacterSpriteUnicode | 42");

  // Each of the three bundles is open in the engine exactly once or the sum would differ; after
  // the unload below the same sum must be 0.
  ASSERT_EQ(EngineBundles(zh) + EngineBundles(en) + EngineBundles(fonts), 3u);
  // One call drops the settings, the default font and the languages with their bundles. It answers
  // at once, and as no single bundle belongs to the answer, the native side gets an empty name and
  // the script nil.
  T::SetLettercastSettings(false, Fn("off"), Native("off#"));
  EXPECT_EQ(Events(), "off#" + F(Now()) + " 0  nil\noff" + F(Now()) + " 0 nil\n");
  EXPECT_EQ(EngineBundles(zh) + EngineBundles(en) + EngineBundles(fonts), 0u);
  EXPECT_EQ(T::XLCT_Settings, nullptr);
  EXPECT_EQ(T::XLCT_fontDefault, nullptr);
  EXPECT_TRUE(T::XLCT_fontLngList->empty());
  EXPECT_TRUE(T::XLCT_fontLngDict.empty());
  EXPECT_FALSE(engine::SdfFontEngine::isInitialized());
  EXPECT_EQ(T::LCT_Print(), "");
}

TEST_F(TextMesh, AMissingAssetAnswersMinusOneAndKeepsWhatWasLoaded) {
  InstallFonts(/*withSprites=*/false);
  const std::string fonts = XEngineConst::BundleName_Fonts + ".jet";
  Settings();
  EXPECT_NE(T::XLCT_Settings, nullptr);  // the settings stay; the sprite asset failed
  EXPECT_EQ(Events(), "set#" + F(Now()) + " -1 " + fonts + " nil\nset" + F(Now()) + " -1 " + fonts + "\n");
  // No bundle was installed for frfr. The request still answers both callbacks, with -1, and adds
  // nothing to the fallback list.
  Language("frfr", 0);
  Await();
  const std::string fr = XEngineConst::FormatFontBundle("frfr", "default");
  EXPECT_EQ(Events(), "lng#" + F(Now()) + " -1 " + fr + " nil\nlng" + F(Now()) + " -1 " + fr + "\n");
  EXPECT_TRUE(T::XLCT_fontLngList->empty());
}

TEST_F(TextMesh, LanguagesBeforeTheDefaultFontAndTwoRequestsForOneBundleKeepOneEntry) {
  InstallFonts();
  Settings();
  Events();
  // Two requests for the same bundle before either arrives.
  Language("zhcn", 0);
  Language("zhcn", 0, "twice");
  // Two requests with two callbacks each make four answers. Both requests are answered, yet the
  // font is entered only once.
  Await(4);
  EXPECT_EQ(Names(), "font_sdf_zhcn");
  EXPECT_EQ(T::XLCT_fontLngDict.size(), 1u);
  // The settings already hold the shared list although the default font has not been loaded, which
  // is why the print below has nothing under its second heading.
  EXPECT_EQ(T::XLCT_Settings->fallbackFontAssets, T::XLCT_fontLngList);
  EXPECT_EQ(T::LCT_Print(), "LCT_settings\n\tfont_sdf_zhcn\nLCT_fontDefault\n");
  // Removing it leaves no entry behind to outlive its bundle.
  T::SetLettercastFontFallback(false, "zhcn", "", 0, true, nullptr, nullptr);
  EXPECT_TRUE(T::XLCT_fontLngList->empty());
  EXPECT_TRUE(T::XLCT_fontLngDict.empty());
}

TEST_F(TextMesh, TheEditorResourceModeAnswersAtOnceAndLoadsNothing) {
  // The mode must be switched before the first request, since it decides whether bundles are
  // loaded at all.
  XEngineVarient::SetResMode(XResMode::Editor);
  T::SetLettercastSettings(true, Fn("set"), Native("set#"));
  T::LoadTextMeshFontDefault(Fn("font"), nullptr);
  Language("zhcn", 0);
  const std::string zh = XEngineConst::FormatFontBundle("zhcn", "default");
  // All the answers are there without a single frame step. Settings and default font name no
  // bundle, while the language request still reports the one it would belong to.
  EXPECT_EQ(Events(), "set#" + F(Now()) + " 0  nil\nset" + F(Now()) + " 0 nil\nfont" + F(Now()) +
                          " 0 nil\nlng#" + F(Now()) + " 0 " + zh + " nil\nlng" + F(Now()) + " 0 " + zh +
                          "\n");
  EXPECT_EQ(T::XLCT_Settings, nullptr);
}

}  // namespace
