#pragma once
// The stored fields of the map editor tools, the chapter-screen tool and the stage records,
// registered by class name as bundle component and data asset types (map and stage scenes
// carry them).

class XMapEditorTypes {
 public:
  // Main thread, at start-up (XMapBundleTypes::Register runs it).
  static void Register();
};
