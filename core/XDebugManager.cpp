/*
 * Turns command-line arguments into settings through a table of prefixes, and runs the per-frame
 * callbacks. Awake registers the instance and, on the desktop, passes the arguments to
 * ApplyCommandArgs, which matches each one, strips its prefix and calls the option's function.
 * Results go to the static Debug values, to XEngineVarient, to the launcher or to the installed
 * hooks. Update then samples the frame rate while a status callback is set and calls the update
 * callback after it.
 */
#include "core/XDebugManager.h"

#include <algorithm>
#include <array>

#include "core/XEngineVarient.h"
#include "core/XManagerName.h"
#include "core/ZelmoraLauncher.h"
#include "foundation/XFileUtil.h"
#include "foundation/XString.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace {

// Hooks and waiting bundle names sit in one object, so ResetCommandState can renew both with a
// single assignment.
struct HookState {
  XDebugManager::CommandHooks hooks;
  std::vector<std::string> pendingForceBundles;
};

HookState& Hooks() {
  static HookState s;
  return s;
}

// Whole numbers as the command line gives them; blanks around the digits are allowed.
int32_t ParseWhole(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // One leading plus is dropped, so " +5 " gives 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto v = XNumberText::ParseInt32(text);
  // Nothing here catches the error, so it leaves through ApplyCommandArgs to whoever asked for the
  // arguments to be read.
  if (!v) throw XFormatError();
  return *v;
}

// Turns each "\" into "/", so "a\b" becomes "a/b".
std::string Backslashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// A folder value: "/" separators and a trailing "/".
std::string PathValue(const std::string& value) { return XFileUtil::PathAddDirSeparator(Backslashes(value)); }

// Every occurrence of the prefix removed, as the option's value.
std::string StripAll(std::string arg, std::string_view prefix) {
  // The search resumes where the text was cut, so "--lng-en" gives "en" and a repeated prefix as
  // in "--lng---lng-en" gives "en" too.
  for (size_t at = arg.find(prefix); at != std::string::npos; at = arg.find(prefix, at)) arg.erase(at, prefix.size());
  return arg;
}

// Names are passed straight on once the hook exists; before that they wait in order for
// SetCommandHooks.
void ForceBundle(const std::string& name) {
  auto& s = Hooks();
  if (s.hooks.addBootUpdateForceBundleName) {
    s.hooks.addBootUpdateForceBundleName(name);
  } else {
    s.pendingForceBundles.push_back(name);
  }
}

struct Option {
  std::string_view prefix;
  bool needsValue;
  // A plain function pointer is enough because the table's lambdas capture nothing.
  void (*apply)(const std::string& value);
};

