#pragma once
// The input source of the UI event system's modules: where the text composition (IME) window
// goes and whether composition is on. A module reads its own source unless an override is set,
// so a component can redirect where the composition shows.

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

namespace engine {

enum class IMECompositionMode { Auto = 0, On = 1, Off = 2 };

class BaseInput : public MonoBehaviour {
 public:
  virtual Vector2 compositionCursorPos() const { return mCompositionCursorPos; }
  virtual void set_compositionCursorPos(Vector2 p) { mCompositionCursorPos = p; }
  virtual IMECompositionMode imeCompositionMode() const { return mImeCompositionMode; }
  virtual void set_imeCompositionMode(IMECompositionMode m) { mImeCompositionMode = m; }
  // The text being composed; a headless engine composes none.
  virtual std::string compositionString() const { return {}; }

 private:
  Vector2 mCompositionCursorPos;
  IMECompositionMode mImeCompositionMode = IMECompositionMode::Auto;
};

}  // namespace engine
