// The avoidance simulator: its answers checked against the reciprocal-avoidance formulas worked
// out here independently (in double precision), its agent bookkeeping, obstacles and the
// neighbour filter, mass and traffic rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ai/RVOSimulator.h"
#include "engine/Log.h"

namespace {

using RVO::Simulator;
using RVO::Vector2;

struct P {
  double x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(double s, P a) { return {s * a.x, s * a.y}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double Det(P a, P b) { return a.x * b.y - a.y * b.x; }
double Len(P a) { return std::sqrt(Dot(a, a)); }

struct HalfPlane {
  P point, direction;  // allowed: the left side
};

// The half-plane of velocities for `self` against `other` when each takes half the avoidance.
HalfPlane PairPlane(P pos, P vel, P otherPos, P otherVel, double combinedRadius, double timeHorizon,
                    double moveTime) {
  const P relPos = otherPos - pos;
  const P relVel = vel - otherVel;
  const double distSq = Dot(relPos, relPos);
  const double r = combinedRadius;
  P direction, u;
  if (distSq > r * r) {
    const P w = relVel - (1.0 / timeHorizon) * relPos;
    const double dot = Dot(w, relPos);
    if (dot < 0 && dot * dot > r * r * Dot(w, w)) {
      const P unitW = (1.0 / Len(w)) * w;
      direction = {unitW.y, -unitW.x};
      u = (r / timeHorizon - Len(w)) * unitW;
    } else {
      const double leg = std::sqrt(distSq - r * r);
      if (Det(relPos, w) > 0) {
        direction = (1.0 / distSq) * P{relPos.x * leg - relPos.y * r, relPos.x * r + relPos.y * leg};
      } else {
        direction = (-1.0 / distSq) * P{relPos.x * leg + relPos.y * r, -relPos.x * r + relPos.y * leg};
      }
      u = Dot(relVel, direction) * direction - relVel;
    }
  } else {
    const P w = relVel - (1.0 / moveTime) * relPos;
    const P unitW = (1.0 / Len(w)) * w;
    direction = {unitW.y, -unitW.x};
    u = (r / moveTime - Len(w)) * unitW;
  }
  return {vel + 0.5 * u, direction};
}

// The allowed velocity nearest `pref` for one half-plane (the speed limit must not bind).
P Nearest(const HalfPlane& plane, P pref, double maxSpeed) {
  P result = pref;
  if (Det(plane.direction, plane.point - pref) > 0)
    result = plane.point + Dot(plane.direction, pref - plane.point) * plane.direction;
  EXPECT_LE(Len(result), maxSpeed) << "the reference needs the speed limit to stay slack";
  return result;
}

std::shared_ptr<Simulator> MakeSimulator(float timeStep = 0.25f, float radius = 1.0f, float maxSpeed = 2.0f,
                                         int32_t maxNeighbors = 10) {
  auto sim = std::make_shared<Simulator>();
  sim->setTimeStep(timeStep);
  sim->setAgentDefaults(15.0f, maxNeighbors, 5.0f, 2.0f, radius, maxSpeed, Vector2());
  return sim;
}

P Pos(Simulator& sim, int32_t id) {
  Vector2 position, pref;
  EXPECT_TRUE(sim.safeGetAgentPosAndPrefVelocity(id, position, pref));
  return {position.x(), position.y()};
}
P Vel(Simulator& sim, int32_t id) {
  const Vector2 v = sim.FindAgent(id)->velocity_;
  return {v.x(), v.y()};
}
void ExpectNear(P got, P want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

TEST(RvoSimulator, AnOffsetHeadOnPairTakesThePublishedVelocities) {
  auto sim = MakeSimulator();
  const int32_t a = sim->addAgent(-5.0f, 0.25f);
  const int32_t b = sim->addAgent(5.0f, -0.25f);
  sim->setAgentPrefVelocity(a, 1, 0, true);
  sim->setAgentPrefVelocity(b, -1, 0, true);
  P pa{-5, 0.25}, pb{5, -0.25}, va, vb;
  for (int step = 0; step < 3; ++step) {
    const HalfPlane planeA = PairPlane(pa, va, pb, vb, 2, 5, 0.25);
    const HalfPlane planeB = PairPlane(pb, vb, pa, va, 2, 5, 0.25);
    va = Nearest(planeA, {1, 0}, 2);
    vb = Nearest(planeB, {-1, 0}, 2);
    pa = pa + 0.25 * va;
    pb = pb + 0.25 * vb;
    sim->doStep();
    ExpectNear(Vel(*sim, a), va, "velocity of a");
    ExpectNear(Vel(*sim, b), vb, "velocity of b");
    ExpectNear(Pos(*sim, a), pa, "position of a");
    ExpectNear(Pos(*sim, b), pb, "position of b");
  }
  // Both gave way: a to the left of its course (up), b to its left (down).
  EXPECT_GT(va.y, 0.0);
  EXPECT_LT(vb.y, 0.0);
  EXPECT_NEAR(sim->globalTime_, 0.75f, 1e-6f);
}

TEST(RvoSimulator, OverlappingAgentsPartWithinOneMoveWhateverTheMoveStep) {
  for (const float moveStep : {1.0f, 2.0f, 0.5f}) {
    auto sim = MakeSimulator(0.25f, 1.0f, 5.0f);
    sim->setMoveStep(moveStep);
    const int32_t a = sim->addAgent(0, 0);
    const int32_t b = sim->addAgent(1, 0);
    const double moveTime = 0.25 * moveStep;
    const P va = Nearest(PairPlane({0, 0}, {}, {1, 0}, {}, 2, 5, moveTime), {}, 5);
    sim->doStep();
    ExpectNear(Vel(*sim, a), va, "velocity of a");
    ExpectNear(Vel(*sim, a), {-1.0 / moveStep / 0.25 * 0.5, 0}, "velocity of a");
    // Each moved half of the overlap: they now just touch.
    ExpectNear(Pos(*sim, a), {-0.5, 0}, "position of a");
    ExpectNear(Pos(*sim, b), {1.5, 0}, "position of b");
  }
}

TEST(RvoSimulator, AnAgentTouchingABoxCornerMayOnlySlideAlongItsTangent) {
  auto sim = MakeSimulator(0.25f, 1.0f, 2.0f);
  sim->setObstacleInfoList({{"box", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false, true}});
  const int32_t a = sim->addAgent(-0.5f, -0.5f);
  sim->setAgentPrefVelocity(a, 1, 0, true);
  sim->doStep();
  // Within the radius of the convex corner (0, 0): one line through the origin along the corner's
  // relative position turned a quarter left; the preferred velocity is projected on it.
  const P rel{0.5, 0.5};
  const HalfPlane plane{{0, 0}, (1.0 / Len(rel)) * P{-rel.y, rel.x}};
  ExpectNear(Vel(*sim, a), Nearest(plane, {1, 0}, 2), "velocity at the corner");
  ExpectNear(Vel(*sim, a), {0.5, -0.5}, "velocity at the corner");
  EXPECT_EQ(sim->FindAgent(a)->orcaLines_.size(), 1u);
}

TEST(RvoSimulator, TwoCrossingPairsSwapPlacesWithoutOverlapping) {
  auto sim = MakeSimulator(0.25f, 1.5f, 2.0f);
  // Pairs 0-1 and 2-3 swap places; their paths cross near the middle, away from one point (four
  // agents all aimed through one point lock up, as the method is known to).
  const std::vector<P> starts = {{-10, -1}, {10, 3}, {-3, -10}, {1, 10}};
  const std::vector<P> goals = {starts[1], starts[0], starts[3], starts[2]};
  std::vector<int32_t> ids;
  for (const P& s : starts) ids.push_back(sim->addAgent(static_cast<float>(s.x), static_cast<float>(s.y)));
  double closest = std::numeric_limits<double>::infinity();
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1 << 24);
  };
  int steps = 0;
  for (bool done = false; !done && steps < 1000; ++steps) {
    done = true;
    for (size_t i = 0; i < ids.size(); ++i) {
      const P goal = goals[i];
      P toGoal = goal - Pos(*sim, ids[i]);
      if (Len(toGoal) > 1.5) done = false;
      if (Dot(toGoal, toGoal) > 1) toGoal = (1.0 / Len(toGoal)) * toGoal;
      // The usual tiny push that keeps a perfectly symmetric crowd from locking up.
      const double angle = next() * 2 * 3.141592653589793;
      toGoal = toGoal + (next() * 0.0001) * P{std::cos(angle), std::sin(angle)};
      sim->setAgentPrefVelocity(ids[i], static_cast<float>(toGoal.x), static_cast<float>(toGoal.y), true);
      for (size_t j = 0; j < i; ++j) closest = std::min(closest, Len(Pos(*sim, ids[i]) - Pos(*sim, ids[j])));
    }
    if (!done) sim->doStep();
  }
  EXPECT_LT(steps, 1000) << "the agents did not reach their goals";
  EXPECT_GT(closest, 3.0 * 0.98) << "agents overlapped";
}

TEST(RvoSimulator, IdsRunOnAndDeletedAgentsLeaveAtTheNextStep) {
  engine::LogCapture log;
  auto sim = MakeSimulator();
  EXPECT_EQ(sim->addAgent(0, 0), 1);
  EXPECT_EQ(sim->addAgent(5, 0), 2);
  EXPECT_EQ(sim->addAgent(10, 0), 3);

  sim->delAgent(2, true);
  sim->delAgent(0, true);   // ignored
  sim->delAgent(99, true);  // not mapped: ignored
  EXPECT_FALSE(sim->containAgentId(2));
  Vector2 position, pref;
  EXPECT_TRUE(sim->safeGetAgentPosAndPrefVelocity(2, position, pref));  // still there until the step
  EXPECT_EQ(position, Vector2(5, 0));
  EXPECT_EQ(sim->getNumAgents(), 3);

  sim->doStep();
  EXPECT_EQ(sim->getNumAgents(), 2);
  EXPECT_FALSE(sim->safeGetAgentPosAndPrefVelocity(2, position, pref));
  EXPECT_EQ(position, Vector2());
  EXPECT_EQ(sim->agentIdToIndexDict.at(1), 0);
  EXPECT_EQ(sim->agentIdToIndexDict.at(3), 1);
  EXPECT_EQ(sim->agentIndexToIdDict, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(sim->addAgent(0, 5), 4);  // never reused

  sim->simulatorMaxAgentId = Simulator::kMaxAgentId - 1;
  EXPECT_EQ(sim->addAgent(0, 0), Simulator::kMaxAgentId);
  EXPECT_EQ(sim->addAgent(0, 0), -1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XROV2D simulator MaxAgentId reach max | 2147483646"));
  EXPECT_EQ(sim->getNumAgents(), 4);

  sim->Clear();
  EXPECT_EQ(sim->addAgent(0, 0), -1);  // no defaults after a clear
  EXPECT_EQ(sim->timeStep_, 0.1f);
  EXPECT_EQ(sim->moveStep_, 1.0f);
}

TEST(RvoSimulator, ANewAgentReplacingADeletedOneIsSeenByTheNextStep) {
  auto sim = MakeSimulator();
  const int32_t a = sim->addAgent(0, 0);
  const int32_t b = sim->addAgent(3, 0);
  sim->doStep();
  ASSERT_EQ(sim->FindAgent(a)->agentNeighbors_.size(), 1u);
  EXPECT_EQ(sim->FindAgent(a)->agentNeighbors_[0].second->id_, b);

  sim->delAgent(b, true);
  const int32_t c = sim->addAgent(0, 4);  // the count stays at two
  sim->doStep();
  ASSERT_EQ(sim->FindAgent(a)->agentNeighbors_.size(), 1u);
  EXPECT_EQ(sim->FindAgent(a)->agentNeighbors_[0].second->id_, c);
}

TEST(RvoSimulator, TheAgentTreeFindsTheNearestNeighboursAPlainScanFinds) {
  auto sim = MakeSimulator(0.25f, 0.5f, 2.0f, 6);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
  };
  for (int i = 0; i < 300; ++i) sim->addAgent(next() * 100.0f, next() * 60.0f);
  std::vector<std::vector<float>> plain;  // per agent: the six nearest squared distances
  for (const auto& agent : sim->agents_) {
    std::vector<float> d;
    for (const auto& other : sim->agents_) {
      const float distSq = RVO::RVOMath::absSq(agent->position_ - other->position_);
      if (other != agent && distSq < 15.0f * 15.0f) d.push_back(distSq);
    }
    std::sort(d.begin(), d.end());
    d.resize(std::min<size_t>(d.size(), 6));
    plain.push_back(d);
  }
  sim->doStep();
  for (size_t i = 0; i < sim->agents_.size(); ++i) {
    std::vector<float> found;
    for (const auto& neighbor : sim->agents_[i]->agentNeighbors_) found.push_back(neighbor.first);
    EXPECT_EQ(found, plain[i]) << "agent " << i;
  }
}

TEST(RvoSimulator, ObstaclePolygonsBecomeLinkedVertexRings) {
  auto sim = MakeSimulator();
  sim->setObstacleInfoList({
      {"segment", {{0, 0}, {4, 0}}, false, true},
      {"idle", {{10, 10}, {12, 10}, {12, 12}}, false, false},            // not working: no obstacle
      {"repeats", {{20, 0}, {22, 0}, {22, 0}, {22, 2}, {20, 0}}, false, true},  // two repeats dropped
      {"empty", {}, false, true},
      {"point", {{5, 5}, {5, 5}}, false, true},  // one vertex left: skipped
  });
  sim->doStep();
  ASSERT_EQ(sim->obstacles_.size() >= 5u, true);
  // The segment: two vertices, both convex, each the other's neighbour.
  const RVO::Obstacle* s0 = sim->obstacles_[0].get();
  const RVO::Obstacle* s1 = sim->obstacles_[1].get();
  EXPECT_TRUE(s0->convex_ && s1->convex_);
  EXPECT_EQ(s0->next_, s1);
  EXPECT_EQ(s0->previous_, s1);
  EXPECT_EQ(s0->direction_, Vector2(1, 0));
  EXPECT_EQ(s1->direction_, Vector2(-1, 0));
  // The triangle after dropping repeats: three vertices, finite directions.
  size_t triangle = 0;
  for (const auto& o : sim->obstacles_) {
    EXPECT_TRUE(std::isfinite(o->direction_.x()) && std::isfinite(o->direction_.y()));
    EXPECT_EQ(o->next_->previous_, o.get());
    EXPECT_EQ(o->id_, &o - &sim->obstacles_[0]);
    if (o->point_.x() >= 19.0f) ++triangle;
  }
  EXPECT_GE(triangle, 3u);  // cut vertices of the tree may add to it
  EXPECT_NE(sim->kdTree_.obstacleTree_, nullptr);

  // An empty list of working descriptions leaves no obstacle and an empty tree.
  sim->setObstacleInfoList({{"empty", {}, false, true}});
  sim->doStep();
  EXPECT_TRUE(sim->obstacles_.empty());
  EXPECT_EQ(sim->kdTree_.obstacleTree_, nullptr);
}

TEST(RvoSimulator, ClockwisePolygonsHoldAgentsInsideAndCounterClockwiseOnesOut) {
  struct Case {
    const char* name;
    std::vector<Vector2> box;
    Vector2 start, goal;
    bool inside;
  };
  for (const Case& c : {
           Case{"bounding", {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}, {0, 0}, {20, 1}, true},
           Case{"outside", {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}, {-10, 0.5f}, {10, 0.5f}, false},
       }) {
    auto sim = MakeSimulator(0.25f, 1.0f, 2.0f);
    sim->setObstacleInfoList({{c.name, c.box, c.inside, true}});
    const int32_t a = sim->addAgent(c.start.x(), c.start.y());
    float nearest = std::numeric_limits<float>::infinity();
    for (int step = 0; step < 200; ++step) {
      Vector2 position, pref;
      sim->safeGetAgentPosAndPrefVelocity(a, position, pref);
      const Vector2 toGoal = RVO::RVOMath::normalize(c.goal - position);
      sim->setAgentPrefVelocity(a, toGoal.x(), toGoal.y(), true);
      sim->doStep();
      sim->safeGetAgentPosAndPrefVelocity(a, position, pref);
      const float half = c.inside ? 5.0f : 3.0f;
      // Distance from the agent's centre to the box outline.
      const float dx = std::fabs(position.x()) - half;
      const float dy = std::fabs(position.y()) - half;
      const float gap = c.inside ? -std::max(dx, dy)
                                 : std::sqrt(std::max(dx, 0.0f) * std::max(dx, 0.0f) +
                                             std::max(dy, 0.0f) * std::max(dy, 0.0f));
      if (!c.inside && dx < 0 && dy < 0) ADD_FAILURE() << c.name << ": entered the box at step " << step;
      nearest = std::min(nearest, gap);
    }
    EXPECT_GT(nearest, 0.95f) << c.name;  // never closer than about its radius
    EXPECT_LT(nearest, 1.2f) << c.name;   // but it did press against the wall
  }
}

// One agent `a` at the origin heading down, with neighbours placed above it.
struct Crowd {
  std::shared_ptr<Simulator> sim = MakeSimulator();
  int32_t a = sim->addAgent(0, 0);
  std::vector<int32_t> others;
  Crowd() { sim->setAgentPrefVelocity(a, 0, -1, true); }
  int32_t Add(float x, float y) {
    others.push_back(sim->addAgent(x, y));
    return others.back();
  }
  P StepVelocityOfA() {
    sim->doStep();
    return Vel(*sim, a);
  }
};

TEST(RvoSimulator, TrafficSlowsAnAgentByItsTouchingNeighbours) {
  struct Case {
    int neighbours;
    float distance;
    float factor;
  };
  for (const Case& c : {Case{1, 2.11f, 0.375f}, Case{2, 2.11f, 0.25f}, Case{3, 2.11f, 0.2f}, Case{4, 2.11f, 0.2f},
                        Case{2, 2.12f, 1.0f}}) {
    // On the axes, so that the squared distances are exactly the distance squared.
    const Vector2 places[] = {{c.distance, 0}, {-c.distance, 0}, {0, c.distance}, {0, -c.distance}};
    Crowd plain, slowed;
    plain.sim->setAgentPrefVelocity(plain.a, 1, 1, true);
    slowed.sim->setAgentPrefVelocity(slowed.a, 1, 1, true);
    for (int i = 0; i < c.neighbours; ++i) {
      plain.Add(places[i].x(), places[i].y());
      slowed.Add(places[i].x(), places[i].y());
    }
    slowed.sim->setAgentTraffic(slowed.a, 0.5f, 0.2f, 4, true);
    const P free = plain.StepVelocityOfA();
    const P got = slowed.StepVelocityOfA();
    ASSERT_GT(Len(free), 1e-3);
    EXPECT_NEAR(got.x, free.x * c.factor, 1e-7) << c.neighbours << " at " << c.distance;
    EXPECT_NEAR(got.y, free.y * c.factor, 1e-7) << c.neighbours << " at " << c.distance;
    EXPECT_EQ(slowed.sim->FindAgent(slowed.a)->trafficAgentNeighbors.size(),
              static_cast<size_t>(c.distance < 2.115f ? std::min(c.neighbours, 4) : 0));
  }

  auto sim = MakeSimulator();
  const int32_t id = sim->addAgent(0, 0);
  sim->setAgentTraffic(id, 1.5f, -1.0f, 3, true);
  EXPECT_EQ(sim->FindAgent(id)->trafficAttenVelocity, 1.0f);
  EXPECT_EQ(sim->FindAgent(id)->trafficMinAtten, 0.0f);
  EXPECT_EQ(sim->FindAgent(id)->trafficMaxNeighbors, 3);
}

TEST(RvoSimulator, LayersAndPriorityMakeTheFilterOneSided) {
  // Same layer: the agent with the larger priority ignores the other, which gives way.
  {
    Crowd c;
    const int32_t b = c.Add(0, -6);
    c.sim->setAgentPrefVelocity(b, 0, 1, true);
    c.sim->setAgentColliderLayer(c.a, XAIStyleRVO2DLayer::Default, XAIStyleRVO2DLayer::All, 2, true);
    c.sim->setAgentColliderLayer(b, XAIStyleRVO2DLayer::Default, XAIStyleRVO2DLayer::All, 1, true);
    c.sim->setAgentPrefVelocity(c.a, 0.01f, -1, true);
    c.sim->doStep();
    EXPECT_TRUE(c.sim->FindAgent(c.a)->agentNeighbors_.empty());
    ExpectNear(Vel(*c.sim, c.a), {0.01, -1}, "the priority-2 agent keeps its course");
    EXPECT_EQ(c.sim->FindAgent(b)->agentNeighbors_.size(), 1u);
    EXPECT_GT(Len(Vel(*c.sim, b) - P{0, 1}), 0.1);  // the priority-1 agent gives way
  }
  // colliderWith without the other's layer bit: ignored, while the other still avoids.
  {
    Crowd c;
    const int32_t b = c.Add(0, -6);
    c.sim->setAgentPrefVelocity(b, 0, 1, true);
    c.sim->setAgentColliderLayer(c.a, XAIStyleRVO2DLayer::Default, XAIStyleRVO2DLayer::Obstacle, 0, true);
    c.sim->setAgentColliderLayer(b, XAIStyleRVO2DLayer::Layer2, XAIStyleRVO2DLayer::Default, 0, true);
    c.sim->doStep();
    EXPECT_TRUE(c.sim->FindAgent(c.a)->agentNeighbors_.empty());
    EXPECT_EQ(c.sim->FindAgent(b)->agentNeighbors_.size(), 1u);
  }
  // A refused agent takes no slot and does not shrink the search: with room for one neighbour,
  // the nearer ignored agent leaves the slot to the farther one.
  {
    auto sim = MakeSimulator(0.25f, 0.5f, 2.0f, 1);
    const int32_t a = sim->addAgent(0, 0);
    const int32_t ignored = sim->addAgent(1, 0);
    const int32_t far = sim->addAgent(0, 8);
    sim->setAgentColliderLayer(ignored, XAIStyleRVO2DLayer::Layer3, XAIStyleRVO2DLayer::All, 0, true);
    sim->setAgentColliderLayer(a, XAIStyleRVO2DLayer::Default, XAIStyleRVO2DLayer::Default, 0, true);
    sim->doStep();
    ASSERT_EQ(sim->FindAgent(a)->agentNeighbors_.size(), 1u);
    EXPECT_EQ(sim->FindAgent(a)->agentNeighbors_[0].second->id_, far);
  }
}

TEST(RvoSimulator, AHeavyAgentKeepsItsCourseAndALightOneTakesTheUsualHalf) {
  // Masses up to 1 are the published rule; only the heavy agent changes its answer.
  auto run = [](float massA, float massB) {
    Crowd c;
    const int32_t b = c.Add(0.3f, -6);
    c.sim->setAgentPrefVelocity(b, 0, 1, true);
    c.sim->setAgentMass(c.a, massA, true);
    c.sim->setAgentMass(b, massB, true);
    c.sim->doStep();
    return std::pair{Vel(*c.sim, c.a), Vel(*c.sim, b)};
  };
  const auto [plainA, plainB] = run(0, 0);
  const auto [oneA, oneB] = run(1, 1);
  ExpectNear(oneA, plainA, "mass 1 is the published rule");
  ExpectNear(oneB, plainB, "mass 1 is the published rule");
  const auto [heavyA, lightB] = run(3, 0);
  ExpectNear(heavyA, {0, -1}, "the heavy agent keeps its preferred velocity");
  ExpectNear(lightB, plainB, "the massless agent takes its usual half");
  EXPECT_GT(Len(plainA - P{0, -1}), 1e-3);  // while without mass it does give way
}

TEST(RvoSimulator, AVelocityThatIsNotANumberBecomesAStandstill) {
  auto sim = MakeSimulator();
  const int32_t a = sim->addAgent(1, 2);
  sim->setAgentPrefVelocity(a, std::numeric_limits<float>::quiet_NaN(), 0, true);
  sim->doStep();
  ExpectNear(Pos(*sim, a), {1, 2}, "stood still");
  ExpectNear(Vel(*sim, a), {0, 0}, "zero velocity");
}

TEST(RvoSimulator, TheTableHoldsOneSimulatorPerTag) {
  EXPECT_EQ(Simulator::GetInstance(""), nullptr);
  EXPECT_EQ(Simulator::FindInstance("crowd-t"), nullptr);
  auto first = Simulator::GetInstance("crowd-t");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->simulatorTag, "crowd-t");
  EXPECT_EQ(Simulator::GetInstance("crowd-t"), first);
  EXPECT_EQ(Simulator::FindInstance("crowd-t"), first);
  EXPECT_FALSE(Simulator::DelInstance(""));
  EXPECT_TRUE(Simulator::DelInstance("crowd-t"));
  EXPECT_FALSE(Simulator::DelInstance("crowd-t"));
  EXPECT_EQ(Simulator::FindInstance("crowd-t"), nullptr);
  EXPECT_NE(Simulator::GetInstance("crowd-t"), first);
  Simulator::DelInstance("crowd-t");
}

}  // namespace
