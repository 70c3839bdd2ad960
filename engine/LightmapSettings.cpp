/*
 * Checks the length of a new baked list before moving it in: with four probes, four values or none
 * are stored, while three are logged and dropped.
 */
#include "engine/LightmapSettings.h"

#include <string>

#include "engine/Log.h"

namespace engine {

void LightProbes::set_bakedProbes(std::vector<SphericalHarmonicsL2> baked) {
  if (!baked.empty() && baked.size() != mPositions.size()) {
    Debug::LogError("LightProbes.bakedProbes: " + std::to_string(baked.size()) + " values for " +
                    std::to_string(mPositions.size()) + " probes; the baked values stay as they were");
    return;
  }
  mBaked = std::move(baked);
}

}  // namespace engine
