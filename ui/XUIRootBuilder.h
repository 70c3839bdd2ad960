#pragma once
// The UI root of the boot scene: the UI canvas "XUIRoot/UICanvas" (a screen-space canvas seen
// through the UI camera, scaled to the reference resolution) with its XUICanvasRoot, and below
// it one layer object per UI band, UIEffect to UITouch, named like the band, each a stretched
// canvas that overrides the sorting on its band with an XUICanvasLayer, listed in the root.
// The layers' bands are read when they start, which the first frame does before any script
// opens a window.

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"

class XUICanvasRoot;

namespace XUIRootBuilder {

// The UI's design size that the scaler fits to the screen.
inline constexpr engine::Vector2 kReferenceResolution{1080, 1920};

XUICanvasRoot* Build(engine::GameObject* uiCanvas, engine::Camera* uiCamera);

}  // namespace XUIRootBuilder
