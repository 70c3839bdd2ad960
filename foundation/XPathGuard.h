#pragma once
// XPathGuard: tells whether a path lies inside one of the folders that file access from scripts
// may touch. The roots are fixed once at start-up; afterwards they cannot be changed, so a script
// cannot widen its own reach. A path is judged by its canonical form (".." resolved, symbolic
// links of its existing part followed), so "root/../x" and a link out of a root are outside.

#include <optional>
#include <string>
#include <vector>

class XPathGuard {
 public:
  // Fixes the allowed roots; only the first call takes effect (false for any later one). Roots
  // that do not exist yet are judged by their lexical form as well.
  static bool SetAllowedRoots(const std::vector<std::string>& roots);
  static std::vector<std::string> GetAllowedRoots();

  // The canonical absolute form of a path (it need not exist); null for an empty path or one
  // that cannot be resolved.
  static std::optional<std::string> Canonicalize(const std::string& path);
  // Whether the canonical path equals one of the roots or lies below one. False for every path
  // while no roots are set.
  static bool IsAllowed(const std::string& path);
};
