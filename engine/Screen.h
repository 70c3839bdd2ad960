#pragma once
// The screen: its size in pixels (settable by tests and the player, as a window resize or a
// device rotation would), full-screen flag, density and safe area.

#include "engine/Geometry.h"

namespace engine {

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;
};

class Screen {
 public:
  static int width();
  static int height();
  static bool fullScreen();
  static void set_fullScreen(bool fullScreen);
  static float dpi();
  static void set_dpi(float dpi);
  // The area not covered by notches; the whole screen unless set.
  static Rect safeArea();
  static void set_safeArea(const Rect& area);
  static Resolution currentResolution();
  // Applies at once; non-positive sizes are ignored.
  static void SetResolution(int width, int height, bool fullScreen);
  // The screen took a new size (window resize, rotation).
  static void SetSize(int width, int height);

 private:
  friend class World;
  static void Reset();
};

}  // namespace engine
