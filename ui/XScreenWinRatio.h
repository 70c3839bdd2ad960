#pragma once
// The desktop window interface: the window's title, full-screen switch, size limits, a locked
// aspect ratio and the report of each resolution change to the scripts. No window exists here:
// on the desktop profiles (the Windows and macOS players and editors) a recorded window state
// keeps what the scripts set, and while the controller is enabled it applies the aspect and the
// limits to every resize of the engine's screen and reports each change of size or full-screen
// state through onResolutionChanged. On the phone profiles (Android, iOS, the mini-game web build)
// every operation does nothing and nothing calls onResolutionChanged.

#include <string>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"

class XScreenWinAspectDef {
 public:
  struct OnResolutionChangedTag;
  using OnResolutionChanged = script::Delegate<void(int32_t width, int32_t height, bool bFullScreen),
                                               OnResolutionChangedTag>;
};

// The recorded window state of the desktop profiles.
struct XScreenWinState {
  bool enabled = false;
  std::string title;
  int minWidth = 0, minHeight = 0;  // 0: no limit
  int maxWidth = 0, maxHeight = 0;
  float aspectWidth = 0, aspectHeight = 0;  // 0: not locked
  int seenWidth = 0, seenHeight = 0;  // the screen as the controller last saw it
  int reportedWidth = 0, reportedHeight = 0;
  bool reportedFullScreen = false;
};

// The controller: a component on its own object "XScreenWinAspect", made when it is first
// enabled, that watches the screen each frame.
class XScreenWinAspect : public engine::MonoBehaviour {
 public:
  using WindowState = XScreenWinState;

  static inline script::Callback<XScreenWinAspectDef::OnResolutionChanged> onResolutionChanged;

  // Whether the running profile has a desktop window.
  static bool IsDesktop();
  static const WindowState& state() { return gState; }
  // Back to no state (no controller, no callback): a new run, or a test's end.
  static void ResetState();
  // The size the aspect and the limits make of a screen size; fromWidth keeps the width (else
  // the height) when the aspect decides the other.
  static void Constrain(int& width, int& height, bool fromWidth);
  // Applies the state to the screen now and reports a change.
  static void ApplyNow();

 protected:
  void Update() override;

 private:
  friend class XScreenWinAspectInterface;
  static void Report(int width, int height, bool fullScreen);
  static inline WindowState gState;
};

class XScreenWinAspectInterface {
 public:
  static void EnableScreenWinAspect(bool b);
  static void SetWindowsTitle(const std::string& s);
  static void ApplyAspectRatio(float newAspectWidth, float newAspectHeight, bool apply);
  static void SetFullScreen(bool b);
  static void SetPixelMinSize(int w, int h);
  static void SetPixelMaxSize(int w, int h);
  static void SetAspectRadio(float w, float h);
  static void SetOnWinResolution(script::Callback<XScreenWinAspectDef::OnResolutionChanged> onResolutionChanged);
};
