// Colour gradients and the baked light-probe values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Gradient.h"
#include "engine/LightmapSettings.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {

using namespace engine;

TEST(Gradient, BlendsBetweenKeysAndClampsOutsideZeroToOne) {
  EXPECT_EQ(Gradient().Evaluate(0.3f), Color(1, 1, 1, 1));  // a new gradient: white, opaque

  Gradient g;
  // Colour keys are given out of time order: blue at 0.25, red at 0.75. Alpha goes from 0 at time
  // 0 to 1 at time 0.5 and stays there.
  g.SetKeys({{Color(1, 0, 0, 1), 0.75f}, {Color(0, 0, 1, 1), 0.25f}}, {{0.0f, 0.0f}, {1.0f, 0.5f}});
  struct Case {
    float at;
    Color expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // At 0.625 the blend is (0.625 - 0.25) / 0.5 = 0.75 of the way to red. A NaN time reads like
  // time 0.
  for (Case c : {Case{-1, Color(0, 0, 1, 0)}, Case{0, Color(0, 0, 1, 0)}, Case{0.5f, Color(0.5f, 0, 0.5f, 1)},
                 Case{0.625f, Color(0.75f, 0, 0.25f, 1)}, Case{1, Color(1, 0, 0, 1)}, Case{2, Color(1, 0, 0, 1)},
                 Case{nan, Color(0, 0, 1, 0)}}) {
    EXPECT_EQ(g.Evaluate(c.at), c.expected) << c.at;
  }
  g.set_mode(GradientMode::Fixed);
  // Without blending, 0.3 takes the next key's value: red from 0.75 and alpha 1 from 0.5.
  EXPECT_EQ(g.Evaluate(0.3f), Color(1, 0, 0, 1));
}

TEST(LightProbes, TakeOneValuePerProbeOrNoneAndRefuseAnyOtherLength) {
  World world;
  LogCapture log;
  EXPECT_EQ(LightmapSettings::lightProbes(), nullptr);
  LightmapSettings::set_lightProbes(std::make_shared<LightProbes>(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}));
  LightProbes* probes = LightmapSettings::lightProbes();
  SphericalHarmonicsL2 lit;
  lit(2, 8) = 0.5f;  // blue, last coefficient
  // Nine coefficients per channel, so blue's last one is at 2 x 9 + 8 = 26.
  EXPECT_EQ(lit.values[26], 0.5f);

  probes->set_bakedProbes({lit, lit});
  ASSERT_EQ(probes->bakedProbes().size(), 2u);
  probes->set_bakedProbes({lit, lit, lit});
  EXPECT_EQ(probes->bakedProbes().size(), 2u);
  ASSERT_EQ(log.Texts().size(), 1u);
  EXPECT_EQ(log.Texts()[0], "LightProbes.bakedProbes: 3 values for 2 probes; the baked values stay as they were");
  // An empty list is accepted and clears the values.
  probes->set_bakedProbes({});
  EXPECT_TRUE(probes->bakedProbes().empty());
}

}  // namespace
