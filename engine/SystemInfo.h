#pragma once
// What the device can render, as the device profile says: depth render textures, half-float
// render textures, instanced drawing, texture copies, and the shaders it cannot run (by name). A World starts
// from the profile of its options (the player's --device option); tests set one directly.

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

enum class RenderTextureFormat;

struct DeviceProfile {
  bool depthTextures = true;      // Depth render textures
  bool halfFloatTextures = true;  // ARGBHalf, RHalf and 11-11-10 float render textures
  bool instancing = true;
  // A device that claims instanced drawing but whose instanced draws leave no pixels (a driver
  // fault the instancing probe exists to catch); records are still kept.
  bool instancedDrawsDraw = true;
  bool copyTextures = true;  // texture copies between textures and render targets
  std::set<std::string, std::less<>> unsupportedShaders;

  // A comma-separated list of switches: "no-depth", "no-half", "no-instancing", "no-copy",
  // "blank-instancing" (instanced draws draw nothing) and "no-shader=<name>" (repeatable). None (with the error) for anything else.
  static std::optional<DeviceProfile> Parse(std::string_view spec, std::string& error);
};

// Texture-copy support, as flags (None: no copies at all).
enum class CopyTextureSupport {
  None = 0,
  Basic = 1,
  Copy3D = 2,
  DifferentTypes = 4,
  TextureToRT = 8,
  RTToTexture = 16,
};

class SystemInfo {
 public:
  static CopyTextureSupport copyTextureSupport();
  static bool SupportsRenderTextureFormat(RenderTextureFormat format);
  static bool supportsInstancing();
  static bool IsShaderSupported(std::string_view shaderName);

  static const DeviceProfile& deviceProfile();
  static void SetDeviceProfile(DeviceProfile profile);
};

}  // namespace engine
