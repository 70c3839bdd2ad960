// Build and source folders for the test executables, found at run time so that the compiled
// tests are the same in every checkout (the compiler cache then serves a fresh clone). A test
// executable lives below <build> (<build>/<folder>/<name>, or deeper for nested folders);
// configure writes the source folder's path into <build>/zelmora-source-dir, which marks it.
#pragma once
#include <fstream>
#include <string>
#include <unistd.h>

inline std::string ZelmoraTestBinaryDir() {
  static const std::string dir = [] {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    std::string dir = exe.substr(0, exe.find_last_of('/'));
    for (std::string up = dir; up.find('/') != std::string::npos; up = up.substr(0, up.find_last_of('/'))) {
      if (std::ifstream(up + "/zelmora-source-dir")) return up;
    }
    return dir.substr(0, dir.find_last_of('/'));
  }();
  return dir;
}

inline std::string ZelmoraTestSourceDir() {
  static const std::string dir = [] {
    std::ifstream in(ZelmoraTestBinaryDir() + "/zelmora-source-dir");
    std::string line;
    std::getline(in, line);
    return line;
  }();
  return dir;
}
