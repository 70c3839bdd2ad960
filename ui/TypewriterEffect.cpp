/*
 * Reveals a text by setting ever longer beginnings of it: StartEffect stores the text and blanks
 * the display, and Update lengthens it.
 */
#include "ui/TypewriterEffect.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ui/XTextCodePoints.h"
#include "ui/XUIText.h"

void TypewriterEffect::StartEffect(const std::string& value, float interval) {
  timer = 0;
  isActive = true;
  words = value;
  TimeInterval = interval;
  myText = gameObject()->GetComponent<XUIText>();
  if (myText) myText->set_text("");
}

void TypewriterEffect::Update() {
  if (!isActive || words.empty()) return;
  timer += engine::Time::deltaTime();
  if (timer < TimeInterval) return;
  // The surplus is dropped, so one long frame still adds just one character.
  timer = 0;
  ++currentPos;
  if (currentPos >= static_cast<int>(xtext::CharCount(words))) {
    isActive = false;
    currentPos = 0;
    if (myText) myText->set_text(words);
    return;
  }
  if (myText) myText->set_text(xtext::FirstChars(words, static_cast<std::size_t>(currentPos)));
}
