// The bundle container: any bytes are refused or parse, and what parses makes its assets of
// every kind (texture and atlas images decoded, templates built) without fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/bundle/JetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::World* world = new engine::World();  // lives for the whole run
  (void)world;
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  engine::jet::ReadResult r = engine::jet::ReadBundle(bytes, 0);
  if (!r.bundle) return r.error.empty() ? 1 : 0;
  auto bundle = engine::AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(data, data + size));
  if (!bundle) std::abort();  // the same checks passed above
  std::size_t made = 0;
  for (const auto& asset : bundle->LoadAllAssets()) made += asset ? 1 : 0;
  bundle->Unload(true);
  return made > r.bundle->assets.size() ? 1 : 0;
}
