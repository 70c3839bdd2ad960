// Process control. A command is split into an argument vector (blanks separate words, double
// quotes group them) and started with posix_spawnp: no shell ever sees it. Lookups and kills by
// name consider only processes of the current user whose executable's file name equals the name.

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qvlib/QVlib.h"

extern char** environ;

namespace qvlib {
namespace {

std::mutex gChildrenMutex;
std::set<pid_t> gChildren;

// Collects the exit status of children we started that have ended, so they leave no zombies.
void ReapChildren() {
  std::lock_guard lock(gChildrenMutex);
  for (auto it = gChildren.begin(); it != gChildren.end();) {
    int status = 0;
    pid_t r = ::waitpid(*it, &status, WNOHANG);
    if (r == *it || (r < 0 && errno == ECHILD)) {
      it = gChildren.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<std::string> SplitCommand(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Real user id of a process, or -1 when it cannot be read.
long ProcessUid(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream fields(line.substr(4));
      long uid = -1;
      fields >> uid;
      return uid;
    }
  }
  return -1;
}

std::string ExecutableName(pid_t pid) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  std::string target(buffer, static_cast<size_t>(n));
  const std::string deleted = " (deleted)";
  if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
    target.resize(target.size() - deleted.size());
  return BaseName(target);
}

// Ascending pids of the current user's processes (this one excluded) running `name`.
std::vector<pid_t> FindByName(const std::string& name) {
  std::vector<pid_t> found;
  const std::string wanted = BaseName(name);
  if (wanted.empty()) return found;
  const long self = static_cast<long>(::getuid());
  DIR* dir = ::opendir("/proc");
  if (dir == nullptr) return found;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    long value = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || value <= 0 || value > INT_MAX) continue;
    const auto pid = static_cast<pid_t>(value);
    if (pid == ::getpid()) continue;
    if (ProcessUid(pid) != self) continue;
    if (ExecutableName(pid) != wanted) continue;
    found.push_back(pid);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<std::string> SplitCommandWords(const std::string& command) { return SplitCommand(command); }

std::vector<int> FindUserProcesses(const std::string& name) {
  std::vector<pid_t> pids = FindByName(name);
  return std::vector<int>(pids.begin(), pids.end());
}

}  // namespace qvlib

extern "C" {

void qvlib_ProcessExitByID(uint32_t pid) {
  // Only a real single process: 0, 1 and anything that maps to a negative pid_t (a process group,
  // or every process for -1) are refused.
  if (pid <= 1 || pid > static_cast<uint32_t>(INT_MAX)) return;
  const auto p = static_cast<pid_t>(pid);
  if (p == ::getpid()) return;
  ::kill(p, SIGKILL);
  qvlib::ReapChildren();
}

uint32_t qvlib_ProcessCreate(const char* command) {
  if (command == nullptr) return 0;
  qvlib::ReapChildren();
  std::vector<std::string> words = qvlib::SplitCommand(command);
  if (words.empty() || words[0].empty()) return 0;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || pid <= 0) return 0;
  std::lock_guard lock(qvlib::gChildrenMutex);
  qvlib::gChildren.insert(pid);
  return static_cast<uint32_t>(pid);
}

uint32_t qvlib_ProcessFindExist(const char* procName, int32_t bExitExtra) {
  if (procName == nullptr) return 0;
  qvlib::ReapChildren();
  std::vector<pid_t> pids = qvlib::FindByName(procName);
  if (pids.empty()) return 0;
  if (bExitExtra) {
    for (size_t i = 1; i < pids.size(); ++i) ::kill(pids[i], SIGKILL);
    qvlib::ReapChildren();
  }
  return static_cast<uint32_t>(pids.front());
}

}  // extern "C"
