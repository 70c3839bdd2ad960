// Worker-thread events and the fast priority queue.
//   Events: 8 workers post, the main thread drains the queue frame by frame (events/s).
//   Queue: add then remove-head of 1024 nodes, XPriorityQueueFast against std::priority_queue
//   over the same priorities; the ratio is printed after the run.

#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadEventQueue.h"
#include "foundation/XPriorityQueueFast.h"

namespace {

constexpr int kWorkers = 8;
constexpr int kEventsPerWorker = 2000;

void BM_EventsFrom8WorkersDrainedPerFrame(benchmark::State& state) {
  XThreadEventQueue::Open();
  std::atomic<int64_t> ran{0};
  XOpRet::OpCallback callback = [&ran](int32_t, const std::string&, float, const std::string&) {
    ran.fetch_add(1, std::memory_order_relaxed);
  };
  std::atomic<bool> quit{false};
  std::barrier round(kWorkers + 1);
  std::vector<std::jthread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (;;) {
        round.arrive_and_wait();
        if (quit.load()) return;
        for (int i = 0; i < kEventsPerWorker; ++i) {
          XThreadEventQueue::Post(std::make_shared<XThreadEvent>(i, "", 0.0f, "", callback, nullptr, false, nullptr));
        }
      }
    });
  }
  int64_t frames = 0;
  for (auto _ : state) {
    const int64_t target = ran.load() + kWorkers * kEventsPerWorker;
    round.arrive_and_wait();  // the workers start posting
    while (ran.load() < target) {
      XThreadEventQueue::RunAll();  // one frame's run
      ++frames;
    }
  }
  quit.store(true);
  round.arrive_and_wait();
  workers.clear();
  XThreadEventQueue::Close();
  state.SetItemsProcessed(state.iterations() * kWorkers * kEventsPerWorker);
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(ran.load()), benchmark::Counter::kIsRate);
  state.counters["frames/round"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventsFrom8WorkersDrainedPerFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

constexpr int kNodes = 1024;

struct Node : XPriorityQueueFastNode {};

std::vector<float> Priorities() {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> value(0.0f, 1000.0f);
  std::vector<float> priorities(kNodes);
  for (float& p : priorities) p = value(random);
  return priorities;
}

void BM_Queue_XPriorityQueueFast(benchmark::State& state) {
  const std::vector<float> priorities = Priorities();
  std::vector<Node> nodes(kNodes);
  XPriorityQueueFast<Node> queue(kNodes);
  for (auto _ : state) {
    for (int i = 0; i < kNodes; ++i) queue.Add(&nodes[i], priorities[i]);
    while (Node* node = queue.RemoveHead()) benchmark::DoNotOptimize(node);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_Queue_XPriorityQueueFast);

void BM_Queue_StdPriorityQueue(benchmark::State& state) {
  const std::vector<float> priorities = Priorities();
  std::vector<Node> nodes(kNodes);
  using Entry = std::pair<float, Node*>;
  std::vector<Entry> storage;
  storage.reserve(kNodes);
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue(std::greater<Entry>(), std::move(storage));
  for (auto _ : state) {
    for (int i = 0; i < kNodes; ++i) queue.emplace(priorities[i], &nodes[i]);
    while (!queue.empty()) {
      benchmark::DoNotOptimize(queue.top().second);
      queue.pop();
    }
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_Queue_StdPriorityQueue);

// Keeps each run's time per iteration so the two queues can be compared at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark; otherwise its single run.
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Iteration) {
        times[name] = run.GetAdjustedCPUTime();
      }
    }
    for (const auto& [name, time] : medians) times[name] = time;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto fast = reporter.times.find("BM_Queue_XPriorityQueueFast");
  const auto reference = reporter.times.find("BM_Queue_StdPriorityQueue");
  if (fast != reporter.times.end() && reference != reporter.times.end() && reference->second > 0) {
    std::printf("XPriorityQueueFast / std::priority_queue time ratio (add + remove-head, %d nodes): %.2f\n", kNodes,
                fast->second / reference->second);
  }
  return 0;
}
