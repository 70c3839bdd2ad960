/*
 * Applies the shared text style on waking and offers ways to set the text: measured, shortened to
 * its box, or typed out. Measuring and shortening force a layout first, because both read its
 * results.
 */
#include "ui/XUIText.h"

#include "engine/GameObject.h"
#include "foundation/XEngineConst.h"
#include "ui/TypewriterEffect.h"
#include "ui/XTextCodePoints.h"

void XUIText::Awake() {
  SdfUIText::Awake();
  engine::SdfTextStyle s = style();
  s.characterSpacing = XEngineConst::TextCharacterSpacing;
  s.wordSpacing = XEngineConst::TextWordSpacing;
  const int bold = static_cast<int>(engine::FontStyles::Bold);
  // Changes the bold bit alone; other font style bits stay as they were.
  s.fontStyle = XEngineConst::TextBold ? (s.fontStyle | bold) : (s.fontStyle & ~bold);
  set_style(s);
}

std::shared_ptr<engine::Component> XUIText::Clone() const {
  auto c = std::make_shared<XUIText>();
  CopyTextState(*c);
  c->uiTextWidth = uiTextWidth;
  c->uiTextHeight = uiTextHeight;
  return c;
}

float XUIText::SetUIText(const std::string& strText, bool bForceRebuild, bool bHorizontal) {
  set_text(strText);
  if (!bForceRebuild) return 0;
  ForceMeshUpdate();
  if (preferredWidth() != 0) uiTextWidth = preferredWidth();
  if (preferredHeight() != 0) uiTextHeight = preferredHeight();
  return bHorizontal ? uiTextWidth : uiTextHeight;
}

void XUIText::SetTextWithEllipsis(const std::string& value) {
  set_text(value);
  ForceMeshUpdate();
  // The first record that is neither shown nor a space; the records past the text hold a
  // hidden 0, so a text that fits stops at its length.
  const auto& records = textInfo().characterInfo;
  std::size_t i = 0;
  while (i < records.size() && (records[i].isVisible || records[i].character == ' ')) ++i;
  // In an 11-character "Hello world" whose first hidden character is at index 8, seven characters
  // stay and the result is "Hello w...". If the very first is hidden, the text is left whole.
  if (i > 0 && i < xtext::CharCount(value)) set_text(xtext::FirstChars(value, i - 1) + "...");
}

void XUIText::SetTextWithTypewriterEffect(const std::string& value, float interval) {
  // The typewriter component is added on first use and then reused.
  if (!m_TypewriterEffect) m_TypewriterEffect = gameObject()->AddComponent<TypewriterEffect>();
  m_TypewriterEffect->StartEffect(value, interval);
}
