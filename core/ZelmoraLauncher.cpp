/*
 * Brings the game up, passes engine events on to the scripts, and shuts the game down or restarts
 * it. Start leads to ZelmoraOnStart, which finds the root's children and calls OnZelmoraStartUp;
 * that adds the components and the boot plan's managers and runs the initialisation chain, whose
 * end sets IsGameStart. Shutdown removes the managers by name and leaves the remaining work to
 * OnEngineDestroyedFinal, hooked to the registry. The boot plan has to be set before Start, and
 * the static state outlives the component until ResetClassState.
 */
#include "core/ZelmoraLauncher.h"

#include <mutex>

#include "core/XDebugManager.h"
#include "core/XEngine.h"
#include "core/XEngineVarient.h"
#include "core/XFrameRate.h"
#include "core/XGarbageCollect.h"
#include "core/XLuaManager.h"
#include "core/XManagerName.h"
#include "core/XPlatformHooks.h"
#include "core/ZelmoraLauncherEngine.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "foundation/XEngineConst.h"
#include "foundation/XGlobalization.h"
#include "foundation/XLog.h"

namespace {

ZelmoraBootPlan gPlan;
int gFinalStepCount = 0;
// Static, so the start sequence runs once even if a second launcher component reaches its Start.
bool gStartRan = false;

// The tag store: created empty at class initialisation, never cleared.
std::map<std::string, std::map<std::string, std::optional<std::string>>>& PersistStore() {
  static std::map<std::string, std::map<std::string, std::optional<std::string>>> store;
  return store;
}

// The bundle-log filter is read by logging threads: they see a copy kept under a lock.
std::mutex gMatchNameMutex;
std::string gMatchNameCopy;
std::string MatchNameSource() {
  std::lock_guard lock(gMatchNameMutex);
  return gMatchNameCopy;
}
// Must follow every change of printBundleLogMatchName, or the logging threads go on matching
// against the old name.
void PublishMatchName(const std::string& name) {
  std::lock_guard lock(gMatchNameMutex);
  gMatchNameCopy = name;
}

bool Empty(const std::optional<std::string>& s) { return !s || s->empty(); }

const std::string kBannerLine = "==================================================";

// Built from the object and the member function, so the key made at shutdown equals the one made
// at start-up. The lambda registered with it could not be compared, and Remove would have nothing
// to match.
engine::CallbackKey LowMemoryKey(ZelmoraLauncher* launcher) {
  return engine::CallbackKey::Member(launcher, &ZelmoraLauncher::OnAppLowMemory);
}

}  // namespace

// ---------------------------------------------------------------- plan and counters

void ZelmoraLauncher::SetBootPlan(ZelmoraBootPlan plan) { gPlan = std::move(plan); }
const ZelmoraBootPlan& ZelmoraLauncher::BootPlan() { return gPlan; }
int ZelmoraLauncher::FinalStepCount() { return gFinalStepCount; }

void ZelmoraLauncher::ResetClassState() {
  gInstance = nullptr;
  IsGameStart = IsGameDestroying = IsGameTesting = false;
  deviceWidth = deviceHeight = canvasWidth = notchTopHeight = notchBottomHeight = 0;
  Zelmora_EventSystem = Zelmora_XProcess = Zelmora_XSDK = Zelmora_XMotor = Zelmora_XUIRoot = {};
  Zelmora_uiCamera = {};
  Zelmora_uiCanvasRoot = {};
  gPlan = {};
  gFinalStepCount = 0;
  gStartRan = false;
  // A restart leaves the tag store alone, so stored values survive it; this reset does not.
  PersistStore().clear();
  PublishMatchName(std::string());
}

// ---------------------------------------------------------------- engine-called

