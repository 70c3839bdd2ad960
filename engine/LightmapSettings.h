#pragma once
// Baked lighting as the scene holds it: the lightmap list (a colour map per entry, with an
// optional direction map and shadow mask), the lightmap mode, and the scene's light probes with
// their baked spherical-harmonics values. State only: nothing lights anything here; the tests
// read it. A World starts it empty (no probes, mode combined directional). Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Texture2D.h"
#include "engine/Vector.h"

namespace engine {

enum class LightmapsMode { NonDirectional = 0, CombinedDirectional = 1 };

struct LightmapData {
  std::shared_ptr<Texture2D> lightmapColor;
  std::shared_ptr<Texture2D> lightmapDir;  // may be null
  std::shared_ptr<Texture2D> shadowMask;   // may be null
};

// Second-order spherical harmonics for three colour channels: nine coefficients each.
struct SphericalHarmonicsL2 {
  static constexpr int kCoefficients = 9;
  std::array<float, 27> values{};

  // Channel 0..2 (red, green, blue), coefficient 0..8.
  float& operator()(int rgb, int coefficient) { return values[static_cast<std::size_t>(rgb * 9 + coefficient)]; }
  float operator()(int rgb, int coefficient) const {
    return values[static_cast<std::size_t>(rgb * 9 + coefficient)];
  }
  friend bool operator==(const SphericalHarmonicsL2&, const SphericalHarmonicsL2&) = default;
};

// The scene's light probes: their positions and one baked value per probe.
class LightProbes : public Object {
 public:
  explicit LightProbes(std::vector<Vector3> positions) : mPositions(std::move(positions)) {}

  int count() const { return static_cast<int>(mPositions.size()); }
  const std::vector<Vector3>& positions() const { return mPositions; }
  const std::vector<SphericalHarmonicsL2>& bakedProbes() const { return mBaked; }
  // One value per probe, or none at all (the probes then carry no baked light). Any other length
  // is refused with an error and the old values stay: a value must never land on another
  // probe's position.
  void set_bakedProbes(std::vector<SphericalHarmonicsL2> baked);

 private:
  std::vector<Vector3> mPositions;
  std::vector<SphericalHarmonicsL2> mBaked;
};

class LightmapSettings {
 public:
  static const std::vector<LightmapData>& lightmaps() { return S().lightmaps; }
  static void set_lightmaps(std::vector<LightmapData> lightmaps) { S().lightmaps = std::move(lightmaps); }
  static LightmapsMode lightmapsMode() { return S().mode; }
  static void set_lightmapsMode(LightmapsMode mode) { S().mode = mode; }
  // Null while the scene has none.
  static LightProbes* lightProbes() { return S().probes.get(); }
  static void set_lightProbes(std::shared_ptr<LightProbes> probes) { S().probes = std::move(probes); }

 private:
  friend class World;
  struct State {
    std::vector<LightmapData> lightmaps;
    LightmapsMode mode = LightmapsMode::CombinedDirectional;
    std::shared_ptr<LightProbes> probes;
  };
  static State& S() {
    static State s;
    return s;
  }
  static void Reset() { S() = State{}; }
};

}  // namespace engine
