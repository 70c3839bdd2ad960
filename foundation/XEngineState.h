#pragma once
// Engine-wide state that both the UI and rendering read. IsPostCameraShotting is raised while a
// camera shot is being taken: UI behaviours that move things each frame hold still meanwhile.

class XEngineState {
 public:
  static inline bool IsPostCameraShotting = false;
};