void ZelmoraLauncher::Awake() {
  gInstance = this;
  // The logging gate's inputs: info lines print in the editor or in develop mode.
  XLog::SetEditorTest(+[] { return engine::Application::isEditor(); });
  XLog::SetDevelopModeTest(&XEngineVarient::IsDevelopMode);
  XLog::SetBundleLogMatchNameSource(&MatchNameSource);
  PublishMatchName(printBundleLogMatchName);
  if (engine::Application::isEditor())
    LauncherEngine::SetResolution(XEngineConst::ScreenDesignWidth, XEngineConst::ScreenDesignHeight, false);
  deviceWidth = LauncherEngine::ScreenWidth();
  deviceHeight = LauncherEngine::ScreenHeight();
  // Seeds the last seen size, so the first Update does not report a resolution change when the
  // size has stayed the same.
  screenWidth = deviceWidth;
  screenHeight = deviceHeight;
  canvasWidth = deviceWidth;
}

void ZelmoraLauncher::Start() {
  XLog::LogWarning("[ZelmoraLauncher] start");
  ZelmoraOnStart();
}

void ZelmoraLauncher::Update() {
  if (LauncherEngine::EscapeDown()) XPlatformHooks::OnBackPressed();
  int w = LauncherEngine::ScreenWidth();
  int h = LauncherEngine::ScreenHeight();
  if (w != screenWidth || h != screenHeight) {
    screenWidth = w;
    screenHeight = h;
    // deviceWidth and deviceHeight keep the values read in Awake; only the screen size and
    // canvasWidth follow a change.
    canvasWidth = w;
    StartCoroutine(CoResolutionChanged());
  }
}

engine::Task ZelmoraLauncher::CoResolutionChanged() {
  // The scripts hear of the new size once the frame that noticed it has ended.
  co_await engine::EndOfFrame{};
  XLuaManager::CallGameTable("OnApplicationResolution");
}

void ZelmoraLauncher::OnApplicationFocus(bool hasFocus) { XLuaManager::CallGameTable("OnApplicationFocus", {hasFocus}); }

void ZelmoraLauncher::OnApplicationPause(bool paused) { OnAppPauseStatusChanged(paused); }

void ZelmoraLauncher::OnApplicationQuit() {
  // Set first, so code reached by the calls below can already see that the game is going down.
  IsGameDestroying = true;
  if (gPlan.sdk.exists && gPlan.sdk.exists() && gPlan.sdk.onApplicationQuit) gPlan.sdk.onApplicationQuit();
  XPlatformHooks::ExitApplication();
}

void ZelmoraLauncher::OnDestroy() {
  IsGameDestroying = true;
  OnZelmoraShutDown();
  // A launcher that is not the stored instance leaves the pointer and the published filter name to
  // the one that is.
  if (gInstance == this) {
    gInstance = nullptr;
    PublishMatchName(std::string());
  }
}

void ZelmoraLauncher::OnBackKeyPressed(const std::string& message) {
  (void)message;
  // Hands the back key to the scripts, while OnBackPressed below sends it the other way, out to
  // the platform hook.
  XLuaManager::CallGameTable("OnBackPressed");
}

void ZelmoraLauncher::OnBackPressed() { XPlatformHooks::OnBackPressed(); }

void ZelmoraLauncher::OnAppLowMemory() { XLuaManager::CallGameTable("OnAppLowMemory"); }

// Measures how long the game was paused. A pause at 12 s stores 12; a resume at 20.5 s sets
// fixTime to 8.5 and passes 8.5 to the focus subscribers. Pause subscribers are called before that
// and the scripts last, so a script handling the resume finds fixTime already updated.
void ZelmoraLauncher::OnAppPauseStatusChanged(bool isPause) {
  onZelmoraPause.Invoke(isPause);
  float now = engine::Time::realtimeSinceStartup();
  if (isPause) {
    focusLostRealTime = now;
  } else if (focusLostRealTime > 0) {
    float seconds = now - focusLostRealTime;
    focusLostRealTime = 0;
    fixTime = seconds;
    onGameFocus.Invoke(seconds);
  }
  XLuaManager::CallGameTable("OnApplicationPause", {isPause});
}

