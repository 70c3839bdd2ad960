/*
 * Keeps a desktop window's size within an aspect ratio and pixel limits held in one static state.
 * The interface's setters record into that state and do nothing on other platforms. The per-frame
 * Update, or ApplyNow on request, runs the screen size through Constrain, writes a changed result
 * back and passes the size to Report. The seen size is kept apart from the reported one: the first
 * tells which side a resize moved, the second whether the script callback has news to hear.
 */
#include "ui/XScreenWinRatio.h"

#include <cmath>
#include <exception>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "foundation/XLog.h"

namespace {

constexpr const char* kControllerName = "XScreenWinAspect";

XScreenWinAspect* Controller(bool make) {
  engine::GameObject* go = engine::GameObject::Find(std::string("/") + kControllerName);
  if (!go) {
    // Turning the feature off must not create a controller just to disable it.
    if (!make) return nullptr;
    go = engine::GameObject::Create(kControllerName);
    engine::DontDestroyOnLoad(go);
  }
  if (auto* c = go->GetComponent<XScreenWinAspect>()) return c;
  return make ? go->AddComponent<XScreenWinAspect>() : nullptr;
}

}  // namespace

bool XScreenWinAspect::IsDesktop() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::WindowsPlayer:
    case engine::RuntimePlatform::WindowsEditor:
    case engine::RuntimePlatform::OSXEditor:
    case engine::RuntimePlatform::OSXPlayer:
      return true;
    default:
      return false;
  }
}

void XScreenWinAspect::ResetState() {
  gState = WindowState{};
  onResolutionChanged.reset();
}

void XScreenWinAspect::Constrain(int& width, int& height, bool fromWidth) {
  const WindowState& s = gState;
  const bool locked = s.aspectWidth > 0 && s.aspectHeight > 0;
  auto heightOf = [&](int w) { return static_cast<int>(std::lround(w * s.aspectHeight / s.aspectWidth)); };
  auto widthOf = [&](int h) { return static_cast<int>(std::lround(h * s.aspectWidth / s.aspectHeight)); };
  // A limit of 0 is skipped. The upper limit is tested last, so it wins where the two contradict.
  auto clamp = [](int v, int lo, int hi) {
    if (lo > 0 && v < lo) v = lo;
    if (hi > 0 && v > hi) v = hi;
    return v;
  };
  if (locked) {
    if (fromWidth) {
      height = heightOf(width);
    } else {
      width = widthOf(height);
    }
  }
  // The width's limits, then the height's, each giving the other side again by the aspect; the
  // width's limits have the last word.
  if (const int w = clamp(width, s.minWidth, s.maxWidth); w != width) {
    width = w;
    if (locked) height = heightOf(width);
  }
  // With 16:9, a maximum height of 600 and a minimum width of 1100, a width of 1280 first gives
  // 720 high, which is cut to 600; that asks for a width of 1067, raised to 1100, so the limits
  // beat the aspect.
  if (const int h = clamp(height, s.minHeight, s.maxHeight); h != height) {
    height = h;
    if (locked) width = clamp(widthOf(height), s.minWidth, s.maxWidth);
  }
}

void XScreenWinAspect::Report(int width, int height, bool fullScreen) {
  WindowState& s = gState;
  if (width == s.reportedWidth && height == s.reportedHeight && fullScreen == s.reportedFullScreen) return;
  // Stored before the callback runs, so a handler that leads back here with the same size does not
  // trigger a second call.
  s.reportedWidth = width;
  s.reportedHeight = height;
  s.reportedFullScreen = fullScreen;
  if (auto cb = onResolutionChanged) {
    try {
      (*cb)(width, height, fullScreen);
    } catch (const std::exception& e) {
      XLog::LogError("XScreenWinAspect.onResolutionChanged | ", e.what());
    }
  }
}

void XScreenWinAspect::ApplyNow() {
  int w = engine::Screen::width(), h = engine::Screen::height();
  Constrain(w, h, true);
  if (w != engine::Screen::width() || h != engine::Screen::height()) engine::Screen::SetSize(w, h);
  // Read back from the screen rather than taken from w and h, so the next Update compares with the
  // size the screen itself reports.
  gState.seenWidth = engine::Screen::width();
  gState.seenHeight = engine::Screen::height();
  Report(gState.seenWidth, gState.seenHeight, engine::Screen::fullScreen());
}

