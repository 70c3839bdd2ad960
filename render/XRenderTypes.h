#pragma once
// Start-up registrations of the rendering layer: the scene components bundles carry (the shadow
// light, the environment manager, the tone-mapping effect, effect metadata, the skinned combine,
// the mesh viewer and slicer, the fog of war's agent and map), the quality settings asset, the tone-mapping effect's shader in
// the engine's set and the CPU kernels of the post-processing shaders. Main thread, once at
// start-up (again is harmless).

class XRenderTypes {
 public:
  static void Register();
};