// ---------------------------------------------------------------- start

void ZelmoraLauncher::ZelmoraOnStart() {
  if (gStartRan) return;
  gStartRan = true;
  XGlobalization::FixFloatParseDot();
  XEngine::SetGameName(XEngineConst::AppName);
  engine::DontDestroyOnLoad(gameObject());
  // The look-up has already logged the missing path. gStartRan stays set, so another Start does
  // not try again.
  if (!FindRootChildren()) return;
  if (!OnZelmoraStartUp()) XLog::LogError("Error On ZelmoraStartUp.\n");
}

bool ZelmoraLauncher::FindRootChildren() {
  engine::Transform* root = transform();
  auto find = [&](const std::string& path) -> engine::GameObject* {
    engine::Transform* t = root->Find(path);
    if (!t) XLog::LogError("[ZelmoraLauncher] child lost | ", path);
    return t ? t->gameObject() : nullptr;
  };
  struct Slot {
    std::string path;
    // A reference to the static handle, so filling a slot below fills the class field itself.
    engine::Ref<engine::GameObject>& ref;
  };
  const Slot slots[] = {
      {XEngineConst::Zelmora_EventSystem, Zelmora_EventSystem}, {XEngineConst::Zelmora_XProcess, Zelmora_XProcess},
      {XEngineConst::Zelmora_XSDK, Zelmora_XSDK},               {XEngineConst::Zelmora_XMotor, Zelmora_XMotor},
      {XEngineConst::Zelmora_XUIRoot, Zelmora_XUIRoot},
  };
  // Has to be done before OnZelmoraStartUp: the frame-rate and garbage-collect set-up works on
  // Zelmora_XMotor and does nothing while that handle is empty. The search stops at the first
  // missing child, and handles filled before it stay set.
  for (const auto& slot : slots) {
    engine::GameObject* go = find(slot.path);
    if (!go) return false;
    slot.ref = engine::Ref<engine::GameObject>(go);
  }
  engine::GameObject* camera = find(XEngineConst::Zelmora_UICamera);
  if (!camera) return false;
  Zelmora_uiCamera = engine::Ref<engine::Camera>(camera->GetComponent<engine::Camera>());
  engine::GameObject* canvas = find(XEngineConst::Zelmora_UICanvas);
  if (!canvas) return false;
  // Optional, unlike the objects above: without this call in the plan, start-up goes on and the
  // handle is left as it was.
  if (gPlan.findUICanvasRoot) Zelmora_uiCanvasRoot = engine::Ref<engine::Component>(gPlan.findUICanvasRoot(*canvas));
  return true;
}

bool ZelmoraLauncher::OnZelmoraStartUp() {
  XLog::Log(kBannerLine + " OnZelmoraStartUp\n");
  engine::Application::lowMemory().Add(engine::Callback<void()>(LowMemoryKey(this), [this] { OnAppLowMemory(); }));

  auto platform = engine::Application::platform();
  // On other platforms the debug manager is absent until AddXDebugManager is called.
  if (platform == engine::RuntimePlatform::WindowsPlayer || engine::Application::isEditor()) {
    if (!XEngine::Instance().AddManager<XDebugManager>(XManagerName::Debug)) return false;
  }

  // The SDK manager sits beside the registry. A restart whose final step did not run (every
  // shutdown after the first) leaves the old one in place: keep it instead of adding a second.
  engine::GameObject* root = gameObject();
  if (gPlan.sdk.add && !(gPlan.sdk.exists && gPlan.sdk.exists())) gPlan.sdk.add(*root);

  XFrameRate::SetupFrameRate(true);
  XGarbageCollect::SetGarbageCollect(true);

  // The first refusal ends start-up before the chain begins; managers added up to then are not
  // taken back here.
  for (const auto& registration : gPlan.managers) {
    if (!registration.add || !registration.add(registration.name)) return false;
  }

  // Returning true below means only that the chain was begun, since its loads answer through
  // callbacks. A failing step shows its own message box first, and then its -1 brings up this one.
  DoOnZelmoraInitStart([](int ret) {
    if (ret != 0) XPlatformHooks::MessageBox("Failed | ZelmoraInitStart", "Error", false, true);
  });
  return true;
}

