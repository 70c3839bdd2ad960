#pragma once
// Shows a text one character more every interval, on the XUIText of its object, until the whole
// text shows. A new effect goes on from the position the last one reached.

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XUIText;

class TypewriterEffect : public engine::MonoBehaviour {
 public:
  float TimeInterval = 0.3f;
  std::string words;
  bool isActive = false;
  float timer = 0;
  engine::Ref<XUIText> myText;
  // Characters shown (code points).
  int currentPos = 0;

  void StartEffect(const std::string& words, float interval);

 protected:
  void Update() override;
};