void XScreenWinAspect::Update() {
  WindowState& s = gState;
  if (!s.enabled) return;
  int w = engine::Screen::width(), h = engine::Screen::height();
  if (w != s.seenWidth || h != s.seenHeight) {
    // The side that moved more keeps its length; the aspect gives the other.
    const bool fromWidth = std::abs(w - s.seenWidth) >= std::abs(h - s.seenHeight);
    // At 16:9, going from 1280x720 to 1290x760 moves the height more, so 760 stays and the width
    // becomes 1351. Equal moves keep the width.
    Constrain(w, h, fromWidth);
    if (w != engine::Screen::width() || h != engine::Screen::height()) engine::Screen::SetSize(w, h);
    s.seenWidth = engine::Screen::width();
    s.seenHeight = engine::Screen::height();
  }
  // Outside the size test, so that a full-screen switch at an unchanged size is still reported.
  Report(s.seenWidth, s.seenHeight, engine::Screen::fullScreen());
}

void XScreenWinAspectInterface::EnableScreenWinAspect(bool b) {
  if (!XScreenWinAspect::IsDesktop()) return;
  auto& s = XScreenWinAspect::gState;
  // Starting from the current screen keeps the first Update from taking it for a change. Enabling
  // again while enabled leaves the values alone, so a pending change is not lost.
  if (b && !s.enabled) {
    s.seenWidth = s.reportedWidth = engine::Screen::width();
    s.seenHeight = s.reportedHeight = engine::Screen::height();
    s.reportedFullScreen = engine::Screen::fullScreen();
  }
  s.enabled = b;
  if (XScreenWinAspect* c = Controller(b)) c->set_enabled(b);
}

void XScreenWinAspectInterface::SetWindowsTitle(const std::string& title) {
  if (XScreenWinAspect::IsDesktop()) XScreenWinAspect::gState.title = title;
}

void XScreenWinAspectInterface::ApplyAspectRatio(float newAspectWidth, float newAspectHeight, bool apply) {
  if (!XScreenWinAspect::IsDesktop()) return;
  SetAspectRadio(newAspectWidth, newAspectHeight);
  // Works even while the controller is disabled; without apply, the ratio is just recorded for a
  // later resize or ApplyNow.
  if (apply) XScreenWinAspect::ApplyNow();
}

void XScreenWinAspectInterface::SetFullScreen(bool b) {
  if (!XScreenWinAspect::IsDesktop()) return;
  engine::Screen::SetResolution(engine::Screen::width(), engine::Screen::height(), b);
  if (XScreenWinAspect::gState.enabled) XScreenWinAspect::ApplyNow();
}

void XScreenWinAspectInterface::SetPixelMinSize(int w, int h) {
  if (!XScreenWinAspect::IsDesktop()) return;
  XScreenWinAspect::gState.minWidth = std::max(0, w);
  XScreenWinAspect::gState.minHeight = std::max(0, h);
}

void XScreenWinAspectInterface::SetPixelMaxSize(int w, int h) {
  if (!XScreenWinAspect::IsDesktop()) return;
  XScreenWinAspect::gState.maxWidth = std::max(0, w);
  XScreenWinAspect::gState.maxHeight = std::max(0, h);
}

void XScreenWinAspectInterface::SetAspectRadio(float w, float h) {
  if (!XScreenWinAspect::IsDesktop()) return;
  // A ratio that is not a positive finite one unlocks the aspect.
  const bool valid = std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
  // Both sides are cleared together, so 16 by 0 is stored as 0 by 0 and Constrain skips the
  // aspect.
  XScreenWinAspect::gState.aspectWidth = valid ? w : 0;
  XScreenWinAspect::gState.aspectHeight = valid ? h : 0;
}

void XScreenWinAspectInterface::SetOnWinResolution(
    script::Callback<XScreenWinAspectDef::OnResolutionChanged> onResolutionChanged) {
  if (XScreenWinAspect::IsDesktop()) XScreenWinAspect::onResolutionChanged = std::move(onResolutionChanged);
}
