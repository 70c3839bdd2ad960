#pragma once
// The few configuration values the pak code reads, in one place.

#include <string_view>

struct XPakConst {
  // Head of a path that lies inside the application package.
  static constexpr std::string_view AndroidApkKeyHead() { return "jar"; }
  // Folder name that marks a branch checkout (raises revision instead of build).
  static constexpr std::string_view SvnBranch() { return "branch"; }
};
