#pragma once
// The view visibility components, the march mover and the bird as component types that map
// scenes carry, registered by class name with the engine.

class XMapMotionTypes {
 public:
  // Main thread, at start-up.
  static void Register();
};
