#pragma once
// The displays the player renders to: display 0 is the screen; a test (or a desktop player) may
// add more. The displays lie side by side on one virtual desktop, display 0 at the left, and a
// pointer position on that desktop maps to one display and a position relative to it. With one
// display the platform gives no relative positions: RelativeMouseAt answers the zero vector, and
// callers take the pointer position as it is, on display 0.

#include <vector>

#include "engine/Vector.h"

namespace engine {

class Display {
 public:
  int systemWidth = 0;
  int systemHeight = 0;
  int renderingWidth() const { return systemWidth; }
  int renderingHeight() const { return systemHeight; }

  // Display 0 follows the screen's size.
  static const std::vector<Display>& displays();
  static int displayCount() { return static_cast<int>(displays().size()); }
  // Adds a display of that size to the right of the others; answers its number.
  static int AddDisplay(int width, int height);
  // (x, y relative to the display under the position, display number), or the zero vector with
  // one display or for a position on no display.
  static Vector3 RelativeMouseAt(Vector3 inputMousePosition);

 private:
  friend class World;
  static void Reset();
};

}  // namespace engine
