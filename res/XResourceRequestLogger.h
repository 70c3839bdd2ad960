#pragma once
// XResourceRequestLogger: the hooks through which the editor records which bundles a session
// asks for. The player records nothing: both operations do nothing. XResNotDestroy marks an
// object in the editor's tools; nothing in the player makes or looks for it.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/MonoBehaviour.h"

enum class XBundleRequestLogFormat : int32_t { Default = 0, LGameSettings_PreDown_Auto = 1 };
enum class XBundleRequestLogOp : int32_t { Create = 0, Update = 1, Save = 2 };

class XResourceRequestLogger {
 public:
  static void OnEditorBundleRequest(const std::string& bundleName, const std::string& bundlePath) {
    (void)bundleName, (void)bundlePath;
  }
  static void SetEditorBundleLogger(const std::string& tag, XBundleRequestLogFormat logFormat,
                                    XBundleRequestLogOp op,
                                    const std::optional<std::string>& filePath = std::nullopt) {
    (void)tag, (void)logFormat, (void)op, (void)filePath;
  }
};

class XResNotDestroy : public engine::MonoBehaviour {};
