#pragma once
// XPathGuard: tells whether a path lies inside one of the folders that file access from scripts
// may touch. The roots are fixed once at start-up; afterwards they cannot be changed, so a script
// cannot widen its own reach. A path is judged by its canonical form (".." resolved, symbolic
// links of its existing part followed), so "root/../x" and a link out of a root are outside.
//
// Every operation that writes or deletes a path a script named (or a folder held in a field that
// scripts can set) asks the guard at the moment it acts and acts on the canonical path it got.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XPathGuard {
 public:
  // Fixes the allowed roots; only the first call takes effect (false for any later one). Roots
  // that do not exist yet are judged by their lexical form as well. "/", the home folder and any
  // folder above it are never taken as roots: each is left out with an error line.
  static bool SetAllowedRoots(const std::vector<std::string>& roots);
  static std::vector<std::string> GetAllowedRoots();
  // Test fixtures only: forgets the roots, so that the next SetAllowedRoots takes effect. The
  // client never calls it, and no script can.
  static void ResetRoots();

  // The canonical absolute form of a path (it need not exist); null for an empty path or one
  // that cannot be resolved.
  static std::optional<std::string> Canonicalize(const std::string& path);
  // Whether the canonical path equals one of the roots or lies below one. False for every path
  // while no roots are set.
  static bool IsAllowed(const std::string& path);

  // The canonical path when IsAllowed, else null.
  static std::optional<std::string> CheckedPath(const std::string& path);
  // CheckedPath for a native operation acting for `who`: a refusal logs the error
  // "<who> | path outside the writable folders | <path>".
  static std::optional<std::string> Check(std::string_view who, const std::string& path);
  // Check for a folder to be deleted or emptied as a whole: it must lie strictly below a root
  // (a root itself holds more than the one folder the operation means).
  static std::optional<std::string> CheckFolderBelow(std::string_view who, const std::string& path);
};
