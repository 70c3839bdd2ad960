/*
 * Holds the application's process-wide state: options and paths, focus, pause and quit flags, and
 * the events others subscribe to. Configure turns the given options into absolute paths and
 * derives the ones left empty, so the path getters are meaningful only after it. Focus and pause
 * changes are stored, then passed to the current World, then to the event's subscribers. Quit only
 * records a request, for other code to read and act on.
 */
#include "engine/Application.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/World.h"

namespace engine {
namespace {

struct AppState {
  ApplicationOptions options;
  std::string streamingAssetsPath;
  // Starts as focused, so a first RaiseFocus(true) counts as no change and tells nobody.
  bool focused = true;
  bool paused = false;
  bool quitRequested = false;
  bool quitDelivered = false;
  int exitCode = 0;
  Event<bool> focusChanged;
  Event<bool> pauseChanged;
  Event<> lowMemory;
  Event<> quitting;
  Event<const std::string&, const std::string&, LogType> logMessageReceived;
};

// Created on first use, so it can be called during static initialisation regardless of the order
// in which source files are initialised.
AppState& S() {
  static AppState s;
  return s;
}

// Normalising works on the text alone, so the path need not exist. If the absolute path can't be
// found, the path as given is normalised instead of throwing.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : abs).lexically_normal().generic_string();
}

void MakeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // A failure is logged and Configure carries on with the path; a folder that already exists is no
  // error.
  if (ec) Debug::LogError("Can't create the folder " + path + ": " + ec.message());
}

// The sizes are compared first because std::equal reads as many characters from b as a has.
// tolower needs the casts: a negative char is outside the range it accepts.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// ParsePlatform tries just these values, so a new platform needs an entry here as well as a case
// in PlatformName.
constexpr RuntimePlatform kPlatforms[] = {
    RuntimePlatform::Android,       RuntimePlatform::IPhonePlayer,  RuntimePlatform::WebGLPlayer,
    RuntimePlatform::WindowsPlayer, RuntimePlatform::WindowsEditor, RuntimePlatform::OSXEditor,
    RuntimePlatform::OSXPlayer,
};

}  // namespace

const char* PlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
  }
  // Reached by a value outside the cases above, which is then named as Android.
  return "Android";
}

// Accepts two short names besides those of PlatformName, in any letter case. On false, platform is
// left untouched, so a caller can preset its default.
bool ParsePlatform(std::string_view text, RuntimePlatform& platform) {
  if (EqualsIgnoreCase(text, "iOS")) {
    platform = RuntimePlatform::IPhonePlayer;
    return true;
  }
  if (EqualsIgnoreCase(text, "WebGL")) {
    platform = RuntimePlatform::WebGLPlayer;
    return true;
  }
  for (RuntimePlatform p : kPlatforms) {
    if (EqualsIgnoreCase(text, PlatformName(p))) {
      platform = p;
      return true;
    }
  }
  return false;
}

void Application::Configure(const ApplicationOptions& options) {
  AppState& s = S();
  s.options = options;
  auto& o = s.options;
  // These three come first because the defaults below are built from dataPath and
  // persistentDataPath once they are absolute.
  o.dataPath = Absolute(o.dataPath);
  o.persistentDataPath = Absolute(o.persistentDataPath);
  o.temporaryCachePath = Absolute(o.temporaryCachePath);
  MakeFolder(o.dataPath);
  MakeFolder(o.persistentDataPath);
  MakeFolder(o.temporaryCachePath);
  // Left empty, with a dataPath of /data, this becomes /data/base.apk.
  o.packagePath = Absolute(o.packagePath.empty() ? o.dataPath + "/base.apk" : o.packagePath);
  o.desktopRootsFolder =
      Absolute(o.desktopRootsFolder.empty() ? o.persistentDataPath + "/desktop_roots" : o.desktopRootsFolder);
  o.streamingAssetsFolder =
      Absolute(o.streamingAssetsFolder.empty() ? o.dataPath + "/StreamingAssets" : o.streamingAssetsFolder);
  s.streamingAssetsPath = o.platform == RuntimePlatform::Android ? "jar:file://" + o.packagePath + "!/assets"
                                                                 : o.streamingAssetsFolder;
}

void Application::Reset() {
  AppState& s = S();
  // Options, flags and events all go back to their defaults, so Configure must run again before
  // the paths are used.
  s = AppState{};
}

