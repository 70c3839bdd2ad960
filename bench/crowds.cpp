// Crowd movement in one run, each against a reference:
//   - the avoidance simulator's Circle scenario (250 agents on a circle of radius 200 swap to the
//     antipodes; time step 0.25, neighbour distance 15, 10 neighbours, time horizons 10, radius
//     1.5, speed 2), stepped with the agent tree against the same agents, parameters and steps
//     with a plain all-pairs neighbour loop: time per step, steps to completion against the
//     straight-line bound of 800, the closest approach of any pair against the sum of radii;
//   - 5,000 agents in a square, the step the crowd worker runs against the all-pairs step;
//   - the main thread's per-frame sync of 2,000 agents while the worker steps them, against the
//     same sync with the worker paused: mean and worst frame.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ai/RVOSimulator.h"
#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "ai/XAIMoveThread.h"
#include "core/thread/XThreadManager.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using Clock = std::chrono::steady_clock;
using RVO::Simulator;
using RVO::Vector2;

// The simulator's step with every agent's neighbours found by trying every other agent.
void PlainStep(Simulator& sim) {
  sim.rebuildObstacles();
  sim.updateDeleteAgent();
  for (const auto& agent : sim.agents_) {
    agent->obstacleNeighbors_.clear();
    sim.kdTree_.computeObstacleNeighbors(agent.get(), RVO::RVOMath::sqr(agent->timeHorizonObst_ * agent->maxSpeed_ +
                                                                        agent->radius_));
    agent->agentNeighbors_.clear();
    agent->trafficAgentNeighbors.clear();
    if (agent->maxNeighbors_ > 0) {
      float rangeSq = RVO::RVOMath::sqr(agent->neighborDist_);
      for (const auto& other : sim.agents_) agent->insertAgentNeighbor(other.get(), rangeSq);
      agent->collectTrafficNeighbors();
    }
    agent->computeNewVelocity();
  }
  for (const auto& agent : sim.agents_) agent->update();
  sim.addGlobalTime();
}

struct Crowd {
  std::shared_ptr<Simulator> sim = std::make_shared<Simulator>();
  std::vector<Vector2> goals;
  float radius = 1.5f;

  void SetPrefs() {
    for (size_t i = 0; i < goals.size(); ++i) {
      Vector2 toGoal = goals[i] - sim->agents_[i]->position_;
      if (RVO::RVOMath::absSq(toGoal) > 1.0f) toGoal = RVO::RVOMath::normalize(toGoal);
      sim->agents_[i]->prefVelocity_ = toGoal;
    }
  }
  bool Done() const {
    for (size_t i = 0; i < goals.size(); ++i)
      if (RVO::RVOMath::absSq(sim->agents_[i]->position_ - goals[i]) > radius * radius) return false;
    return true;
  }
  float Closest() const {
    float best = std::numeric_limits<float>::infinity();
    const auto& a = sim->agents_;
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = i + 1; j < a.size(); ++j)
        best = std::min(best, RVO::RVOMath::absSq(a[i]->position_ - a[j]->position_));
    return std::sqrt(best);
  }
};

Crowd MakeCircle() {
  Crowd c;
  c.sim->setTimeStep(0.25f);
  c.sim->setAgentDefaults(15.0f, 10, 10.0f, 10.0f, 1.5f, 2.0f, Vector2());
  constexpr int kAgents = 250;
  for (int i = 0; i < kAgents; ++i) {
    const float angle = static_cast<float>(i) * 2.0f * 3.14159265f / kAgents;
    const Vector2 p(200.0f * std::cos(angle), 200.0f * std::sin(angle));
    c.sim->addAgent(p.x(), p.y());
    c.goals.push_back(-p);
  }
  return c;
}

Crowd MakeSquare(int agents) {
  Crowd c;
  c.sim->setTimeStep(0.25f);
  c.sim->setAgentDefaults(15.0f, 10, 10.0f, 10.0f, 1.0f, 2.0f, Vector2());
  std::mt19937 random(99);
  const float side = std::sqrt(static_cast<float>(agents)) * 4.0f;
  std::uniform_real_distribution<float> at(0, side);
  for (int i = 0; i < agents; ++i) {
    c.sim->addAgent(at(random), at(random));
    c.goals.emplace_back(at(random), at(random));
  }
  return c;
}

