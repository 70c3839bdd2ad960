/*
 * Runs a timed check from Update that looks the program up by name and starts it when it is
 * missing. SetProcWatching(true) initialises the settings and opens the gate; CheckProc then sets
 * procReady or calls StartProc, whose failures are counted until the watch switches itself off.
 * KillProcOnWatch closes the gate, ends the program and sets exitClearWaitFrame, which makes the
 * next Update calls clear the exit folder before any checking resumes. useNative selects between
 * XProcessSystem and the native helper within this same flow.
 */
#include "core/XProcessWatcher.h"

#include <cstdlib>
#include <exception>
#include <vector>

#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "platform/qvlib/QVlib.h"

namespace {

// The native helper library's process entry points, reached by name as the pak bridge does.
template <class F>
F NativeEntry(const char* name) {
  return reinterpret_cast<F>(QVlibResolve(name));
}

uint32_t NativeFindExist(const std::string& name) {
  auto f = NativeEntry<decltype(&qvlib_ProcessFindExist)>("_ProcessFindExist");
  return f ? f(name.c_str(), 1) : 0;
}

uint32_t NativeCreate(const std::string& command) {
  auto f = NativeEntry<decltype(&qvlib_ProcessCreate)>("_ProcessCreate");
  return f ? f(command.c_str()) : 0;
}

void NativeExitByID(uint32_t pid) {
  if (auto f = NativeEntry<decltype(&qvlib_ProcessExitByID)>("_ProcessExitByID")) f(pid);
}

// Compares whole folder names: with root "/data/app", "/data/app/x" is inside, but "/data/apple"
// is not, because the character after the root is 'l'. The root itself is not inside either.
bool IsStrictlyInside(const std::string& path, const std::string& root) {
  if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
  return root.back() == '/' || path[root.size()] == '/';
}

}  // namespace

std::optional<std::string> XProcessWatcher::CheckedClearDir(const std::string& dir) {
  if (dir.empty() || dir.front() != '/') return std::nullopt;
  const auto canon = XPathGuard::Canonicalize(dir);
  if (!canon || *canon == "/") return std::nullopt;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    if (auto c = XPathGuard::Canonicalize(h)) home = *c;
  }
  // With home at "/home/u", this refuses both "/home/u" and "/home", since emptying a parent would
  // take the home folder with it.
  if (!home.empty() && (*canon == home || IsStrictlyInside(home, *canon))) return std::nullopt;
  std::vector<std::string> roots = XPathGuard::GetAllowedRoots();
  roots.push_back(engine::Application::persistentDataPath());
  roots.push_back(engine::Application::temporaryCachePath());
  for (const auto& r : roots) {
    const auto root = XPathGuard::Canonicalize(r);
    // A root that is "/", the home folder or above it would let anything through.
    if (!root || *root == "/" || (!home.empty() && (*root == home || IsStrictlyInside(home, *root)))) continue;
    // Returns the canonical path, so the folder that gets emptied is the one that was judged and
    // not the spelling passed in.
    if (IsStrictlyInside(*canon, *root)) return canon;
  }
  return std::nullopt;
}

bool XProcessWatcher::InitProcWatch() {
  procInited = false;
  if (watchTag.empty() || procName.empty() || procPath.empty() || procWorkDir.empty()) return false;
  // This runs on every switch-on too, so a caller who wants the native route must set useNative
  // after SetProcWatching(true).
  useNative = false;
  if (checkWaitTime <= 0) checkWaitTime = 2;
  // Zero marks that no wait is running, so the next Update checks at once.
  checkBeginTime = 0;
  if (errorContinueMaxCount <= 0) errorContinueMaxCount = 5;
  errorContinueCount = 0;
  procInited = true;
  return true;
}

bool XProcessWatcher::SetProcWatching(bool b) {
  if (procWatching == b) return false;
  // Switching off only stops the checks and leaves the program running; KillProcOnWatch is what
  // ends it.
  if (!b) {
    procReady = false;
    procWatching = false;
    return true;
  }
  if (!InitProcWatch()) return false;
  procWatching = true;
  return true;
}