// ---------------------------------------------------------------- initialisation chain

void ZelmoraLauncher::FailStep(const std::string& text, const std::string& title,
                               const XUManager::ManagerInitDone& done) {
  XPlatformHooks::MessageBox(text, title, false, true);
  if (done) done(-1);
}

namespace {
bool Run(const std::function<bool()>& step) { return step && step(); }
}  // namespace

// Runs the five synchronous steps in this call and the rest inside the callbacks of the update and
// resource loads. Each failing step returns through FailStep, so no later step runs after it and
// done receives -1.
void ZelmoraLauncher::DoOnZelmoraInitStart(XUManager::ManagerInitDone done) {
  const auto& c = gPlan.chain;
  if (!Run(c.sdkInitStart)) return FailStep("Failed | XSDKManager.InitStart", "Error", done);
  if (!Run(c.audioInitStart)) return FailStep("error | XAudioManager.InitStart", "Error", done);
  if (!Run(c.webInitStart)) return FailStep("error | XWebManager.InitStart", "Error", done);
  if (!Run(c.threadInitStart)) return FailStep("error | XThreadManager.InitStart", "Error", done);
  if (!Run(c.networkInitStart)) return FailStep("error | XNetworkManager.InitStart", "Error", done);
  if (!c.updateInitLoad) return FailStep("error | XUpdateManager.InitLoad", "Error", done);
  // done is captured by copy because this function may have returned by the time the load reports.
  c.updateInitLoad([done](int ret) {
    if (ret != 0) return FailStep("error | XUpdateManager.InitLoad", "Error", done);
    // Read again from gPlan, so the callback uses the plan in force when the load ends.
    const auto& chain = gPlan.chain;
    if (!Run(chain.updateInitStart)) {
      // The box takes the update manager's own error text as its title, or an empty title when the
      // plan has no call for it.
      std::string title = chain.updateLastError ? chain.updateLastError() : std::string();
      return FailStep("error | XUpdateManager.InitStart", title, done);
    }
    if (!Run(chain.resourceInitStart)) return FailStep("error | XResourceManager.InitStart", "Error", done);
    if (!chain.resourceInitLoad) return FailStep("error | XResourceManager.InitLoad", "Error", done);
    chain.resourceInitLoad([done](int ret2) {
      if (ret2 != 0) return FailStep("error | XResourceManager.InitLoad", "Error", done);
      // A script error out of the entry script travels on from here: no box, not started, and
      // the overall callback is not called.
      const auto& last = gPlan.chain.luaInitStart;
      if (last) last();
      // Reached whenever the script step returns, whatever its answer. From here on
      // DoZelmoraRestart accepts a request.
      IsGameStart = true;
      if (done) done(0);
    });
  });
}

// ---------------------------------------------------------------- shutdown

bool ZelmoraLauncher::OnZelmoraShutDown() {
  engine::Application::lowMemory().Remove(LowMemoryKey(this));
  LauncherEngine::StopAllTweens();
  // Installed before the removals, so it is in place when the managers report their destruction.
  XEngine::Instance().OnEngineDestroyed = &ZelmoraLauncher::OnEngineDestroyedFinal;
  auto& registry = XEngine::Instance();
  // The order matters to teardown: the script manager goes first, while the managers behind it are
  // still registered, and the debug manager goes last. A manager added to the boot plan needs its
  // name here too, or this loop does not remove it.
  for (const std::string* name : {&XManagerName::Lua, &XManagerName::Resource, &XManagerName::Thread,
                                  &XManagerName::Update, &XManagerName::Network, &XManagerName::Scene,
                                  &XManagerName::UI, &XManagerName::Web, &XManagerName::Audio, &XManagerName::Debug})
    registry.RemoveManager(*name);
  return true;
}

