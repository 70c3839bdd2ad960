#pragma once
// The engine services the launcher uses besides objects and tasks: screen size and resolution,
// the back key, the UI camera component and the tween registry.

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace LauncherEngine {
int ScreenWidth();
int ScreenHeight();
void SetResolution(int width, int height, bool fullScreen);
// The Escape key (the Android back key) went down in this frame.
bool EscapeDown();
// The camera component of the object, or null.
engine::Component* FindCamera(engine::GameObject& object);
// Stops every running tween without completing it and clears the tween pools.
void StopAllTweens();
}  // namespace LauncherEngine
