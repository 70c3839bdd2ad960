#pragma once
// Makes the UI framework's components that scene data and object templates carry known to the
// engine layer by class name, each filled from its stored fields: the window canvases and their
// companions, the rectangle hit areas and their raycaster, and the shaped hit targets. Run once
// at start-up (the boot's Install) and by tests; running it again changes nothing.

class XUITypes {
 public:
  static void Register();
};
