// Worker-thread events and the fast priority queue.
//   Events: 8 workers post, the main thread drains the queue frame by frame (events/s).
//   Queue: add then remove-head of 1024 nodes, XPriorityQueueFast against std::priority_queue
//   over the same priorities; the ratio is printed after the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadManager.h"
#include "foundation/XPriorityQueueFast.h"

namespace {

constexpr int kWorkers = 8;
constexpr int kEventsPerWorker = 2000;

void BM_EventsFrom8WorkersDrainedPerFrame(benchmark::State& state) {
  XThreadEventQueue::Open();  // as a live thread manager does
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
          XThreadManager::AddThreadEvent(i, "", 0.0f, "", callback, nullptr, false, nullptr);
        }
      }
    });
  }
  int64_t frames = 0;
  for (auto _ : state) {
    const int64_t target = ran.load() + kWorkers * kEventsPerWorker;
    round.arrive_and_wait();  // the workers start posting
    while (ran.load() < target) {
      XThreadEventQueue::RunAll();  // the thread manager's run in one frame
      ++frames;
    }
  }
  quit.store(true);
  round.arrive_and_wait();
  workers.clear();
  XThreadEventQueue::Close();
  state.SetItemsProcessed(state.iterations() * kWorkers * kEventsPerWorker);
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(ran.load()), benchmark::Counter::kIsRate);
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

using StdQueue = std::priority_queue<std::pair<float, Node*>, std::vector<std::pair<float, Node*>>,
                                     std::greater<std::pair<float, Node*>>>;

// One round: every node added, then every node taken from the head. Kept out of line so that both
// queues are compiled the same way wherever they are timed.
[[gnu::noinline]] void FastRound(XPriorityQueueFast<Node>& queue, std::vector<Node>& nodes,
                                 const std::vector<float>& priorities) {
  for (int i = 0; i < kNodes; ++i) queue.Add(&nodes[i], priorities[i]);
  while (Node* node = queue.RemoveHead()) benchmark::DoNotOptimize(node);
}

// The fair reference for a queue that also moves queued nodes: a textbook binary heap with a hash
// map from node to heap position, kept current on every move.
class IndexedHeap {
 public:
  void Push(float priority, Node* node) {
    mHeap.emplace_back(priority, node);
    mPos[node] = mHeap.size() - 1;
    SiftUp(mHeap.size() - 1);
  }
  bool Empty() const { return mHeap.empty(); }
  Node* Pop() {
    Node* top = mHeap.front().second;
    Swap(0, mHeap.size() - 1);
    mHeap.pop_back();
    mPos.erase(top);
    if (!mHeap.empty()) SiftDown(0);
    return top;
  }
  void Update(Node* node, float priority) {
    size_t i = mPos.at(node);
    mHeap[i].first = priority;
    SiftUp(i);
    SiftDown(mPos.at(node));
  }

 private:
  void Swap(size_t a, size_t b) {
    std::swap(mHeap[a], mHeap[b]);
    mPos[mHeap[a].second] = a;
    mPos[mHeap[b].second] = b;
  }
  void SiftUp(size_t i) {
    while (i > 0 && mHeap[i].first < mHeap[(i - 1) / 2].first) {
      Swap(i, (i - 1) / 2);
      i = (i - 1) / 2;
    }
  }
  void SiftDown(size_t i) {
    for (;;) {
      size_t least = i, l = 2 * i + 1, r = l + 1;
      if (l < mHeap.size() && mHeap[l].first < mHeap[least].first) least = l;
      if (r < mHeap.size() && mHeap[r].first < mHeap[least].first) least = r;
      if (least == i) return;
      Swap(i, least);
      i = least;
    }
  }
  std::vector<std::pair<float, Node*>> mHeap;
  std::unordered_map<Node*, size_t> mPos;
};

[[gnu::noinline]] void IndexedRound(IndexedHeap& queue, std::vector<Node>& nodes,
                                    const std::vector<float>& priorities) {
  for (int i = 0; i < kNodes; ++i) queue.Push(priorities[i], &nodes[i]);
  while (!queue.Empty()) benchmark::DoNotOptimize(queue.Pop());
}

[[gnu::noinline]] void StdRound(StdQueue& queue, std::vector<Node>& nodes,
                                const std::vector<float>& priorities) {
  for (int i = 0; i < kNodes; ++i) queue.emplace(priorities[i], &nodes[i]);
  while (!queue.empty()) {
    benchmark::DoNotOptimize(queue.top().second);
    queue.pop();
  }
}

void BM_Queue_XPriorityQueueFast(benchmark::State& state) {
  const std::vector<float> priorities = Priorities();
  std::vector<Node> nodes(kNodes);
  XPriorityQueueFast<Node> queue(kNodes);
  for (auto _ : state) FastRound(queue, nodes, priorities);
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_Queue_XPriorityQueueFast);

void BM_Queue_StdPriorityQueue(benchmark::State& state) {
  const std::vector<float> priorities = Priorities();
  std::vector<Node> nodes(kNodes);
  StdQueue queue;
  for (auto _ : state) StdRound(queue, nodes, priorities);
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_Queue_StdPriorityQueue);

void BM_Queue_IndexedHeap(benchmark::State& state) {
  const std::vector<float> priorities = Priorities();
  std::vector<Node> nodes(kNodes);
  IndexedHeap queue;
  for (auto _ : state) IndexedRound(queue, nodes, priorities);
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_Queue_IndexedHeap);

// The rounds timed alternately; the fastest of many rounds stands for each, so load from other
// processes on the machine skews the ratios little. Gives {ours / std, ours / indexed heap}.
std::pair<double, double> FastestRoundRatios(int rounds) {
  const std::vector<float> priorities = Priorities();
  std::vector<Node> nodes(kNodes);
  XPriorityQueueFast<Node> fast(kNodes);
  StdQueue reference;
  IndexedHeap indexed;
  auto timed = [](auto&& round) {
    const auto start = std::chrono::steady_clock::now();
    round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double fastBest = 1e9, referenceBest = 1e9, indexedBest = 1e9;
  for (int r = 0; r < rounds; ++r) {
    fastBest = std::min(fastBest, timed([&] { FastRound(fast, nodes, priorities); }));
    referenceBest = std::min(referenceBest, timed([&] { StdRound(reference, nodes, priorities); }));
    indexedBest = std::min(indexedBest, timed([&] { IndexedRound(indexed, nodes, priorities); }));
  }
  return {fastBest / referenceBest, fastBest / indexedBest};
}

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
  const auto indexed = reporter.times.find("BM_Queue_IndexedHeap");
  if (fast != reporter.times.end() && reference != reporter.times.end() && indexed != reporter.times.end() &&
      reference->second > 0 && indexed->second > 0) {
    std::printf(
        "ratio XPriorityQueueFast / heap with index map (add + remove-head, %d nodes, time): %.2f (goal at "
        "most 1.0)\n",
        kNodes, fast->second / indexed->second);
    std::printf("ratio XPriorityQueueFast / std::priority_queue (time): %.2f (goal at most 1.3)\n",
                fast->second / reference->second);
    const auto [toStd, toIndexed] = FastestRoundRatios(2000);
    std::printf("  fastest of 2000 alternating rounds: %.2f of the heap with index map, %.2f of std\n",
                toIndexed, toStd);
  }
  return 0;
}
