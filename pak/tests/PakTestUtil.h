/*
 * Gives each test a folder of its own on disk and moves whole byte vectors between memory and
 * files. The Put functions append to a growing vector and Get32 reads back at an offset, so a test
 * can lay out a file by hand and inspect the result.
 */
#pragma once
// Shared helpers of the pak tests: a temporary folder and little-endian byte builders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace paktest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    mPath = fs::temp_directory_path() /
            ("zpak_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
    // Process ids are reused, so an earlier run that was killed may have left a folder of the same
    // name.
    fs::remove_all(mPath);
    fs::create_directories(mPath);
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(mPath, ec);
  }
  std::string operator/(const std::string& name) const { return (mPath / name).string(); }
  const fs::path& Path() const { return mPath; }

 private:
  fs::path mPath;
};

inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put64(Bytes& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// No bounds check: at + 3 must lie inside b.
inline uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A missing file gives an empty vector, just like an empty file.
inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteFile(const std::string& path, const Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Bundle-like bytes: compressible, different per seed.
inline Bytes BundleBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  // For i = 97 the step is 97 / 97 % 5 * 16 = 16, so that byte is 16 to 23.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((rng() % 8) + (i / 97) % 5 * 16);
  return b;
}

}  // namespace paktest
