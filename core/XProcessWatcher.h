#pragma once
// XProcessWatcher: keeps one outside program running next to the client on desktop systems. The
// scripts describe the program (name, path, arguments, working folder) and switch the watch on;
// every checkWaitTime seconds of game time (and in the frame after each wait) the watcher makes
// sure exactly one process of that name runs: it starts the program when none does, ends
// surplus copies, and gives up after errorContinueMaxCount failed starts in a row. Ending the
// watch, quitting or destroying the watcher ends the program and then empties procExitClearDir
// for exitClearWaitMaxFrame frames. Main thread only.
//
// The program is started from an argument vector, never through a shell: procPath is one path
// and procArgs is split into words (double quotes group). Only the current user's processes
// whose executable name equals procName are found or ended. procExitClearDir is emptied only
// when it is an absolute folder strictly inside one of the application's own folders, judged in
// each frame that empties it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/XProcessSystem.h"
#include "engine/MonoBehaviour.h"

class XProcessWatcher : public engine::MonoBehaviour {
 public:
  std::string watchTag;
  int32_t errorContinueMaxCount = 5;
  int32_t errorContinueCount = 0;
  int32_t exitClearWaitMaxFrame = 3;
  int32_t exitClearWaitFrame = 0;
  float checkWaitTime = 2;
  float checkBeginTime = 0;
  std::string procName;
  std::string procPath;
  std::string procArgs;
  std::string procWorkDir;
  std::string procExitClearDir;
  bool procOptHidden = true;
  bool useNative = false;
  bool procReady = false;
  bool procWatching = false;
  bool procInited = false;
  XProcessHandlePtr procHandle;
  uint32_t procNativePId = 0;

  bool InitProcWatch();
  bool SetProcWatching(bool b);
  bool IsWatchValid() const { return procWatching && procInited; }
  bool IsProcExist();
  bool StartProc();
  void KillProcOnWatch();

  // The canonical folder to empty after a kill, when `dir` may be emptied: absolute, and strictly
  // inside the application's persistent-data or temporary-cache folder or a root of XPathGuard;
  // never "/" or the home folder. Null otherwise. Asked in each clearing frame.
  static std::optional<std::string> CheckedClearDir(const std::string& dir);
  static bool IsClearDirAllowed(const std::string& dir) { return CheckedClearDir(dir).has_value(); }

 protected:
  void Awake() override { InitProcWatch(); }
  void OnEnable() override { InitProcWatch(); }
  void Update() override;
  void OnApplicationQuit() override { KillProcOnWatch(); }
  void OnDestroy() override { KillProcOnWatch(); }

 private:
  void CheckProc();
  void OnProcStartError();
  void KillHandle();
};
