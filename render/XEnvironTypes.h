#pragma once
// Start-up registrations of the environment components that lightmap templates and scenes
// carry: the lightmap set's meta with its records, the lightmap manager and agent, the
// authoring components of lightmap baking and of the water depth bake, the river, water body
// and shore waves, and the sky dome with its parts' authored values
// (gradients stored as {"colorKeys", "alphaKeys", "mode"}, curves as {"keys"}). Called by XRenderTypes::Register.

class XEnvironTypes {
 public:
  static void Register();
};
