#pragma once
// The UI toolkit's canvas, as far as the client uses it so far: the default material that
// graphics without a material of their own draw with (on the engine's "UI/Default" until
// someone gives it another shader). Main thread only.

#include "engine/Material.h"

namespace engine {

class Canvas {
 public:
  static Material* GetDefaultCanvasMaterial();
};

}  // namespace engine
