// UI text: the system's text style, measuring that keeps the last size for an empty text, the
// ellipsis over the hidden records (counted in characters), and the typewriter.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "foundation/XEngineConst.h"
#include "ui/TypewriterEffect.h"
#include "ui/XUIText.h"
#include "ui/XUITextByUFont.h"
#include "ui/XUITextInput.h"

namespace {

// Every character 10 wide at size 10, lines 12 high: "中", "文", "字", "é", latin letters, space.
std::shared_ptr<engine::SdfFontAsset> Font() {
  auto f = std::make_shared<engine::SdfFontAsset>("font");
  f->metrics.pointSize = 10;
  f->metrics.lineHeight = 12;
  for (std::uint32_t c : {0x4E2Du, 0x6587u, 0x5B57u, 0xE9u, std::uint32_t{' '}}) f->metrics.advances[c] = 10;
  for (std::uint32_t c = 'a'; c <= 'z'; ++c) f->metrics.advances[c] = 10;
  return f;
}

struct UIText : ::testing::Test {
  engine::World world;
  // A one-line box three characters wide.
  XUIText* Make(engine::Vector2 box = {30, 12}) {
    engine::GameObject* go = engine::GameObject::Create("label");
    engine::RectTransform::Require(go)->set_sizeDelta(box);
    auto* t = go->AddComponent<XUIText>();
    t->set_font(Font());
    t->set_fontSize(10);
    t->set_overflowMode(engine::TextOverflowModes::Ellipsis);
    return t;
  }
};

TEST_F(UIText, TakesTheSystemsStyleAndMeasuresOnRebuildKeepingTheSizeOfAnEmptyText) {
  XEngineConst::TextWordSpacing = 50;
  XEngineConst::TextBold = true;
  XUIText* styled = Make();
  XEngineConst::TextWordSpacing = 0;
  XEngineConst::TextBold = false;
  EXPECT_EQ(styled->wordSpacing(), 50);
  EXPECT_EQ(styled->fontStyle() & 1, 1);

  XUIText* t = Make({0, 0});  // no box: one line, nothing hidden
  EXPECT_EQ(t->fontStyle() & 1, 0);
  EXPECT_EQ(t->SetUIText("ab", false, true), 0);
  EXPECT_EQ(t->uiTextWidth, 0);
  EXPECT_FLOAT_EQ(t->SetUIText("ab", true, true), 20);
  EXPECT_FLOAT_EQ(t->SetUIText("a\nb", true, false), 24);
  EXPECT_FLOAT_EQ(t->uiTextWidth, 10);
  EXPECT_FLOAT_EQ(t->SetUIText("", true, true), 10);
  EXPECT_FLOAT_EQ(t->uiTextHeight, 24);
  EXPECT_EQ(t->text(), "");
}

TEST_F(UIText, EllipsisCutsAnOverflowingTextByCharactersAndLeavesAFittingOneAlone) {
  struct Case {
    const char* value;
    const char* shown;
  };
  for (const Case& c : {
           Case{"中文", "中文"},
           Case{"中文字", "中文字"},      // exactly fills the line
           Case{"中文字é中", "中文..."},  // the tail is on the hidden second line
           Case{"é é é", "é é..."},      // the space at the break is skipped, not counted as hidden
           Case{"", ""},
       }) {
    XUIText* t = Make();
    t->SetTextWithEllipsis(c.value);
    EXPECT_EQ(t->text(), c.shown) << c.value;
  }
  // Overflowing freely nothing is hidden, so nothing is cut.
  XUIText* t = Make();
  t->set_overflowMode(engine::TextOverflowModes::Overflow);
  t->SetTextWithEllipsis("中文字é中");
  EXPECT_EQ(t->text(), "中文字é中");
}

TEST_F(UIText, TypewriterShowsOneMoreCharacterEachIntervalThenFinishes) {
  XUIText* t = Make();
  t->set_text("old");
  t->SetTextWithTypewriterEffect("中é文", 0.3f);
  auto* effect = t->gameObject()->GetComponent<TypewriterEffect>();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(t->text(), "");
  std::vector<std::string> shown;
  for (int frame = 0; frame < 6; ++frame) {
    world.Step(0.15);
    shown.push_back(t->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"", "中", "中", "中é", "中é", "中é文"}));
  EXPECT_FALSE(effect->isActive);
  EXPECT_EQ(effect->currentPos, 0);
  EXPECT_EQ(effect->timer, 0);
  // A second effect reuses the component.
  t->SetTextWithTypewriterEffect("ab", 0.3f);
  EXPECT_EQ(t->gameObject()->GetComponents<TypewriterEffect>().size(), 1u);
  EXPECT_TRUE(effect->isActive);
}

TEST_F(UIText, TheInputFieldCallsEachEndOfEditingFunctionOnceWithTheText) {
  auto* field = engine::GameObject::Create("input")->AddComponent<XUITextInput>();
  std::vector<std::string> seen;
  static int keyA, keyB;
  auto a = script::sys::Action_string::Native([&](std::string t) { seen.push_back("a:" + t); }, &keyA);
  auto b = script::sys::Action_string::Native([&](std::string t) { seen.push_back("b:" + t); }, &keyB);
  field->OnEndEdit_AddFunc(a);
  field->OnEndEdit_AddFunc(b);
  field->OnEndEdit_AddFunc(a);  // moves behind b, still once
  field->OnEndEdit_AddFunc(nullptr);
  field->set_text("hi");
  field->ActivateInputField();
  field->DeactivateInputField();
  field->DeactivateInputField();  // not editing: nothing
  EXPECT_EQ(seen, (std::vector<std::string>{"b:hi", "a:hi"}));
}

TEST_F(UIText, ThePlainFontTextIsNoHitTargetAndDrawsWithTheSystemsFontShader) {
  auto shader = engine::Shader::Create("QV/UI/Default_Font");
  engine::Shader::AddToEngineSet(shader);
  engine::GameObject* go = engine::GameObject::Create("plain");
  go->SetActive(false);
  auto* t = go->AddComponent<XUITextByUFont>();
  auto font = std::make_shared<engine::Font>("font");
  font->material = engine::Material::Create("Legacy/Font");
  t->set_font(font);
  go->SetActive(true);
  EXPECT_FALSE(t->raycastTarget());
  EXPECT_EQ(font->material->shader(), shader.get());
  EXPECT_EQ(t->material(), font->material);
}

}  // namespace