// Undoes what start-up set up outside the registry: the two motor components and the SDK manager.
// It touches only static state, so it does not depend on a launcher component still being there.
void ZelmoraLauncher::OnEngineDestroyedFinal() {
  XGarbageCollect::SetGarbageCollect(false);
  XFrameRate::SetupFrameRate(false);
  if (gPlan.sdk.destroy) gPlan.sdk.destroy();
  if (gPlan.destroyTexxMeta) gPlan.destroyTexxMeta();
  // Catches tweens begun since the stop at the head of the shutdown.
  LauncherEngine::StopAllTweens();
  ++gFinalStepCount;
  XLog::Log(kBannerLine + " OnZelmoraShutDown");
}

// ---------------------------------------------------------------- restart

bool ZelmoraLauncher::ZelmoraRestart() { return gInstance ? gInstance->DoZelmoraRestart() : false; }

bool ZelmoraLauncher::DoZelmoraRestart() {
  if (!IsGameStart) return false;
  // Cleared at once, so a second request is refused until the new chain has run to its end.
  IsGameStart = false;
  // Has to come before StartCoroutine, or it would stop the restart task as well.
  StopAllCoroutines();
  StartCoroutine(CoRestart());
  return true;
}

engine::Task ZelmoraLauncher::CoRestart() {
  co_await engine::WaitSeconds{1.3f};
  OnZelmoraShutDown();
  // A manager counts as alive until its OnDestroy has reported to the registry. This gives pending
  // destructions one short wait; it does not loop until the count is zero.
  if (XEngine::Instance().GetManagerAliveCnt() > 0) co_await engine::WaitSeconds{0.1f};
  // Enters here because ZelmoraOnStart would return at once with gStartRan set. The child handles
  // found at the first start are used again.
  OnZelmoraStartUp();
}

// ---------------------------------------------------------------- debug manager, resolution, language

void ZelmoraLauncher::AddXDebugManager() {
  auto& registry = XEngine::Instance();
  // Makes the call harmless to repeat, and after a start-up that has already added the debug
  // manager.
  if (registry.GetManager<XDebugManager>(XManagerName::Debug)) return;
  registry.AddManager<XDebugManager>(XManagerName::Debug);
}

void ZelmoraLauncher::SetScreenResolution(int width, int height, bool full) {
  StartCoroutine(CoSetScreenResolution(width, height, full));
}

void ZelmoraLauncher::DoSetScreenResolution(int width, int height, bool full) {
  if (gInstance) gInstance->SetScreenResolution(width, height, full);
}

engine::Task ZelmoraLauncher::CoSetScreenResolution(int width, int height, bool full) {
  co_await engine::EndOfFrame{};
  co_await engine::EndOfFrame{};
  // Comes two frame ends after the request, so a restart in between cancels it by stopping the
  // coroutines. Nothing else is updated here: Update notices a changed size by itself and tells
  // the scripts.
  LauncherEngine::SetResolution(width, height, full);
  co_await engine::EndOfFrame{};
  co_await engine::EndOfFrame{};
}

std::string ZelmoraLauncher::GetSystemLanguage() {
  // Only presence is tested, so a debug language that is set wins even when it is the empty text.
  if (XDebugManager::DebugLanguage) return *XDebugManager::DebugLanguage;
  return engine::Application::systemLanguage();
}

// ---------------------------------------------------------------- subscriber lists

void ZelmoraLauncher::AddGameFouces(const ZelmoraOnFocus& call) {
  onGameFocus.Add(call);
  ++gameFocusCount;
}

void ZelmoraLauncher::DelGameFouces(const ZelmoraOnFocus& call) {
  onGameFocus.Remove(call);
  --gameFocusCount;
}

