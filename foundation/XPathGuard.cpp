#include "foundation/XPathGuard.h"

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
bool gRootsFixed = false;
std::vector<fs::path> gRoots;

bool IsInside(const fs::path& path, const fs::path& root) {
  // Component by component, so "/data/app2" is not inside "/data/app".
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty element after a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> XPathGuard::Canonicalize(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) return std::nullopt;
  fs::path canon = fs::weakly_canonical(abs, ec);
  if (ec) return std::nullopt;
  std::string text = canon.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool XPathGuard::SetAllowedRoots(const std::vector<std::string>& roots) {
  std::vector<fs::path> canon;
  for (const auto& r : roots) {
    if (auto c = Canonicalize(r)) canon.emplace_back(*c);
  }
  std::lock_guard lock(gMutex);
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

bool XPathGuard::IsAllowed(const std::string& path) {
  const auto canon = Canonicalize(path);
  if (!canon) return false;
  const fs::path p(*canon);
  std::lock_guard lock(gMutex);
  for (const auto& root : gRoots) {
    if (IsInside(p, root)) return true;
  }
  return false;
}
