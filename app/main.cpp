// zelmora: the headless game client.
#include <charconv>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/RenderRecordFile.h"
#include "app/UIRecordFile.h"
#include "app/ZelmoraBoot.h"
#include "core/XEngineVarient.h"
#include "core/script/XLuaLoader.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/TouchReplay.h"
#include "engine/World.h"

namespace {

// Printed to stdout for --help and to stderr after a malformed option. A new option needs an entry
// here as well as a branch in Parse.
constexpr const char* kUsage =
    "usage: zelmora [options] [game arguments]\n"
    "\n"
    "Runs the client headless: frames at the target frame rate until the game quits, the frame\n"
    "count or the run time is reached, or SIGINT/SIGTERM arrives.\n"
    "\n"
    "  --platform NAME    platform profile: Android (default), iOS, WebGL, WindowsPlayer,\n"
    "                     WindowsEditor, OSXEditor, OSXPlayer\n"
    "  --data DIR         the application's data folder\n"
    "  --persistent DIR   persistent data (default: $XDG_DATA_HOME/zelmora or ~/.local/share/zelmora)\n"
    "  --cache DIR        temporary cache (default: $XDG_CACHE_HOME/zelmora or ~/.cache/zelmora)\n"
    "  --streaming DIR    streaming assets of the non-Android profiles (default: DATA/StreamingAssets)\n"
    "  --package FILE     the Android profile's application package zip (default: DATA/base.apk)\n"
    "  --device SPEC      what the device can render, a comma-separated list of no-depth,\n"
    "                     no-half, no-instancing, blank-instancing (instanced draws draw\n"
    "                     nothing) and no-shader=NAME (default: everything)\n"
    "  --frames N         stop after N frames\n"
    "  --dev              development switch (info log lines print)\n"
    "  --compiled-lua     the script loader also takes compiled (bytecode) chunks from the game's\n"
    "                     bundles (default: text chunks only)\n"
    "  --seconds S        stop after S seconds\n"
    "  --pause-at N       after N frames the application pauses for 5 frames, then resumes\n"
    "  --touch-replay FILE\n"
    "                     recorded touches fed into the input frame by frame, from the first frame\n"
    "                     (lines of: frame finger phase x y [taps]; \"#\" starts a comment)\n"
    "  --ui-record FILE   what the UI draws, written to FILE after each frame's canvas pass: one\n"
    "                     tab-separated line per graphic in draw order (frame, path, canvas, layer,\n"
    "                     order, depth, shader, texture, colour, vertices, rectangle, clip, stencil,\n"
    "                     culled)\n"
    "  --render-record FILE\n"
    "                     what the cameras draw, written to FILE after each frame's cameras: one\n"
    "                     tab-separated line per queued mesh draw, per scene mesh renderer a\n"
    "                     camera sees and per camera's lines of one material (frame, camera,\n"
    "                     kind, object, material, vertices, indices, lines, values)\n"
    "  --help             this text\n"
    "\n"
    "Other arguments are left to the game (Application::GetCommandLineArgs).\n";

// Set by the signal handler, read by World::Run through the limits' stop pointer and by main
// between two runs.
std::atomic<bool> gStop{false};

// A signal can arrive in the middle of almost any operation, so the handler does no more than
// store a flag; logging, allocating or locking here could deadlock. The C linkage suits
// std::signal.
extern "C" void OnSignal(int) { gStop.store(true); }

// Zero or empty means "not asked for": no frame limit, no pause, no replay and no record file.
struct Options {
  engine::WorldOptions world;
  int frames = 0;
  double seconds = 0;
  int pauseAt = 0;
  std::string touchReplay;
  std::string uiRecord;
  std::string renderRecord;
  bool help = false;
};

// A variable that is set but empty counts as unset. The XDG folder gets "/zelmora" appended, while
// homeSuffix already holds the whole path below HOME: HOME=/h with "/.cache/zelmora" gives
// /h/.cache/zelmora. With neither variable the result is empty.
std::string EnvFolder(const char* xdgVar, const char* homeSuffix) {
  if (const char* xdg = std::getenv(xdgVar); xdg && *xdg) return std::string(xdg) + "/zelmora";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + homeSuffix;
  return {};
}

// Accepts the text only if all of it is a number: "12x" stops at the x and fails, and so do an
// empty text and "+5". After a failure out may already hold the leading part, 12 in this case, so
// callers must not use it.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Fills options from argv; an error text when an engine option is malformed.
std::optional<std::string> Parse(int argc, char** argv, Options& o) {
  engine::ApplicationOptions& app = o.world.application;
  // The game gets the full list, program name and client options included. Arguments that match no
  // branch below are skipped without an error and still reach it this way.
  for (int i = 0; i < argc; ++i) app.commandLineArgs.emplace_back(argv[i]);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Has three results: nullopt when arg is another option, an empty view when the option is the
    // last argument, and otherwise the next argument. Taking a value moves i on, so with "--frames
    // 20" the 20 is not read as an option itself. The next argument is taken even if it begins
    // with dashes. The views point into argv, which outlives them.
    auto value = [&](std::string_view name) -> std::optional<std::string_view> {
      if (arg != name) return std::nullopt;
      if (i + 1 >= argc) return std::string_view{};
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--dev") {
      // This switch and the next are static settings and take effect at once, before the World is
      // built; they are not carried in Options.
      XEngineVarient::platformDev = true;
    } else if (arg == "--compiled-lua") {
      XLuaLoader::SetCompiledChunksAllowed(true);
    } else if (auto v = value("--platform")) {
      if (!engine::ParsePlatform(*v, app.platform)) return "unknown platform '" + std::string(*v) + "'";
    } else if (auto v = value("--data")) {
      if (v->empty()) return std::string("--data needs a folder");
      app.dataPath = *v;
    } else if (auto v = value("--persistent")) {
      if (v->empty()) return std::string("--persistent needs a folder");
      app.persistentDataPath = *v;
    } else if (auto v = value("--cache")) {
      if (v->empty()) return std::string("--cache needs a folder");
      app.temporaryCachePath = *v;
    } else if (auto v = value("--streaming")) {
      if (v->empty()) return std::string("--streaming needs a folder");
      app.streamingAssetsFolder = *v;
    } else if (auto v = value("--package")) {
      if (v->empty()) return std::string("--package needs a file");
      app.packagePath = *v;
    } else if (auto v = value("--device")) {
      std::string error;
      auto profile = engine::DeviceProfile::Parse(*v, error);
      if (!profile) return "--device: " + error;
      o.world.device = std::move(*profile);
    } else if (auto v = value("--frames")) {
      // Zero passes and means no limit. A missing value arrives as an empty view, which
      // ParseNumber refuses, so it ends in the same error.
      if (!ParseNumber(*v, o.frames) || o.frames < 0) return "bad frame count '" + std::string(*v) + "'";
    } else if (auto v = value("--pause-at")) {
      // Starts at 1 because 0 in Options stands for no pause.
      if (!ParseNumber(*v, o.pauseAt) || o.pauseAt < 1) return "bad pause frame '" + std::string(*v) + "'";
    } else if (auto v = value("--ui-record")) {
      if (v->empty()) return std::string("--ui-record needs a file");
      o.uiRecord = *v;
    } else if (auto v = value("--render-record")) {
      if (v->empty()) return std::string("--render-record needs a file");
      o.renderRecord = *v;
    } else if (auto v = value("--touch-replay")) {
      if (v->empty()) return std::string("--touch-replay needs a file");
      o.touchReplay = *v;
    } else if (auto v = value("--seconds")) {
      // Written as !(x >= 0) because from_chars also reads "nan": every comparison with NaN is
      // false, so this form refuses it where x < 0 would let it through.
      if (!ParseNumber(*v, o.seconds) || !(o.seconds >= 0)) return "bad run time '" + std::string(*v) + "'";
    }
  }
  // Filled in after the loop, so that a folder given on the command line wins wherever it stands.
  if (app.persistentDataPath.empty()) app.persistentDataPath = EnvFolder("XDG_DATA_HOME", "/.local/share/zelmora");
  if (app.temporaryCachePath.empty()) app.temporaryCachePath = EnvFolder("XDG_CACHE_HOME", "/.cache/zelmora");
  o.world.wallClock = true;
  return std::nullopt;
}

}  // namespace