void ZelmoraLauncher::AddGamePause(const ZelmoraPause& call, bool add) {
  if (!call) return;
  // Removing first keeps a call that is added twice from being invoked twice per pause. When add
  // is false, this line does the whole removal.
  onZelmoraPause.Remove(call);
  if (add) {
    onZelmoraPause.Add(call);
    ++gamePauseCount;
  } else {
    --gamePauseCount;
  }
}

// ---------------------------------------------------------------- tag store

void ZelmoraLauncher::GamePersistSet(const std::optional<std::string>& tag, const std::optional<std::string>& key,
                                     const std::optional<std::string>& val) {
  if (Empty(tag) || Empty(key)) return;
  // A null val is stored rather than erased: GamePersistVal then answers null, as for a missing
  // key, but GamePersistExist answers true.
  PersistStore()[*tag][*key] = val;
}

std::optional<std::string> ZelmoraLauncher::GamePersistVal(const std::optional<std::string>& tag,
                                                           const std::optional<std::string>& key) {
  if (!tag || !key) return std::nullopt;
  auto& store = PersistStore();
  // find() instead of operator[], because a mere read would otherwise create the tag and make
  // GamePersistExist answer true for it.
  auto t = store.find(*tag);
  if (t == store.end()) return std::nullopt;
  auto k = t->second.find(*key);
  if (k == t->second.end()) return std::nullopt;
  return k->second;
}

bool ZelmoraLauncher::GamePersistExist(const std::optional<std::string>& tag, const std::optional<std::string>& key) {
  if (!tag) return false;
  auto& store = PersistStore();
  auto t = store.find(*tag);
  if (t == store.end()) return false;
  // Without a key the question is about the tag itself, even if no keys are left under it.
  if (Empty(key)) return true;
  return t->second.count(*key) != 0;
}

void ZelmoraLauncher::GamePersistDel(const std::optional<std::string>& tag, const std::optional<std::string>& key) {
  if (!tag) return;
  auto& store = PersistStore();
  if (Empty(key)) {
    store.erase(*tag);
    return;
  }
  auto t = store.find(*tag);
  // Leaves the tag in place when its last key goes. After Set("a", "k", "1") and Del("a", "k"),
  // the pair is gone but "a" without a key still exists; Del("a", null) drops it.
  if (t != store.end()) t->second.erase(*key);
}

// ---------------------------------------------------------------- bundle-log switches

static ZelmoraLauncher* LiveLauncher() {
  // gInstance may still point at a launcher already marked destroyed whose OnDestroy has not
  // cleared it, hence the second test. Without a live launcher the getters below answer false or
  // the empty text, and the setters do nothing.
  ZelmoraLauncher* l = ZelmoraLauncher::gInstance;
  return l && !l->IsDestroyed() ? l : nullptr;
}
bool ZelmoraLauncher::IsPrintBundleLog() { return LiveLauncher() ? LiveLauncher()->isPrintBundleLog : false; }
void ZelmoraLauncher::SetIsPrintBundleLog(bool v) {
  if (auto* l = LiveLauncher()) l->isPrintBundleLog = v;
}
bool ZelmoraLauncher::PrintBundleMatchLogOnly() {
  return LiveLauncher() ? LiveLauncher()->isPrintBundleMatchLogOnly : false;
}
void ZelmoraLauncher::SetPrintBundleMatchLogOnly(bool v) {
  if (auto* l = LiveLauncher()) l->isPrintBundleMatchLogOnly = v;
}
std::string ZelmoraLauncher::PrintBundleLogMatchName() {
  return LiveLauncher() ? LiveLauncher()->printBundleLogMatchName : std::string();
}
void ZelmoraLauncher::SetPrintBundleLogMatchName(std::string v) {
  if (auto* l = LiveLauncher()) {
    l->printBundleLogMatchName = std::move(v);
    // Published from the field, because v has been moved from by now.
    PublishMatchName(l->printBundleLogMatchName);
  }
}