// The options. An argument takes the longest prefix it starts with, so "--update-ab-..." is
// always the bundle option and never "--update-".
const std::array<Option, 14> kOptions = {{
    {"--lng-", true, [](const std::string& v) { XDebugManager::DebugLanguage = v; }},
    {"--poperr-", true,
     [](const std::string& v) {
       // The switch can only be turned on here; "0" leaves it as it was.
       if (ParseWhole(v) > 0) XEngineVarient::PopErrorWin = true;
     }},
    {"--resolution-", true,
     [](const std::string& v) {
       std::vector<std::string> parts;
       for (size_t start = 0;;) {
         size_t comma = v.find(',', start);
         // For "1280,720" the comma is at 4, so the first part is "1280" and the next search
         // starts at 5. The last part has no comma after it and ends the loop.
         parts.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
         if (comma == std::string::npos) break;
         start = comma + 1;
       }
       // A single number is ignored without an error, and parts after the second are not read.
       if (parts.size() < 2) return;
       const int width = ParseWhole(parts[0]);
       const int height = ParseWhole(parts[1]);
       ZelmoraLauncher::DoSetScreenResolution(width, height, false);
     }},
    {"--update-ab-", true, [](const std::string& v) { ForceBundle(Backslashes(v)); }},
    {"--update-", true,
     [](const std::string& v) {
       XDebugManager::DebugAutoUpdate = ParseWhole(v);
       XEngineVarient::SetAutoUpdate(XDebugManager::DebugAutoUpdate);
     }},
    {"--wndtitle-", true,
     [](const std::string& v) {
       // Unlike a bundle name, a title does not wait for a later hook.
       if (auto& f = Hooks().hooks.setWindowsTitle) f(v);
     }},
    {"--pfres-", true,
     [](const std::string& v) {
       // "0" stands for no value and also undoes an earlier argument of this kind.
       if (v == "0") {
         XDebugManager::DebugPfRes.reset();
       } else {
         XDebugManager::DebugPfRes = v;
       }
     }},
    {"--workpath-", true,
     [](const std::string& v) {
       std::string path = PathValue(v);
       XDebugManager::DebugWorkPath = path;
       // One folder serves as both document and cache path.
       XEngineVarient::SetAppDocumentPath(path);
       XEngineVarient::SetAppCachePath(path);
     }},
    {"--respath-", true,
     [](const std::string& v) {
       std::string path = PathValue(v);
       XDebugManager::DebugResPath = path;
       XEngineVarient::SetLocalSysBundlesRoot(path);
       // This option and "--pakpath-" both set the resource mode. Arguments apply in order, so the
       // later of the two decides it.
       XEngineVarient::SetResMode(XResMode::Res);
     }},
    {"--pakpath-", true,
     [](const std::string& v) {
       std::string path = PathValue(v);
       XDebugManager::DebugPakPath = path;
       XEngineVarient::SetLocalSysRoot(XFileUtil::PathDelLastDirSection(path, 2, false));
       XEngineVarient::SetAppPakPath(path);
       XEngineVarient::SetResMode(XResMode::Pak);
     }},
    {"--etcpath-", true,
     [](const std::string& v) {
       std::string path = PathValue(v);
       XDebugManager::DebugEtcPath = path;
       XEngineVarient::SetAppPakReservedPath(path);
     }},
    {"--confpath-", true, [](const std::string& v) { XDebugManager::DebugConfPath = PathValue(v); }},
    {"--pakfirst-", true,
     [](const std::string& v) {
       if (ParseWhole(v) > 0) XEngineVarient::UsePakFirstMode = true;
     }},
    {"--loadlua-", false, [](const std::string&) { XDebugManager::DebugLuaFiles = true; }},
}};

const Option* MatchOption(const std::string& arg) {
  const Option* best = nullptr;
  for (const auto& o : kOptions) {
    // "--update-ab-x" starts with both "--update-" (9 characters) and "--update-ab-" (12). The
    // longer one wins wherever it stands in the table, so new options can be added in any order.
    if (arg.starts_with(o.prefix) && (!best || o.prefix.size() > best->prefix.size())) best = &o;
  }
  return best;
}

}  // namespace

void XDebugManager::SetCommandHooks(CommandHooks hooks) {
  auto& s = Hooks();
  s.hooks = std::move(hooks);
  // Without a bundle hook the waiting names stay for a later installation.
  if (!s.hooks.addBootUpdateForceBundleName) return;
  std::vector<std::string> pending;
  // The list is emptied before the first call, so each name is handed over once and a hook that
  // leads to new waiting names cannot disturb the loop.
  pending.swap(s.pendingForceBundles);
  for (const auto& name : pending) s.hooks.addBootUpdateForceBundleName(name);
}

// Settings already passed on to XEngineVarient are not taken back.
void XDebugManager::ResetCommandState() {
  DebugAutoUpdate = -1;
  for (auto* value : {&DebugLanguage, &DebugPfRes, &DebugWorkPath, &DebugResPath, &DebugPakPath, &DebugEtcPath,
                      &DebugConfPath})
    value->reset();
  DebugLuaFiles = false;
  Hooks() = HookState{};
}

