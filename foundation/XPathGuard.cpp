/*
 * Turns a path into canonical absolute text and compares it, component by component, with a
 * process-wide list of roots. The public checks all go through Judge, which canonicalizes first
 * and only then scans the roots under the mutex. SetAllowedRoots stores its roots in the same
 * canonical form, without which the comparison would mean nothing. Until it has run, the list is
 * empty and every path is refused.
 */
#include "foundation/XPathGuard.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "foundation/XLog.h"

namespace fs = std::filesystem;

namespace {

// Guards gRootsFixed and gRoots. Canonicalize reads neither, so its file system calls run outside
// the lock.
std::mutex gMutex;
bool gRootsFixed = false;
std::vector<fs::path> gRoots;

bool IsInside(const fs::path& path, const fs::path& root) {
  // Component by component, so "/data/app2" is not inside "/data/app".
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty element after a trailing separator
    // A path that runs out first lies above the root, as "/data" does for root "/data/app".
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

bool IsStrictlyInside(const fs::path& path, const fs::path& root) {
  return path != root && IsInside(path, root);
}

// The home folders of the process (HOME and the user's entry), canonical.
std::vector<fs::path> HomeFolders() {
  std::vector<fs::path> homes;
  auto add = [&homes](const char* dir) {
    if (!dir || !*dir) return;
    if (auto c = XPathGuard::Canonicalize(dir)) homes.emplace_back(*c);
  };
  add(std::getenv("HOME"));
  // HOME can be unset or differ from the user's entry, so both are taken; a duplicate does no
  // harm.
  if (const passwd* pw = ::getpwuid(::getuid())) add(pw->pw_dir);
  return homes;
}

// "/", a home folder or a folder above one would let a script reach everything it holds.
bool IsTooWide(const fs::path& root, const std::vector<fs::path>& homes) {
  if (root == root.root_path()) return true;
  // The root is the second argument here: for home "/home/u", the roots "/home" and "/home/u" are
  // too wide, while "/home/u/game" passes.
  for (const auto& home : homes)
    if (IsInside(home, root)) return true;
  return false;
}

// An empty `who` makes a refusal silent; otherwise it is logged with the path as given, since a
// canonical form may not exist.
std::optional<std::string> Judge(std::string_view who, const std::string& path, bool strictlyBelow) {
  std::optional<std::string> canon = XPathGuard::Canonicalize(path);
  bool ok = false;
  if (canon) {
    const fs::path p(*canon);
    std::lock_guard lock(gMutex);
    for (const auto& root : gRoots) {
      if (strictlyBelow ? IsStrictlyInside(p, root) : IsInside(p, root)) {
        ok = true;
        break;
      }
    }
  }
  if (ok) return canon;
  if (!who.empty()) XLog::LogError(who, " | path outside the writable folders | ", path);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> XPathGuard::Canonicalize(const std::string& path) {
  // System calls would stop at an embedded NUL, so the text judged and the file opened could
  // differ.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) return std::nullopt;
  fs::path canon = fs::weakly_canonical(abs, ec);
  if (ec) return std::nullopt;
  std::string text = canon.lexically_normal().string();
  // A trailing separator would add an empty last component and make "/data/app/" differ from
  // "/data/app"; the size test keeps "/" itself.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool XPathGuard::SetAllowedRoots(const std::vector<std::string>& roots) {
  const std::vector<fs::path> homes = HomeFolders();
  std::vector<fs::path> canon;
  for (const auto& r : roots) {
    const auto c = Canonicalize(r);
    if (!c) continue;
    if (IsTooWide(fs::path(*c), homes)) {
      XLog::LogError("XPathGuard | root refused: the file system root, the home folder or above it | ", r);
      continue;
    }
    canon.emplace_back(*c);
  }
  std::lock_guard lock(gMutex);
  // Tested after the candidates were judged, so a later call may still log refusals but changes
  // nothing. A first call whose roots were all refused fixes an empty list.
  if (gRootsFixed) return false;
  gRoots = std::move(canon);
  gRootsFixed = true;
  return true;
}

std::vector<std::string> XPathGuard::GetAllowedRoots() {
  std::lock_guard lock(gMutex);
  std::vector<std::string> out;
  for (const auto& r : gRoots) out.push_back(r.string());
  return out;
}

void XPathGuard::ResetRoots() {
  std::lock_guard lock(gMutex);
  gRoots.clear();
  gRootsFixed = false;
}

bool XPathGuard::IsAllowed(const std::string& path) { return Judge({}, path, false).has_value(); }

std::optional<std::string> XPathGuard::CheckedPath(const std::string& path) { return Judge({}, path, false); }

std::optional<std::string> XPathGuard::Check(std::string_view who, const std::string& path) {
  // Judge takes an empty name as a wish for silence, so a default name stands in to keep the error
  // line.
  return Judge(who.empty() ? std::string_view("XPathGuard") : who, path, false);
}

std::optional<std::string> XPathGuard::CheckFolderBelow(std::string_view who, const std::string& path) {
  return Judge(who.empty() ? std::string_view("XPathGuard") : who, path, true);
}
