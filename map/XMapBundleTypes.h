#pragma once
// The map's types that bundles carry: the bake records as a data asset type and the map
// components that scenes carry, registered by class name with the engine.

class XMapBundleTypes {
 public:
  // Main thread, at start-up.
  static void Register();
};
