#pragma once
// The engine services the launcher uses besides objects and tasks: screen size and resolution,
// the back key and the tween registry.

namespace LauncherEngine {
int ScreenWidth();
int ScreenHeight();
void SetResolution(int width, int height, bool fullScreen);
// The Escape key (the Android back key) went down in this frame.
bool EscapeDown();
// Stops every running tween without completing it and clears the tween pools.
void StopAllTweens();
}  // namespace LauncherEngine
