/*
 * Answers questions about bundles by name. The constructor indexes the entries by folded name,
 * Find turns a name into a position or -1, and the queries that take a name start from that
 * position. Dependencies are stored as positions and given back as names in their original
 * spelling.
 */
#include "engine/BundleManifest.h"

#include <cstdio>

namespace engine {
namespace {

// Folds A to Z only, whatever the locale: "UI_Main" becomes "ui_main", and other bytes stay as
// they are.
std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

BundleManifest::BundleManifest(std::string name, std::vector<Entry> entries)
    : Object(std::move(name)), mEntries(std::move(entries)) {
  // emplace keeps an existing key, so of two names that fold alike the first entry is the one
  // found.
  for (std::size_t i = 0; i < mEntries.size(); ++i)
    mIndex.emplace(Folded(mEntries[i].name), static_cast<int>(i));
}

int BundleManifest::Find(std::string_view bundleName) const {
  auto it = mIndex.find(Folded(bundleName));
  return it == mIndex.end() ? -1 : it->second;
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  out.reserve(mEntries.size());
  for (const auto& e : mEntries) out.push_back(e.name);
  return out;
}

std::vector<std::string> BundleManifest::GetDirectDependencies(std::string_view bundleName) const {
  std::vector<std::string> out;
  const int at = Find(bundleName);
  if (at < 0) return out;
  for (std::uint32_t d : mEntries[static_cast<std::size_t>(at)].dependencies) out.push_back(mEntries[d].name);
  return out;
}

std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view bundleName) const {
  std::vector<std::string> out;
  const int start = Find(bundleName);
  if (start < 0) return out;
  // Iterative depth-first walk (no recursion on crafted depths): a bundle is listed after its
  // own dependencies; visited bundles, the start included, are never listed again.
  std::vector<char> seen(mEntries.size(), 0);
  seen[static_cast<std::size_t>(start)] = 1;
  struct Frame {
    std::uint32_t bundle;
    std::size_t next;
  };
  // Each frame remembers which dependency comes next. If A needs B and C, and B needs C, then C is
  // finished first, B next, and A finds C already seen: the result is C, B.
  std::vector<Frame> stack{{static_cast<std::uint32_t>(start), 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& deps = mEntries[top.bundle].dependencies;
    if (top.next < deps.size()) {
      // Advances the frame before the push below, which may move the stack's storage and leave top
      // dangling.
      const std::uint32_t d = deps[top.next++];
      if (!seen[d]) {
        seen[d] = 1;
        stack.push_back({d, 0});
      }
      continue;
    }
    // Only the start bundle sits alone on the stack, so this leaves it out.
    if (stack.size() > 1) out.push_back(mEntries[top.bundle].name);
    stack.pop_back();
  }
  return out;
}

std::string BundleManifest::GetAssetBundleHash(std::string_view bundleName) const {
  const int at = Find(bundleName);
  std::array<std::uint8_t, 16> hash{};
  if (at >= 0) hash = mEntries[static_cast<std::size_t>(at)].hash;
  std::string out;
  out.reserve(32);
  char buf[3];
  for (std::uint8_t b : hash) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

std::uint32_t BundleManifest::GetAssetBundleCrc(std::string_view bundleName) const {
  const int at = Find(bundleName);
  // An unknown name gives 0, which a stored CRC may also be; Contains tells the two apart.
  return at < 0 ? 0 : mEntries[static_cast<std::size_t>(at)].crc;
}

}  // namespace engine
