/*
 * Starts programs, looks them up by name and kills them, on top of posix_spawn, waitpid and the
 * helper library's process list. Children() holds the ids of programs started here until their
 * exit status is collected. Look-up and start both reap first, so children that have ended do not
 * stay behind as zombies.
 */
#include "core/XProcessSystem.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/qvlib/QVlib.h"

extern char** environ;

namespace {

std::set<pid_t>& Children() {
  static std::set<pid_t> children;
  return children;
}

}  // namespace

void XProcessSystem::ReapChildren() {
  auto& children = Children();
  for (auto it = children.begin(); it != children.end();) {
    int status = 0;
    pid_t r = ::waitpid(*it, &status, WNOHANG);
    // waitpid answers 0 while the child still runs, and the id stays. ECHILD means there is no
    // such child left to wait for, so the id is dropped as well.
    if (r == *it || (r < 0 && errno == ECHILD)) {
      it = children.erase(it);
    } else {
      ++it;
    }
  }
}

bool XProcessHandle::Kill() {
  // For kill(), 0 and negative ids address process groups or every process, and 1 is the init
  // process.
  if (mPid <= 1 || mPid == ::getpid()) return false;
  const auto live = qvlib::FindUserProcesses(mName);
  if (std::find(live.begin(), live.end(), mPid) == live.end()) return false;
  if (::kill(mPid, SIGKILL) != 0) return false;
  if (Children().count(mPid)) {
    // A killed child of ours ends at once; wait for it so it leaves no zombie behind.
    int status = 0;
    if (::waitpid(mPid, &status, 0) == mPid) Children().erase(mPid);
  }
  return true;
}

std::vector<XProcessHandlePtr> XProcessSystem::GetProcessesByName(const std::string& name) {
  ReapChildren();
  std::vector<XProcessHandlePtr> out;
  for (int pid : qvlib::FindUserProcesses(name)) out.push_back(std::make_shared<XProcessHandle>(pid, name));
  return out;
}

XProcessHandlePtr XProcessSystem::Start(const XProcessStartInfo& info, std::string& error) {
  ReapChildren();
  // c_str() would end at an embedded null character, and a shorter path than the one given would
  // be started.
  if (info.fileName.empty() || info.fileName.find('\0') != std::string::npos) {
    error = "no program to start";
    return nullptr;
  }
  std::vector<std::string> words = qvlib::SplitCommandWords(info.arguments);
  // Inserted after the split, so spaces in the path never divide it: "/opt/a b" with arguments -x
  // "c d" gives the three words /opt/a b, -x and c d.
  words.insert(words.begin(), info.fileName);
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay unchanged until posix_spawn has
  // returned.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!info.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, info.workingDirectory.c_str());
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is taken as given, never searched for.
  const int rc = ::posix_spawn(&pid, info.fileName.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || pid <= 0) {
    // posix_spawn returns its error number instead of setting errno.
    error = std::strerror(rc != 0 ? rc : EINVAL);
    return nullptr;
  }
  Children().insert(pid);
  return std::make_shared<XProcessHandle>(pid, info.fileName);
}
