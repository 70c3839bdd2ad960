#pragma once
// Texture metadata: per-texture scale values kept in small data assets of the texture-metadata
// bundle, loaded on demand under the "game" tag and cached by the texture's name (every
// "(Clone)" removed, lower case). The launcher's final shutdown step drops the cache. Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/DataAsset.h"

class XTexxMetaAsset : public engine::DataAsset {
 public:
  float texxScaleX = 1, texxScaleY = 1;
  float texxScaleX_ori = 1, texxScaleY_ori = 1;

  // New base sizes; a scale that still equals the old base (or 1) follows the new one. True
  // when either base changed.
  bool SetOriSize(float x, float y);
};

class XTexxMetaUtility {
 public:
  using Cache = std::unordered_map<std::string, std::shared_ptr<XTexxMetaAsset>>;

  // The metadata of a texture, loaded on first use; null for an empty name or a missing asset.
  static std::shared_ptr<XTexxMetaAsset> FindTexxMeta(const std::optional<std::string>& texxName);
  // Empties and drops the cache; the next lookup starts a new one.
  static void DestroyTexxMeta();
  // The cache, or null when there is none.
  static const Cache* texxMetaDict() { return gTexxMetaDict.get(); }

 private:
  static std::shared_ptr<XTexxMetaAsset> LoadTexxMeta(const std::string& key);
  static inline std::unique_ptr<Cache> gTexxMetaDict;
};
