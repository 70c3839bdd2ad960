// Arbitrary bytes as a bundle of the map's data assets: the container is checked, then every
// bake asset is turned into records or refused, and every body-morph factor set builds its map
// from its stored lists, never over-read or over-allocated.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/World.h"
#include "map/XModelBakeStore.h"
#include "map/XModelMorphAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::World* world = [] {
    XModelBakeStore::Register();
    XModelMorphAsset::Register();
    return new engine::World();  // lives for the whole run
  }();
  (void)world;
  auto bundle = engine::AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(data, data + size));
  if (!bundle) return 0;
  std::size_t matrices = 0;
  for (const auto& asset : bundle->LoadAllAssets<XModelBakeAsset>())
    for (const XSkinData& skin : asset->modelSkins)
      for (const XSkinClipData& clip : skin.skinClips)
        for (const XSkinFrameData& frame : clip.clipFrames) matrices += frame.frameBoneMatrixes.size();
  std::size_t factors = 0;
  for (const auto& asset : bundle->LoadAllAssets<XModelMorphAsset>()) {
    factors += asset->Target()->size();
    if (asset->Target()->size() > asset->keys.size()) __builtin_trap();
  }
  volatile std::size_t observed = matrices + factors;
  (void)observed;
  bundle->Unload(true);
  return 0;
}
