#pragma once
// XResourceInterface: the single static entry through which the scripts and the other subsystems
// ask for assets. Each member fixes the asset type and forwards to the resource manager; without
// a manager it answers its neutral value.

#include <memory>
#include <optional>
#include <string>

#include "engine/TextAsset.h"

class XResourceInterface {
 public:
  // The text asset, loaded synchronously with its bundle and the bundle's dependencies; null
  // without a manager or when the bundle or the asset is missing. The script host reads every
  // Lua chunk through it under the tag "lua".
  static std::shared_ptr<engine::TextAsset> FindTextAsset(
      const std::string& bundleName, const std::string& bundlePath, const std::string& assetPath,
      const std::optional<std::string>& resourceTag = std::nullopt);
  // The hashed name of a bundle (the name itself without a hashed-name table); null without a
  // manager.
  static std::optional<std::string> FindBundleWithHashName(const std::string& name);
};
