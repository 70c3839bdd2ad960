#pragma once
// XDebugManager: the desktop-only manager. In the editor and on the Windows player its creation
// reads the process's command line (content and working folders, resource mode, language,
// resource branch, window size and title, a few switches); every frame it can sample the frame
// rate for the scripts and run a script-supplied per-frame hook. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/XUManager.h"
#include "core/script/ScriptDelegate.h"
#include "engine/Vector.h"

// A whole number was expected and the text is not one.
class XFormatError : public std::runtime_error {
 public:
  XFormatError() : std::runtime_error("Input string was not in a correct format.") {}
};

class XDebugManager : public XUManager {
 public:
  struct OnUpdateTag;
  struct OnGizmosTag;
  struct OnDeviceStatusTag;
  using OnUpdate = script::Delegate<void(), OnUpdateTag>;
  using OnGizmos = script::Delegate<void(), OnGizmosTag>;
  using OnDeviceStatus = script::Delegate<void(float fps), OnDeviceStatusTag>;

  static XDebugManager* Instance() { return gInstance; }
  static inline XDebugManager* gInstance = nullptr;

  // ---- set by the command line
  static inline int32_t DebugAutoUpdate = -1;
  static inline std::optional<std::string> DebugLanguage;
  static inline std::optional<std::string> DebugPfRes;
  static inline std::optional<std::string> DebugWorkPath;
  static inline std::optional<std::string> DebugResPath;
  static inline std::optional<std::string> DebugPakPath;
  static inline std::optional<std::string> DebugEtcPath;
  static inline std::optional<std::string> DebugConfPath;
  static inline bool DebugLuaFiles = false;
  // Seconds between two frame-rate reports.
  static constexpr float kFrameRateInterval = 0.5f;

  // ---- per instance
  script::Callback<OnUpdate> onUpdate;
  script::Callback<OnGizmos> onGizmos;
  script::Callback<OnDeviceStatus> onDeviceStatus;
  // Stored for the editor's scene view; nothing draws them here.
  bool mbGizmosSphere = false;
  engine::Vector3 mCenterPos;
  float mRadius = 0;

  static void SetOnUpdate(script::Callback<OnUpdate> func);
  static void SetOnDeviceStatus(script::Callback<OnDeviceStatus> func);
  static void SetOnGizmos(script::Callback<OnGizmos> func);
  static void GizmosSphere(bool draw, engine::Vector3 center, float radius);
  static float GetInputAxis_MouseScrollWheel();
  // Raises the number-format error on purpose; never returns.
  [[noreturn]] static std::string CrashSelf();

  // Applies the options of the process's command line (the first argument, the program, is
  // skipped). A value that is not a whole number where one is expected throws XFormatError and
  // leaves the remaining arguments unread.
  static void InitCommandArgs();
  static void ApplyCommandArgs(const std::vector<std::string>& args);

  // What the command line hands to higher layers, installed by the composition root. A forced
  // bundle name given before its hook is installed waits and is handed over at installation.
  struct CommandHooks {
    // XUpdateManager.AddBootUpdateForceBundleName
    std::function<void(const std::string& name)> addBootUpdateForceBundleName;
    // XScreenWinAspectInterface.SetWindowsTitle (nothing without a desktop window)
    std::function<void(const std::string& title)> setWindowsTitle;
  };
  static void SetCommandHooks(CommandHooks hooks);
  // Test fixtures only: the command-line values above, no hooks and no waiting bundle name, as a
  // new process has them. The client never calls it.
  static void ResetCommandState();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SampleFrameRate();
  double mRateSum = 0;
  int32_t mRateCount = 0;
  // Counted down in double so that n frames of 1/n s end the interval on time.
  double mRateTimeLeft = 0;
  float mRateLast = 0;
};
