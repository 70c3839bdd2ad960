#pragma once
// The running application: its platform profile, folders, command line, language, frame rate
// target, quit request and the focus, pause, quit and low-memory events that the player (or a
// test) raises.

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Log.h"

namespace engine {

enum class RuntimePlatform {
  Android,
  IPhonePlayer,
  WebGLPlayer,
  WindowsPlayer,
  WindowsEditor,
  OSXEditor,
  OSXPlayer,
};

const char* PlatformName(RuntimePlatform platform);
// Accepts the enum names and the short forms "iOS" and "WebGL", any letter case.
bool ParsePlatform(std::string_view text, RuntimePlatform& platform);

struct ApplicationOptions {
  RuntimePlatform platform = RuntimePlatform::Android;
  // Real folders; an empty one becomes a folder under a per-process temporary root that the
  // World removes again when it ends.
  std::string dataPath;
  std::string persistentDataPath;
  std::string temporaryCachePath;
  // The streaming-assets folder of the non-Android profiles (default: dataPath/StreamingAssets).
  std::string streamingAssetsFolder;
  // The Android profile's application package, a zip with the streaming assets under assets/
  // (default: dataPath/base.apk).
  std::string packagePath;
  // Where the desktop profiles' foreign roots live for real file access: the Windows drives
  // ("c:/..." becomes <folder>/c/...) and the macOS users folder ("/Users/..." becomes
  // <folder>/Users/...). Default: persistentDataPath/desktop_roots.
  std::string desktopRootsFolder;
  std::vector<std::string> commandLineArgs;
  std::string systemLanguage = "English";
  std::string productName = "Zelmora";
  std::string version = "1.0.0";
  int targetFrameRate = -1;
};

class Application {
 public:
  static RuntimePlatform platform();
  static bool isEditor();
  static bool isMobilePlatform();
  static const std::string& dataPath();
  static const std::string& persistentDataPath();
  static const std::string& temporaryCachePath();
  // A folder, except on Android: "jar:file://<package>!/assets".
  static const std::string& streamingAssetsPath();
  // The application package (the Android profile's zip).
  static const std::string& packagePath();
  // A path as text (what the client's path functions give) to the real path to open: on the
  // Windows profiles a drive path, on the macOS profiles a "/Users/" path, is moved below the
  // desktop roots folder; every other path is unchanged.
  static std::string RealPath(std::string_view path);
  static const std::string& desktopRootsFolder();
  static const std::vector<std::string>& GetCommandLineArgs();
  static const std::string& systemLanguage();
  static const std::string& productName();
  static const std::string& version();
  // -1 for the platform's default.
  static int targetFrameRate();
  static void set_targetFrameRate(int fps);
  static bool isFocused();
  static bool isPaused();
  static bool isPlaying();

  // Asks the player to stop after the current frame: OnApplicationQuit and quitting then run
  // once, at the end of that frame.
  static void Quit(int exitCode = 0);
  static bool isQuitRequested();
  static int exitCode();

  // Raised by the player or a test; delivered at once to every behaviour of an active object
  // (OnApplicationFocus / OnApplicationPause) and then to the subscribers. Repeating the
  // current state delivers nothing.
  static void RaiseFocus(bool hasFocus);
  static void RaisePause(bool paused);
  static void RaiseLowMemory();

  static Event<bool>& focusChanged();
  static Event<bool>& pauseChanged();
  static Event<>& lowMemory();
  static Event<>& quitting();
  // Every console line (message, stack trace, type), on the main thread: lines logged there are
  // delivered at once, lines from other threads (and from inside a delivery) at the start of the
  // next frame, in order.
  static Event<const std::string&, const std::string&, LogType>& logMessageReceived();

  // Sets up the folders from the options (the World calls this).
  static void Configure(const ApplicationOptions& options);

 private:
  friend class World;
  static void Reset();
  static void MarkQuitDelivered();
  static bool quitDelivered();
};

}  // namespace engine
