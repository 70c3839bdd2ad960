/*
 * Answers capability questions from one process-wide profile, which starts with the struct's
 * defaults and is replaced whole by SetDeviceProfile. Parse only builds a profile from a switch
 * list; it has no effect on the answers until it is passed to SetDeviceProfile.
 */
#include "engine/SystemInfo.h"

#include "engine/RenderTexture.h"

namespace engine {
namespace {

DeviceProfile& Profile() {
  static DeviceProfile profile;
  return profile;
}

}  // namespace

std::optional<DeviceProfile> DeviceProfile::Parse(std::string_view spec, std::string& error) {
  DeviceProfile p;
  while (!spec.empty()) {
    const std::size_t comma = spec.find(',');
    std::string_view item = spec.substr(0, comma);
    // The last item has no comma, so spec is emptied explicitly: npos + 1 would wrap to 0 and the
    // same item would be parsed forever. From "no-half,no-copy" the item is "no-half" and
    // "no-copy" remains.
    spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
    constexpr std::string_view kShader = "no-shader=";
    if (item == "no-depth") {
      p.depthTextures = false;
    } else if (item == "no-half") {
      p.halfFloatTextures = false;
    } else if (item == "no-instancing") {
      p.instancing = false;
    } else if (item == "blank-instancing") {
      p.instancedDrawsDraw = false;
    } else if (item == "no-copy") {
      p.copyTextures = false;
    } else if (item.starts_with(kShader) && item.size() > kShader.size()) {
      p.unsupportedShaders.emplace(item.substr(kShader.size()));
    } else {
      // A bare "no-shader=" and an empty item between two commas end up here too, and the switches
      // already parsed are dropped with p.
      error = "unknown device switch '" + std::string(item) + "'";
      return std::nullopt;
    }
  }
  return p;
}

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format) {
  switch (format) {
    case RenderTextureFormat::Depth:
      return Profile().depthTextures;
    case RenderTextureFormat::ARGBHalf:
    case RenderTextureFormat::RHalf:
    case RenderTextureFormat::RGB111110Float:
      return Profile().halfFloatTextures;
    default:
      return true;
  }
}

CopyTextureSupport SystemInfo::copyTextureSupport() {
  if (!Profile().copyTextures) return CopyTextureSupport::None;
  // The flags add up to 1 + 4 + 8 + 16 = 29; Copy3D (2) is left out.
  return static_cast<CopyTextureSupport>(static_cast<int>(CopyTextureSupport::Basic) |
                                         static_cast<int>(CopyTextureSupport::DifferentTypes) |
                                         static_cast<int>(CopyTextureSupport::TextureToRT) |
                                         static_cast<int>(CopyTextureSupport::RTToTexture));
}

bool SystemInfo::supportsInstancing() { return Profile().instancing; }

bool SystemInfo::IsShaderSupported(std::string_view shaderName) {
  return !Profile().unsupportedShaders.contains(shaderName);
}

const DeviceProfile& SystemInfo::deviceProfile() { return Profile(); }

void SystemInfo::SetDeviceProfile(DeviceProfile profile) { Profile() = std::move(profile); }

}  // namespace engine
