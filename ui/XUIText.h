#pragma once
// XUIText: the UI text with the system's text style (spacing and bold from XEngineConst), a
// measuring call, an ellipsis for text that overflows its box, and a typewriter.

#include <string>

#include "engine/Object.h"
#include "engine/SdfUIText.h"

class TypewriterEffect;

class XUIText : public engine::SdfUIText {
 public:
  // The last measured preferred size.
  float uiTextWidth = 0;
  float uiTextHeight = 0;

  // Sets the text; with bForceRebuild lays it out now and answers the preferred width
  // (bHorizontal) or height, else 0. A measured 0 keeps the previous value.
  float SetUIText(const std::string& strText, bool bForceRebuild, bool bHorizontal);
  // Shows `value`, or, when it runs past the box, its visible part less one character and "...".
  void SetTextWithEllipsis(const std::string& value);
  void SetTextWithTypewriterEffect(const std::string& value, float interval);

 protected:
  void Awake() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<TypewriterEffect> m_TypewriterEffect;
};
