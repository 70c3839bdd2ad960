#pragma once
// The dependency manifest of a set of bundles: their names, each one's direct dependencies, all
// its dependencies (direct and indirect, as one flat list), its hash and its CRC. A crafted
// manifest may hold a cycle: the flat list visits each bundle once and never lists the bundle
// itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace engine {

class BundleManifest : public Object {
 public:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::array<std::uint8_t, 16> hash{};
    std::vector<std::uint32_t> dependencies;  // positions in the list
  };

  BundleManifest(std::string name, std::vector<Entry> entries);

  // Every bundle, in the manifest's order.
  std::vector<std::string> GetAllAssetBundles() const;
  // Names match with ASCII case folded; an unknown name has no dependencies.
  std::vector<std::string> GetDirectDependencies(std::string_view bundleName) const;
  // Depth first: each direct dependency's own dependencies before it, each bundle once.
  std::vector<std::string> GetAllDependencies(std::string_view bundleName) const;
  // 32 lower-case hex digits; all zeros for an unknown name.
  std::string GetAssetBundleHash(std::string_view bundleName) const;
  std::uint32_t GetAssetBundleCrc(std::string_view bundleName) const;
  bool Contains(std::string_view bundleName) const { return Find(bundleName) >= 0; }

 private:
  int Find(std::string_view bundleName) const;

  std::vector<Entry> mEntries;
  std::unordered_map<std::string, int> mIndex;  // folded name -> first position
};

}  // namespace engine
