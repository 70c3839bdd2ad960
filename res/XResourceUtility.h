#pragma once
// XResourceUtility: the resource subsystem's static helpers. So far the two atlas name rules that
// the bundle packer and the loaders share.

#include <string>

class XResourceUtility {
 public:
  // The bundle name with every ".jet" and every ".spriteatlas" removed: the atlas's asset path
  // inside its bundle.
  static std::string FormatAtlasAssetPath(const std::string& bundleName);
  // The asset path with every ".png" removed: a sprite's name inside its atlas.
  static std::string FormatAtlasSpritePath(const std::string& assetPath);
};
