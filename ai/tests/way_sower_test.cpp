// Seeds along ways: copies of a template at a spacing (the way's end included), turned to the way
// and moved sideways by the point's width, seeded randomness that repeats exactly, and rebuilds
// that never reuse a seed being removed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/XWayCurveMeta.h"
#include "ai/XWayMeshSower.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

std::shared_ptr<XWayCurveMetaPath> StraightWay(std::vector<float> xs, float width = 1) {
  auto p = std::make_shared<XWayCurveMetaPath>();
  p->wayTag = "trees";
  for (float x : xs) {
    auto n = std::make_shared<XWayCurveMetaNode>();
    n->nodePosition = {x, 0, 0};
    n->nodeDirection = {x + 1, 0, 0};
    n->nodeScale = {width, 1};
    p->wayNodes.push_back(n);
    p->wayCurves.push_back(std::make_shared<XWayCurveMetaBezier>());
  }
  return p;
}

struct Placed {
  Vector3 position, scale;
  Quaternion rotation;
};

struct WaySower : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  int32_t savedCap = XWayMeshSower::gMaxSowerSeeds;
  XWayCurveMeta* ways = engine::GameObject::Create("ways")->AddComponent<XWayCurveMeta>();
  engine::GameObject* tree = engine::GameObject::Create("tree");
  XWayMeshSower* sower = engine::GameObject::Create("sower")->AddComponent<XWayMeshSower>();

  WaySower() {
    tree->transform()->set_localRotation(Quaternion::Euler(0, 30, 0));
    sower->wayMeta = engine::Ref<XWayCurveMeta>(ways);
    sower->wayTag = "trees";
    sower->sowerSeed = engine::Ref<engine::GameObject>(tree);
  }
  ~WaySower() override { XWayMeshSower::gMaxSowerSeeds = savedCap; }

  std::vector<Placed> Sow(std::shared_ptr<XWayCurveMetaPath> way) {
    ways->wayPaths = {std::move(way)};
    ways->InitWayCurveStart();
    sower->RebuildSowerSeeds();
    return Seeds();
  }
  std::vector<Placed> Seeds() const {
    std::vector<Placed> out;
    for (const auto& ref : sower->sowerSeeds) {
      const engine::Transform* t = ref->transform();
      out.push_back({t->position(), t->localScale(), t->rotation()});
    }
    return out;
  }
};

TEST_F(WaySower, DefaultsSowEveryThreeUnitsTurnedToTheWayAndMovedLeft) {
  const auto seeds = Sow(StraightWay({0, 10}, 2));
  ASSERT_EQ(seeds.size(), 4u);
  const Quaternion along = Quaternion::LookRotation({1, 0, 0}, {0, 1, 0});
  for (size_t i = 0; i < 4; ++i) {
    // The left of travel along +x is +z; one unit times the width 2.
    EXPECT_LT(Vector3::Distance(seeds[i].position, {3.0f * i, 0, 2}), 1e-5f) << i;
    EXPECT_EQ(seeds[i].scale, Vector3(1, 1, 1));
    EXPECT_GT(std::abs(Quaternion::Dot(seeds[i].rotation, along)), 0.99999f);
    EXPECT_EQ(sower->sowerSeeds[i]->gameObject()->name(), "SowerSeed-" + std::to_string(i + 1));
    EXPECT_EQ(sower->sowerSeeds[i]->sower.Get(), sower);
  }
  EXPECT_EQ(sower->sowerSeeds[0]->transform()->parent()->gameObject()->name(), "SowerRoot");
}

TEST_F(WaySower, TheWaysEndIsIncludedAndAnEmptyWaySowsNothing) {
  struct Case {
    std::vector<float> nodes;
    size_t seeds;
  };
  for (const Case& c : {Case{{0, 9}, 4}, Case{{0, 0}, 1}, Case{{0}, 0}}) {
    EXPECT_EQ(Sow(StraightWay(c.nodes)).size(), c.seeds) << c.nodes.size();
  }
}

TEST_F(WaySower, ASeededRebuildRepeatsExactly) {
  sower->sowerRandSeed = 7;
  sower->sowerRandAngleYaw = true;
  sower->sowerRandOffset = 1;
  const auto first = Sow(StraightWay({0, 30}));
  const auto second = Sow(StraightWay({0, 30}));
  ASSERT_EQ(first.size(), second.size());
  ASSERT_GT(first.size(), 3u);
  bool varied = false;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].position, second[i].position);
    EXPECT_EQ(first[i].scale, second[i].scale);
    EXPECT_EQ(first[i].rotation, second[i].rotation);
    EXPECT_GE(first[i].scale.x, 1.0f);
    EXPECT_LE(first[i].scale.x, 1.5f);
    varied |= first[i].scale != first[0].scale;
  }
  EXPECT_TRUE(varied);
}

TEST_F(WaySower, OffsetsSpinsAndSpacingsWithoutRandomness) {
  // No side offset at all when the offset is 0, whatever the random bound.
  sower->sowerOffset = 0;
  sower->sowerRandOffset = 2;
  sower->sowerRandSeed = 5;
  for (const Placed& p : Sow(StraightWay({0, 10}))) EXPECT_EQ(p.position.z, 0.0f);

  // A spin without randomness keeps the template's own rotation.
  sower->sowerRandSeed = 0;
  sower->sowerRandAngleYaw = true;
  for (const Placed& p : Sow(StraightWay({0, 10})))
    EXPECT_GT(std::abs(Quaternion::Dot(p.rotation, Quaternion::Euler(0, 30, 0))), 0.99999f);

  // Spacing 0 with a random extra that is off: valid, one seed, then the pass ends.
  sower->sowerSpacing = 0;
  EXPECT_TRUE(sower->IsValidSower());
  EXPECT_EQ(Sow(StraightWay({0, 10})).size(), 1u);
  sower->sowerRandSpacing = 0;
  EXPECT_FALSE(sower->IsValidSower());
}

TEST_F(WaySower, RebuildsNeverReuseASeedBeingRemovedAndStopAtTheSeedCap) {
  Sow(StraightWay({0, 10}));
  const XWayMeshSowerSeed* old = sower->sowerSeeds[0].Get();
  sower->sowerRebuildSeeds = true;
  world.Step(1.0 / 60);  // the rebuild runs in the update; the old seeds go at the frame's end
  ASSERT_EQ(sower->sowerSeeds.size(), 4u);
  EXPECT_NE(sower->sowerSeeds[0].Get(), old);
  EXPECT_EQ(sower->_sowerRoot->transform()->childCount(), 4);
  EXPECT_EQ(tree->transform()->childCount(), 0);  // the template is untouched
  EXPECT_EQ(tree->GetComponent<XWayMeshSowerSeed>(), nullptr);

  XWayMeshSower::gMaxSowerSeeds = 10;
  sower->sowerSpacing = 0.01f;
  EXPECT_EQ(Sow(StraightWay({0, 10})).size(), 10u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "sower is past the seed cap | sower"));
}

}  // namespace
