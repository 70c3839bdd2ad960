/*
 * Keeps one process-wide record of the screen that the static accessors read and write; setting a
 * value only stores it, and no window or device is touched.
 */
#include "engine/Screen.h"

#include <optional>

namespace engine {
namespace {

struct ScreenState {
  int width = 1080;
  int height = 1920;
  bool fullScreen = true;
  float dpi = 440.0f;
  std::optional<Rect> safeArea;
};

// Built on the first call, so static initialisers elsewhere can already read the defaults.
ScreenState& S() {
  static ScreenState s;
  return s;
}

}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
bool Screen::fullScreen() { return S().fullScreen; }
void Screen::set_fullScreen(bool fullScreen) { S().fullScreen = fullScreen; }
float Screen::dpi() { return S().dpi; }
void Screen::set_dpi(float dpi) { S().dpi = dpi; }
Rect Screen::safeArea() {
  // Worked out per call, so an unset area follows later size changes.
  return S().safeArea ? *S().safeArea
                      : Rect(0, 0, static_cast<float>(S().width), static_cast<float>(S().height));
}
void Screen::set_safeArea(const Rect& area) { S().safeArea = area; }
Resolution Screen::currentResolution() { return {S().width, S().height, 60}; }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  SetSize(width, height);
  // Set even when SetSize rejected the size.
  S().fullScreen = fullScreen;
}

void Screen::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  S().width = width;
  S().height = height;
}

// Also unsets the safe area.
void Screen::Reset() { S() = ScreenState{}; }

}  // namespace engine
