#pragma once
// Bundle component types of the map behaviours, projectiles, triggers, focus and HUD components:
// their stored fields, read when a map scene or prefab is loaded.

struct XMapBehavTypes {
  static void Register();
};
