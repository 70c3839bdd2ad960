/*
 * Forwards each call to the engine's static services and keeps no state, so a caller that skips a
 * frame misses an Escape press in it.
 */
#include "core/ZelmoraLauncherEngine.h"

#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Tween.h"

namespace LauncherEngine {
int ScreenWidth() { return engine::Screen::width(); }
int ScreenHeight() { return engine::Screen::height(); }
void SetResolution(int width, int height, bool fullScreen) { engine::Screen::SetResolution(width, height, fullScreen); }
bool EscapeDown() { return engine::Input::GetKeyDown(engine::KeyCode::Escape); }
void StopAllTweens() { engine::Tweens::Clear(); }
}  // namespace LauncherEngine