template <bool kPlain>
void CircleRun(benchmark::State& state) {
  for (auto _ : state) {
    Crowd c = MakeCircle();
    double busy = 0;
    int steps = 0;
    float closest = std::numeric_limits<float>::infinity();
    while (!c.Done() && steps < 5000) {
      c.SetPrefs();
      const auto begin = Clock::now();
      if (kPlain) {
        PlainStep(*c.sim);
      } else {
        c.sim->doStep();
      }
      busy += std::chrono::duration<double>(Clock::now() - begin).count();
      ++steps;
      closest = std::min(closest, c.Closest());
    }
    state.SetIterationTime(busy / steps);
    state.counters["steps"] = steps;
    state.counters["steps_bound"] = 800;
    state.counters["closest"] = closest;
    state.counters["radii_sum"] = 3.0;
  }
}

template <bool kPlain>
void SquareStep(benchmark::State& state) {
  Crowd c = MakeSquare(5000);
  for (auto _ : state) {
    c.SetPrefs();
    const auto begin = Clock::now();
    if (kPlain) {
      PlainStep(*c.sim);
    } else {
      // What the crowd worker runs for one step: the whole step under the simulator's lock.
      std::lock_guard lock(c.sim->Lock());
      c.sim->StepLocked();
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
  }
}

// Frames of a world with a 2,000-agent crowd on its worker; paused: the worker is held still.
void SyncFrames(benchmark::State& state, bool paused) {
  engine::World world;
  engine::GameObject::Create("Zelmora")->AddComponent<XThreadManager>();
  engine::GameObject* crowdObject = engine::GameObject::Create("crowd");
  crowdObject->SetActive(false);
  auto* crowd = crowdObject->AddComponent<XAIMoveManager>();
  crowd->aiMgrTag = paused ? "bench-paused" : "bench-running";
  crowd->set_aiMgrStyle(XAIStyle::RVO2D);
  crowd->rvo2DParam.stepThreadCount = 1;
  crowd->rvo2DParam.runtimeStep = 0.01f;
  crowdObject->SetActive(true);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> at(0, 180);
  for (int i = 0; i < 2000; ++i) {
    engine::GameObject* go = engine::GameObject::Create("agent");
    go->SetActive(false);
    go->transform()->set_position({at(random), 0, at(random)});
    auto* agent = go->AddComponent<XAIMoveAgent>();
    agent->moveManager = engine::Ref<XAIMoveManager>(crowd);
    agent->moveTo = XAIMoveTo::TargetPosition;
    agent->movePos = {at(random), 0, at(random)};
    go->SetActive(true);
  }
  world.StepFrames(3, 1.0 / 60);  // the worker starts
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (paused) {
    crowd->OnZelmoraPause(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  double worst = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    world.Step(1.0 / 60);
    const double took = std::chrono::duration<double>(Clock::now() - begin).count();
    worst = std::max(worst, took);
    state.SetIterationTime(took);
  }
  state.counters["worst_frame_ms"] = worst * 1000;
  engine::DestroyImmediate(crowdObject);
}
void SyncWhileStepping(benchmark::State& state) { SyncFrames(state, false); }
void SyncWhilePaused(benchmark::State& state) { SyncFrames(state, true); }

// Keeps each run's time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Ratio(const char* what, const std::string& ours, const std::string& reference, const char* goal) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-52s %.3f  (our time / reference time; goal %s)\n", what, a->second / b->second, goal);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Circle/AgentTree", CircleRun<false>)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Circle/AllPairs", CircleRun<true>)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Square5000/WorkerStep", SquareStep<false>)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Square5000/AllPairs", SquareStep<true>)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Sync2000/WorkerStepping", SyncWhileStepping)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Sync2000/WorkerPaused", SyncWhilePaused)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  reporter.Ratio("circle, time per step: agent tree vs all pairs", "Circle/AgentTree/iterations:1/manual_time",
                 "Circle/AllPairs/iterations:1/manual_time", "at most 1.0");
  reporter.Ratio("5,000 agents, one step: worker step vs all pairs", "Square5000/WorkerStep/iterations:20/manual_time",
                 "Square5000/AllPairs/iterations:5/manual_time", "at most 0.2");
  reporter.Ratio("2,000-agent frame sync: worker stepping vs paused", "Sync2000/WorkerStepping/iterations:300/manual_time",
                 "Sync2000/WorkerPaused/iterations:300/manual_time", "within 2");
  XAIMoveThreadMgr::DestroyInstance();
  return 0;
}