RuntimePlatform Application::platform() { return S().options.platform; }
bool Application::isEditor() {
  auto p = platform();
  return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor;
}
bool Application::isMobilePlatform() {
  auto p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
const std::string& Application::dataPath() { return S().options.dataPath; }
const std::string& Application::persistentDataPath() { return S().options.persistentDataPath; }
const std::string& Application::temporaryCachePath() { return S().options.temporaryCachePath; }
const std::string& Application::streamingAssetsPath() { return S().streamingAssetsPath; }
const std::string& Application::packagePath() { return S().options.packagePath; }
const std::string& Application::desktopRootsFolder() { return S().options.desktopRootsFolder; }

std::string Application::RealPath(std::string_view path) {
  auto p = platform();
  bool windows = p == RuntimePlatform::WindowsPlayer || p == RuntimePlatform::WindowsEditor;
  bool mac = p == RuntimePlatform::OSXEditor || p == RuntimePlatform::OSXPlayer;
  // Resolved as an absolute path: ".." stops at the root, as on the foreign system, so a mapped
  // path never leaves the roots folder.
  auto normal = [](std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return std::filesystem::path("/" + text).lexically_normal().generic_string();
  };
  // Only a full drive path matches: "C:" alone or followed by a slash of either kind. "C:file",
  // relative to the drive's current folder, is returned as it came. The drive letter is lowered so
  // that "C:" and "c:" reach the same folder.
  if (windows && path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      (path.size() == 2 || path[2] == '/' || path[2] == '\\')) {
    std::string drive(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    return desktopRootsFolder() + "/" + drive + normal(std::string(path.substr(2)));
  }
  if (mac && path.substr(0, 7) == "/Users/") {
    std::string rest = normal(std::string(path));
    // The Users folder is kept in the result: with roots at /roots, /Users/me/a.txt becomes
    // /roots/Users/me/a.txt. The prefix is tested again because ".." may have removed it.
    if (rest.substr(0, 7) == "/Users/") return desktopRootsFolder() + rest;
  }
  return std::string(path);
}

const std::vector<std::string>& Application::GetCommandLineArgs() { return S().options.commandLineArgs; }
const std::string& Application::systemLanguage() { return S().options.systemLanguage; }
const std::string& Application::productName() { return S().options.productName; }
const std::string& Application::version() { return S().options.version; }
int Application::targetFrameRate() { return S().options.targetFrameRate; }
// Zero and negative rates are all stored as -1, so readers have one value to test for no set rate.
void Application::set_targetFrameRate(int fps) { S().options.targetFrameRate = fps > 0 ? fps : -1; }
bool Application::isFocused() { return S().focused; }
bool Application::isPaused() { return S().paused; }
// Playing means that a World exists; focus, pause and a requested quit don't affect it.
bool Application::isPlaying() { return World::Current() != nullptr; }

void Application::Quit(int exitCode) {
  AppState& s = S();
  // The first request decides the code: Quit(2) followed by Quit(0) leaves 2.
  if (!s.quitRequested) s.exitCode = exitCode;
  s.quitRequested = true;
}
bool Application::isQuitRequested() { return S().quitRequested; }
int Application::exitCode() { return S().exitCode; }
void Application::MarkQuitDelivered() { S().quitDelivered = true; }
bool Application::quitDelivered() { return S().quitDelivered; }

void Application::RaiseFocus(bool hasFocus) {
  ENGINE_ASSERT_MAIN_THREAD();
  AppState& s = S();
  if (s.focused == hasFocus) return;
  // Stored before anyone is told, so handlers that ask isFocused see the new value, and a handler
  // raising the same value again returns at the test above.
  s.focused = hasFocus;
  if (World* world = World::Current()) world->DeliverFocus(hasFocus);
  s.focusChanged.InvokeAll(hasFocus);
}

void Application::RaisePause(bool paused) {
  ENGINE_ASSERT_MAIN_THREAD();
  AppState& s = S();
  if (s.paused == paused) return;
  s.paused = paused;
  // The World hears of the change before the subscribers of pauseChanged do.
  if (World* world = World::Current()) world->DeliverPause(paused);
  s.pauseChanged.InvokeAll(paused);
}

void Application::RaiseLowMemory() {
  ENGINE_ASSERT_MAIN_THREAD();
  // There is no stored state to compare with, so repeated calls each reach the subscribers.
  S().lowMemory.InvokeAll();
}

Event<bool>& Application::focusChanged() { return S().focusChanged; }
Event<bool>& Application::pauseChanged() { return S().pauseChanged; }
Event<>& Application::lowMemory() { return S().lowMemory; }
Event<>& Application::quitting() { return S().quitting; }
Event<const std::string&, const std::string&, LogType>& Application::logMessageReceived() {
  return S().logMessageReceived;
}

}  // namespace engine