// Exit codes: 2 for a malformed option, an unreadable replay or a record file that cannot be
// opened, 1 for an exception, otherwise the application's own code.
int main(int argc, char** argv) {
  Options options;
  if (auto error = Parse(argc, argv, options)) {
    std::fprintf(stderr, "zelmora: %s\n\n%s", error->c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  engine::TouchReplay replay;
  // Loaded before the World exists, so a bad replay file ends the run before anything has started.
  if (!options.touchReplay.empty()) {
    std::string error;
    if (!engine::TouchReplay::Load(options.touchReplay, replay, error)) {
      std::fprintf(stderr, "zelmora: --touch-replay: %s\n", error.c_str());
      return 2;
    }
  }
  // Installed before the World is built, so a signal during start-up is kept in gStop.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Debug::SetEcho(true);
  try {
    engine::World world(options.world);
    // Both recorders are declared after the World and so destroyed before it, while the events
    // they unbind from still exist. They are opened before the boot scene is built, so the first
    // frame is recorded too.
    ZelmoraBoot::UIRecordFile uiRecord;
    if (!options.uiRecord.empty() && !uiRecord.Open(options.uiRecord)) {
      std::fprintf(stderr, "zelmora: --ui-record: cannot write %s\n", options.uiRecord.c_str());
      return 2;
    }
    ZelmoraBoot::RenderRecordFile renderRecord;
    if (!options.renderRecord.empty() && !renderRecord.Open(options.renderRecord)) {
      std::fprintf(stderr, "zelmora: --render-record: cannot write %s\n", options.renderRecord.c_str());
      return 2;
    }
    engine::Debug::Log(std::string("zelmora started: platform ") + engine::PlatformName(engine::Application::platform()) +
                       ", data " + engine::Application::dataPath());
    engine::RunLimits limits;
    limits.maxFrames = options.frames;
    limits.maxSeconds = options.seconds;
    limits.stop = &gStop;
    ZelmoraBoot::Install();
    ZelmoraBoot::BuildBootScene();
    // Lives at this level so that the player stays in place through every run below, and it goes
    // before the World does.
    std::optional<engine::TouchReplayPlayer> touches;
    if (!options.touchReplay.empty()) touches.emplace(std::move(replay));
    int frames = 0;
    // The pause has to fall inside the frame limit: --frames 10 with --pause-at 10 runs straight
    // through, without a pause.
    if (options.pauseAt > 0 && (options.frames == 0 || options.pauseAt < options.frames)) {
      // a pause and resume raised by the player, as a phone raises them
      engine::RunLimits part = limits;
      part.maxFrames = options.pauseAt;
      frames += world.Run(part);
      // A quit or a signal during the first part leaves out the pause, so the game gets no pause
      // event while it is ending.
      if (!engine::Application::isQuitRequested() && !gStop.load()) {
        engine::Application::RaisePause(true);
        part.maxFrames = 5;
        frames += world.Run(part);
        engine::Application::RaisePause(false);
      }
      // Takes the frames already run off the limit. With --frames 20 and --pause-at 8, 8 + 5 = 13
      // have run and 7 remain. With --frames 10 the 13 exceed the limit, and -1 marks that nothing
      // is left, since 0 would mean no limit.
      if (options.frames > 0) limits.maxFrames = options.frames > frames ? options.frames - frames : -1;
    }
    if (limits.maxFrames >= 0 && !engine::Application::isQuitRequested()) frames += world.Run(limits);
    // Called while the World is alive, and even after a quit or a signal, so the managers go in
    // order. Its frames come on top of the limit, so the logged total can exceed --frames.
    frames += ZelmoraBoot::ShutDown(world);
    engine::Debug::Log("zelmora stopped after " + std::to_string(frames) + " frames");
    return engine::Application::isQuitRequested() ? engine::Application::exitCode() : 0;
  } catch (const std::exception& e) {
    // By now the stack has unwound: the replay player, the recorders and the World are already
    // destroyed.
    std::fprintf(stderr, "zelmora: %s\n", e.what());
    return 1;
  }
}
