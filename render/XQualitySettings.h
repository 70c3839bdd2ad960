#pragma once
// XQualitySettings: a data asset of shader levels per quality tier. The authoring tools make it;
// the player reads none (its getter gives nothing).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/DataAsset.h"

struct XQualityInfo {
  int32_t shaderMaximumLOD = 300;
};

class XQualitySettings : public engine::DataAsset {
 public:
  // Where the editor keeps it, under its resource folder.
  static inline const std::string settingsPath = "Settings/XQualitySettings.asset";
  XQualityInfo highSetting, mediumSetting, lowSetting;

  static std::shared_ptr<XQualitySettings> GetXQualitySettings() { return nullptr; }
};
