#pragma once
// The stored fields of the map's area, line, grid, tile and sub-camera components, registered
// by class name as bundle component types (map and stage scenes carry them).

class XMapSceneTypes {
 public:
  // Main thread, at start-up (XMapBundleTypes::Register runs it).
  static void Register();
};