void XDebugManager::ApplyCommandArgs(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    const Option* option = MatchOption(args[i]);
    if (!option) continue;
    std::string value = StripAll(args[i], option->prefix);
    // A bare "--lng-" is skipped and keeps the earlier value, while a bare "--loadlua-" still
    // applies because it needs none.
    if (option->needsValue && value.empty()) continue;
    option->apply(value);
  }
}

void XDebugManager::InitCommandArgs() { ApplyCommandArgs(engine::Application::GetCommandLineArgs()); }

void XDebugManager::Awake() {
  mManagerName = XManagerName::Debug;
  XUManager::Awake();
  gInstance = this;
  const auto platform = engine::Application::platform();
  if (engine::Application::isEditor() || platform == engine::RuntimePlatform::WindowsPlayer) InitCommandArgs();
}

void XDebugManager::OnDestroy() {
  OnDestroyBefore();
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

void XDebugManager::Update() {
  if (onDeviceStatus) SampleFrameRate();
  if (onUpdate) (*onUpdate)();
}

// Reports the mean of the single frame rates in an interval, not frames divided by time: frames of
// 0.1 s and 0.3 s at time scale 1 give (10 + 3.33) / 2 = 6.67, not 5. The time left starts at 0,
// so the first sampled frame reports at once and full intervals follow.
void XDebugManager::SampleFrameRate() {
  // Less than this left of the interval counts as none (the frame times are float).
  constexpr double kSlack = 1e-6;
  const double dt = engine::Time::deltaTime();
  mRateTimeLeft -= dt;
  // A frame without game time (time scale 0) has no rate; it only counts down.
  if (dt > 0) {
    // The frame time is already scaled, so multiplying by the scale gives the real rate: at scale
    // 2 a real 1/60 s frame has dt = 1/30, and 2 / (1/30) = 60.
    mRateSum += engine::Time::timeScale() / dt;
    ++mRateCount;
  }
  // Thirty frames of 1/60 s should use up the 0.5 s, but rounding can leave a tiny rest; without
  // the slack that would cost a thirty-first frame.
  if (mRateTimeLeft <= kSlack) {
    // With no timed frame in the interval the last rate stands.
    if (mRateCount > 0) mRateLast = static_cast<float>(mRateSum / mRateCount);
    // The sums and the timer are renewed before the callback runs, so the next interval starts
    // fresh even if the callback throws. Time overrun is not carried over: after three 0.2 s
    // frames the timer restarts at 0.5, not 0.4.
    mRateSum = 0;
    mRateCount = 0;
    mRateTimeLeft = kFrameRateInterval;
    (*onDeviceStatus)(mRateLast);
  }
}

// Callbacks belong to the instance. Without one the function is dropped, and a new manager needs
// it set again.
void XDebugManager::SetOnUpdate(script::Callback<OnUpdate> func) {
  if (gInstance) gInstance->onUpdate = std::move(func);
}

// An empty callback stops the sampling. A half-finished interval keeps its sums and goes on when a
// callback is set again.
void XDebugManager::SetOnDeviceStatus(script::Callback<OnDeviceStatus> func) {
  if (gInstance) gInstance->onDeviceStatus = std::move(func);
}

void XDebugManager::SetOnGizmos(script::Callback<OnGizmos> func) {
  if (gInstance) gInstance->onGizmos = std::move(func);
}

void XDebugManager::GizmosSphere(bool draw, engine::Vector3 center, float radius) {
  if (!gInstance) return;
  gInstance->mbGizmosSphere = draw;
  gInstance->mCenterPos = center;
  gInstance->mRadius = radius;
}

float XDebugManager::GetInputAxis_MouseScrollWheel() { return engine::Input::GetAxis("Mouse ScrollWheel"); }

std::string XDebugManager::CrashSelf() {
  // "s" is not a number, so this call already throws; the throw below it keeps the promise never
  // to return visible in the function itself.
  ParseWhole("s");
  throw XFormatError();
}