void XProcessWatcher::Update() {
  if (exitClearWaitFrame > 0) {
    --exitClearWaitFrame;
    // Judged when it acts, on what the field holds now: a script may rewrite it after the kill.
    if (!procExitClearDir.empty()) {
      if (auto dir = CheckedClearDir(procExitClearDir))
        XFileUtil::DirectoryTryDelete(*dir, true);
      else
        XLog::LogError("proc exit clear dir refused | ", procExitClearDir);
    }
    return;
  }
  if (!procWatching || !procInited) return;
  const float now = static_cast<float>(engine::Time::timeAsDouble());
  // With a wait of 2, a check at 10 s stores 10. The first frame past 12 s resets the mark to 0
  // and checks, and the frame after it sees 0, stores its time and checks again.
  if (checkBeginTime == 0) {
    checkBeginTime = now;
    CheckProc();
  } else if (now - checkBeginTime > checkWaitTime) {
    checkBeginTime = 0;
    CheckProc();
  }
}

void XProcessWatcher::CheckProc() {
  procReady = IsProcExist();
  // A successful start leaves procReady false; a later check that finds the process by name sets
  // it.
  if (!procReady) StartProc();
}

void XProcessWatcher::KillHandle() {
  if (procHandle) {
    procHandle->Kill();
    procHandle.reset();
  }
}

bool XProcessWatcher::IsProcExist() {
  if (procName.empty()) return false;
  if (useNative) {
    const uint32_t pid = NativeFindExist(procName);
    if (pid == 0) return false;
    procNativePId = pid;
    return true;
  }
  try {
    std::vector<XProcessHandlePtr> found = XProcessSystem::GetProcessesByName(procName);
    if (found.empty()) return false;
    // The list is not empty here, so size() - 1 cannot wrap. With three processes the loop ends
    // indexes 2 and 1 and keeps the front one, which has the lowest id; with one process it does
    // not run.
    for (size_t i = found.size() - 1; i >= 1; --i) {
      XLog::LogWarning("kill extra proc | ", procName);
      found[i]->Kill();
      found[i].reset();
    }
    procHandle = found.front();
    return true;
  } catch (const std::exception& e) {
    XLog::LogError(e.what(), " | ", procName);
    KillHandle();
    return false;
  }
}

bool XProcessWatcher::StartProc() {
  if (useNative) {
    // The path in quotes, so the helper's word split keeps it one word.
    const std::string command = "\"" + procPath + "\" " + procArgs;
    const uint32_t pid = NativeCreate(command);
    if (pid == 0) {
      XLog::LogError("proc start failed | ", command);
      OnProcStartError();
      return false;
    }
    procNativePId = pid;
    return true;
  }
  XProcessStartInfo info;
  info.workingDirectory = procWorkDir;
  info.fileName = procPath;
  info.arguments = procArgs;
  info.createNoWindow = procOptHidden;
  info.hiddenWindow = procOptHidden;
  std::string error;
  if (XProcessHandlePtr started = XProcessSystem::Start(info, error)) {
    // The handle is not kept: the next check finds the process by name.
    errorContinueCount = 0;
    return true;
  }
  XLog::LogError(error, " | ", procName);
  OnProcStartError();
  return false;
}

void XProcessWatcher::OnProcStartError() {
  ++errorContinueCount;
  // With a maximum of 5, the fifth failure in a row switches the watch off, and it stays off until
  // SetProcWatching(true) is called again.
  if (errorContinueCount >= errorContinueMaxCount) {
    XLog::LogError("XProcessWatcher Error Continue Max Count | ", errorContinueMaxCount);
    errorContinueCount = 0;
    procWatching = false;
  }
}

void XProcessWatcher::KillProcOnWatch() {
  procReady = false;
  procWatching = false;
  try {
    // Looks the program up afresh, which refreshes the handle or native id to end. A running copy
    // that this watcher did not start is therefore ended too.
    if (IsProcExist()) {
      if (useNative) {
        NativeExitByID(procNativePId);
        procNativePId = 0;
      } else {
        KillHandle();
      }
    }
  } catch (const std::exception&) {
    // Ending the program is best effort.
  }
  // Set even when nothing was running, so the folder is cleared either way.
  exitClearWaitFrame = exitClearWaitMaxFrame;
}
