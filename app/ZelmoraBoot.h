#pragma once
// The client's boot: the boot plan handed to the launcher (every manager of every layer, in the
// launcher's order, and the initialisation chain's calls), the platform hooks, the boot scene,
// and the ordered shutdown at the end of a run.

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace ZelmoraBoot {

// Installs the platform hooks and hands the launcher its boot plan.
void Install();

// The boot scene: the root object "Zelmora" with its child paths, the event system with its
// pointer module, the UI root (the UI canvas with its canvas root and one layer per UI band), the
// touch kit and gesture interface on the UI root, and the launcher component. The launcher starts at the first frame.
engine::GameObject* BuildBootScene();

// Ends a run: asks the platform to quit when nothing has yet, removes the launcher so the
// managers go in the shutdown order, runs frames until the final step has run (a bounded number),
// then destroys the root object. Returns the frames it ran.
int ShutDown(engine::World& world);

}  // namespace ZelmoraBoot
