#pragma once
// The platform's process interface as the process watcher uses it: find the current user's
// processes by executable name, start a program with a working folder and an argument vector
// (never through a shell), and end a process found that way. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One running process found or started here. Ending it re-checks that the id still belongs to
// the current user's process of that executable name, so a reused id is never hit.
class XProcessHandle {
 public:
  XProcessHandle(int pid, std::string name) : mPid(pid), mName(std::move(name)) {}
  int Id() const { return mPid; }
  const std::string& ProcessName() const { return mName; }
  // Ends the process (SIGKILL); false when it is no longer the process that was found.
  bool Kill();

 private:
  int mPid;
  std::string mName;
};

using XProcessHandlePtr = std::shared_ptr<XProcessHandle>;

struct XProcessStartInfo {
  std::string fileName;   // the program: one path, never split
  std::string arguments;  // split into words; double quotes group
  std::string workingDirectory;
  bool createNoWindow = false;  // window options: no desktop windows on this platform
  bool hiddenWindow = false;
};

class XProcessSystem {
 public:
  // The current user's processes whose executable's file name equals `name`, ascending by id.
  static std::vector<XProcessHandlePtr> GetProcessesByName(const std::string& name);
  // Starts the program; null with `error` set when it could not be started.
  static XProcessHandlePtr Start(const XProcessStartInfo& info, std::string& error);
  // Collects the exit status of programs started here that have ended.
  static void ReapChildren();
};
