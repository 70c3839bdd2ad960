#pragma once
// Start-up registrations of the environment components that lightmap templates and scenes
// carry: the lightmap set's meta with its records, the lightmap manager and agent, and the
// authoring components of lightmap baking. Called by XRenderTypes::Register.

class XEnvironTypes {
 public:
  static void Register();
};
