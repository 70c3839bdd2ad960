#pragma once
// ZelmoraLauncher: the component through which the engine enters the client. It sits on the root
// object "Zelmora", finds the root's fixed children, registers the managers through the registry
// and runs the initialisation chain; afterwards it turns application events into game-table
// calls, keeps the pause and paused-time subscriber lists, offers the tag store and the screen
// resolution task, and shuts the client down on quit or restarts it when the scripts ask.
// Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/XUManager.h"
#include "core/ZelmoraBootPlan.h"
#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class ZelmoraLauncher : public engine::MonoBehaviour {
 public:
  // Seconds spent paused, handed to the paused-time subscribers on resume.
  using ZelmoraOnFocus = engine::Callback<void(float seconds)>;
  // The pause flag, handed to the pause subscribers on every pause change.
  using ZelmoraPause = engine::Callback<void(bool isPause)>;

  // ---- class-wide state (one per process; survives restarts)
  static inline ZelmoraLauncher* gInstance = nullptr;
  static ZelmoraLauncher* Instance() { return gInstance; }
  static inline bool IsGameStart = false;
  static inline bool IsGameDestroying = false;
  static inline bool IsGameTesting = false;
  static inline int32_t deviceWidth = 0, deviceHeight = 0;
  static inline int32_t canvasWidth = 0;
  static inline int32_t notchTopHeight = 0, notchBottomHeight = 0;
  static inline engine::Ref<engine::GameObject> Zelmora_EventSystem, Zelmora_XProcess, Zelmora_XSDK, Zelmora_XMotor,
      Zelmora_XUIRoot;
  static inline engine::Ref<engine::Camera> Zelmora_uiCamera;
  static inline engine::Ref<engine::Component> Zelmora_uiCanvasRoot;

  // The boot plan from the composition root; set before the launcher's first frame.
  static void SetBootPlan(ZelmoraBootPlan plan);
  static const ZelmoraBootPlan& BootPlan();

  // How many times the final shutdown step has run in this process (the client waits for it).
  static int FinalStepCount();

  // Test fixtures only: the class-wide state above, the boot plan, the final-step count, the
  // start-once mark and the tag store as a new process has them. The client never calls it.
  static void ResetClassState();

  // ---- per-instance state
  engine::Event<float> onGameFocus;
  int32_t gameFocusCount = 0;
  engine::Event<bool> onZelmoraPause;
  int32_t gamePauseCount = 0;
  bool isPrintBundleLog = false;
  bool isPrintBundleMatchLogOnly = false;
  std::string printBundleLogMatchName;
  int32_t screenWidth = 0, screenHeight = 0;
  float focusLostRealTime = 0;
  float fixTime = 0;

  // ---- operations
  static bool ZelmoraRestart();
  bool DoZelmoraRestart();
  static void AddXDebugManager();
  void SetScreenResolution(int width, int height, bool full);
  static void DoSetScreenResolution(int width, int height, bool full);
  engine::Task CoSetScreenResolution(int width, int height, bool full);
  static std::string GetSystemLanguage();

  void AddGameFouces(const ZelmoraOnFocus& call);
  void DelGameFouces(const ZelmoraOnFocus& call);
  void AddGamePause(const ZelmoraPause& call, bool add);

  static void GamePersistSet(const std::optional<std::string>& tag, const std::optional<std::string>& key,
                             const std::optional<std::string>& val);
  static std::optional<std::string> GamePersistVal(const std::optional<std::string>& tag,
                                                   const std::optional<std::string>& key);
  static bool GamePersistExist(const std::optional<std::string>& tag, const std::optional<std::string>& key);
  static void GamePersistDel(const std::optional<std::string>& tag, const std::optional<std::string>& key);

  static bool IsPrintBundleLog();
  static void SetIsPrintBundleLog(bool v);
  static bool PrintBundleMatchLogOnly();
  static void SetPrintBundleMatchLogOnly(bool v);
  static std::string PrintBundleLogMatchName();
  static void SetPrintBundleLogMatchName(std::string v);

  // Called by the Android layer by object name.
  void OnBackKeyPressed(const std::string& message);
  void OnBackPressed();

  void OnAppPauseStatusChanged(bool isPause);
  void OnAppLowMemory();

  // Start-up (start and each restart), the chain and shutdown.
  bool OnZelmoraStartUp();
  void DoOnZelmoraInitStart(XUManager::ManagerInitDone done);
  bool OnZelmoraShutDown();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void ZelmoraOnStart();
  bool FindRootChildren();
  engine::Task CoRestart();
  engine::Task CoResolutionChanged();
  static void OnEngineDestroyedFinal();
  static void FailStep(const std::string& text, const std::string& title, const XUManager::ManagerInitDone& done);
  void ChainAfterUpdateLoad(const XUManager::ManagerInitDone& done);
  void ChainAfterResourceLoad(const XUManager::ManagerInitDone& done);
};
