#pragma once
// The AI components that scenes and object templates in bundles carry, registered by class name
// with the engine's component types: grids and cell metas are authored in scenes, managers and
// agents carry their links and settings; crowds carry their style settings and obstacles;
// ways and waypoint graphs are authored in scenes.

class XAIComponentTypes {
 public:
  // Main thread, at start-up.
  static void Register();

 private:
  // The crowd components (XAIMoveComponentTypes.cpp).
  static void RegisterCrowds();
  // The way components (XWayComponentTypes.cpp).
  static void RegisterWays();
  // The waypoint graph, worker and linear mover (XWayPointComponentTypes.cpp).
  static void RegisterWayPoints();
  // The run-time navigation-mesh components (XNavMeshUComponentTypes.cpp).
  static void RegisterNavMeshes();
};
