#pragma once
// XResourceInterface (shell): the one asset request the script host needs before the asset
// subsystem exists. Text assets are served from plain files below a folder fixed at start-up
// (the asset path names the file there), so the script host can read its chunks.

#include <memory>
#include <string>

#include "engine/TextAsset.h"

class XResourceInterface {
 public:
  // The folder the text assets are read from; empty: none are served.
  static void SetTextAssetRoot(std::string folder);
  static const std::string& GetTextAssetRoot();

  // The asset named by assetPath below the folder, or null (no folder, a path that leaves it,
  // a missing or unreadable file). The bundle name, bundle path and tag select nothing yet.
  static std::shared_ptr<engine::TextAsset> FindTextAsset(const std::string& bundleName, const std::string& bundlePath,
                                                          const std::string& assetPath,
                                                          const std::string& resourceTag);
};
