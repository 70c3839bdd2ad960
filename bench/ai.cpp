// AI in one run, each against a reference:
//   - grid search, GPPC style: 1,000 seeded start/goal pairs (in one connected region) on
//     1024 x 1024 grids (open, 20 % blocked, corridors), the grid's own search against a plain
//     textbook A* (std::priority_queue, lazy deletion, octile estimate, same moves and costs):
//     time and expansions per query, path cost against the optimum, bytes per cell;
//   - behaviour-tree ticks per native node against a plain virtual-call loop over as many nodes;
//   - a script task against a plain lua_pcall of the same function on the same table.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeConfigJson.h"
#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeMeta.h"
#include "ai/XBehavTreeTask.h"
#include "ai/XPathGridSearch.h"
#include "ai/tests/TextbookAStar.h"
#include "core/script/ScriptState.h"
#include "engine/Log.h"
#include "foundation/XJsonUtil.h"

namespace {

// ---- grids ------------------------------------------------------------------------------------
constexpr int32_t kSide = 1024;
constexpr int kQueries = 1000;

// Start cell (bx, by) and end cell (ex, ey), with coordinates counted from 1 to kSide.
struct Problem {
  int32_t bx, by, ex, ey;
};

// One map in both forms: grid for the textbook search and search for the grid's own, filled with
// the same costs. problems and optimum run in parallel, so entry i of one belongs to entry i of
// the other.
struct GridCase {
  textbook::Grid grid;
  std::unique_ptr<XPathGridSearch> search;
  std::vector<Problem> problems;
  std::vector<float> optimum;  // the textbook's cost per problem
};

// A cost of -1 marks a blocked cell and 0 an open one. The seed is fixed, so each run gets the
// same map, and a kind not named below leaves the grid fully open.
textbook::Grid MakeGrid(const std::string& kind) {
  textbook::Grid g;
  g.cols = g.rows = kSide;
  g.cellSize = 1.0f;
  g.cost.assign(static_cast<size_t>(kSide) * kSide, 0.0f);
  std::mt19937 random(1234);
  if (kind == "blocked20") {
    for (float& c : g.cost) c = std::uniform_real_distribution<float>(0, 1)(random) < 0.2f ? -1.0f : 0.0f;
  } else if (kind == "corridors") {
    // Walls every 16 rows and columns, each stretch between crossings with one gap.
    for (int32_t x = 1; x <= kSide; ++x)
      for (int32_t y = 1; y <= kSide; ++y)
        if (x % 16 == 0 || y % 16 == 0) g.cost[g.Index(x, y)] = -1.0f;
    // The draw adds 0 to 14, so a gap lies at b + 1 to b + 15 and never on a crossing, which sits
    // at a multiple of 16. With a = 16, b = 32 and a draw of 4, the gap is 37 and opens (16, 37)
    // and (37, 16). The walls at 1024 get no gap, as nothing lies beyond them.
    for (int32_t a = 16; a < kSide; a += 16)
      for (int32_t b = 0; b < kSide; b += 16) {
        const int32_t gap = b + 1 + static_cast<int32_t>(random() % 15);
        if (gap <= kSide) {
          g.cost[g.Index(a, gap)] = 0.0f;
          g.cost[g.Index(gap, a)] = 0.0f;
        }
      }
  }
  return g;
}

// The cells of the largest 8-connected open region, so every problem has a path.
std::vector<size_t> LargestRegion(const textbook::Grid& g) {
  // -1 means not reached yet; other values number the regions in the order they are found.
  std::vector<int32_t> label(g.cost.size(), -1);
  std::vector<size_t> best;
  int32_t next = 0;
  for (size_t start = 0; start < g.cost.size(); ++start) {
    if (g.cost[start] < 0 || label[start] >= 0) continue;
    std::vector<size_t> region{start}, stack{start};
    label[start] = next;
    while (!stack.empty()) {
      const size_t cell = stack.back();
      stack.pop_back();
      // Turns an index back into coordinates counted from 1: with 1024 rows, cell 1025 gives x = 2
      // and y = 2.
      const int32_t x = static_cast<int32_t>(cell / g.rows) + 1, y = static_cast<int32_t>(cell % g.rows) + 1;
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
          // Asked before Index, because at the border x + dx or y + dy can be 0 or one past the
          // side.
          if (!g.Open(x + dx, y + dy)) continue;
          const size_t n = g.Index(x + dx, y + dy);
          if (label[n] >= 0) continue;
          // Cells are labelled when pushed, not when popped; otherwise a cell with several open
          // neighbours would enter the region more than once. The label also skips the cell itself
          // at dx = dy = 0.
          label[n] = next;
          region.push_back(n);
          stack.push_back(n);
        }
    }
    // On a tie the region found first stays, which keeps the choice the same from run to run.
    if (region.size() > best.size()) best.swap(region);
    ++next;
  }
  return best;
}

// Builds a map with its problems on first use and keeps it for the whole process. Both searches
// therefore answer the same queries, and the costly set-up stays outside their timed sections.
GridCase& Case(const std::string& kind) {
  static std::map<std::string, std::unique_ptr<GridCase>> cases;
  auto& slot = cases[kind];
  if (slot) return *slot;
  slot = std::make_unique<GridCase>();
  GridCase& c = *slot;
  c.grid = MakeGrid(kind);
  c.search = std::make_unique<XPathGridSearch>(kSide, kSide, c.grid.cellSize, engine::Vector3{});
  for (int32_t x = 1; x <= kSide; ++x)
    for (int32_t y = 1; y <= kSide; ++y)
      c.search->SetCell({XPathGridCellMeta::MakeCellKey(x, y), x, y, c.grid.cost[c.grid.Index(x, y)], 0});
  const std::vector<size_t> region = LargestRegion(c.grid);
  std::mt19937 random(42);
  textbook::Search reference(c.grid);
  // Both ends come from one connected region, so a path exists. Equal ends are drawn again, since
  // a path of no length would give the cost ratio nothing to divide by.
  while (c.problems.size() < kQueries) {
    const size_t a = region[random() % region.size()], b = region[random() % region.size()];
    if (a == b) continue;
    Problem p{static_cast<int32_t>(a / kSide) + 1, static_cast<int32_t>(a % kSide) + 1,
              static_cast<int32_t>(b / kSide) + 1, static_cast<int32_t>(b % kSide) + 1};
    c.problems.push_back(p);
    // Pushed together with the problem to keep the two vectors aligned; GridOurs divides by this
    // cost.
    c.optimum.push_back(reference.Find(p.bx, p.by, p.ex, p.ey).cost);
  }
  return c;
}

// Times the whole batch with its own clock and divides by the number of problems. The sums are
// cleared at the start of each iteration, so the counters describe the last one.
void GridOurs(benchmark::State& state, const std::string& kind) {
  GridCase& c = Case(kind);
  engine::LogCapture quiet;
  double expanded = 0, ratio = 0, seconds = 0;
  int found = 0;
  for (auto _ : state) {
    expanded = ratio = 0;
    found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < c.problems.size(); ++i) {
      const Problem& p = c.problems[i];
      XPathGridResult result;
      if (c.search->FindPath(p.bx, p.by, p.ex, p.ey, result)) {
        ++found;
        // Sums one ratio per found path, so the counter is the mean over queries, not total cost
        // over total cost. Paths of cost 11 and 20 against optima of 10 and 20 give (1.1 + 1.0) /
        // 2 = 1.05.
        ratio += result.pathDistance / c.optimum[i];
      }
      expanded += static_cast<double>(c.search->lastExpandCount);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Half a second for 1,000 problems comes out as 500 us per query.
  state.counters["us/query"] = seconds * 1e6 / static_cast<double>(c.problems.size());
  state.counters["queries"] = static_cast<double>(c.problems.size());
  state.counters["found"] = found;
  state.counters["expanded/query"] = expanded / static_cast<double>(c.problems.size());
  state.counters["cost/optimum"] = found ? ratio / found : 0;
  state.counters["bytes/cell"] = static_cast<double>(XPathGridSearch::kBytesPerCell);
}

void GridTextbook(benchmark::State& state, const std::string& kind) {
  GridCase& c = Case(kind);
  // Built before the clock starts, so preparing the search is not charged to the queries.
  textbook::Search search(c.grid);
  double expanded = 0, seconds = 0;
  int found = 0;
  for (auto _ : state) {
    expanded = 0;
    found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Problem& p : c.problems) {
      const textbook::Result r = search.Find(p.bx, p.by, p.ex, p.ey);
      found += r.found;
      expanded += static_cast<double>(r.expanded);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us/query"] = seconds * 1e6 / static_cast<double>(c.problems.size());
  state.counters["queries"] = static_cast<double>(c.problems.size());
  state.counters["found"] = found;
  state.counters["expanded/query"] = expanded / static_cast<double>(c.problems.size());
  state.counters["bytes/cell"] = static_cast<double>(textbook::Search::kBytesPerCell);
}

// ---- behaviour-tree ticks --------------------------------------------------------------------
constexpr int kNodes = 256;

// The config goes through text and the JSON decoder before the tree is created from it. A failure
// aborts the run, as timing a tree that was not built would give a meaningless number.
std::shared_ptr<XBehavTree> BuildTree(const nlohmann::ordered_json& config) {
  auto parsed = XJsonUtil::DoJsonDecode<XBehavTreeConfig_Json>(config.dump());
  auto tree = std::make_shared<XBehavTree>();
  if (!parsed || !tree->CreateBehavTreeFromConfig(*parsed)) std::abort();
  return tree;
}

// childs and conds refer to other records by id, so a record may name one that is added to the
// list later.
nlohmann::ordered_json Record(int32_t id, const char* type, std::vector<int32_t> childs = {},
                              std::vector<int32_t> conds = {}, std::vector<std::string> args = {}) {
  return {{"id", id}, {"typeName", type}, {"childs", childs}, {"conds", conds}, {"typeArgs", args}};
}

// A selector whose condition is a negation over kNodes native conditions: one step asks each once.
void TreeConditions(benchmark::State& state) {
  // Node 1 is the selector, 2 its condition, and the 256 operands take ids 100 to 355, clear of
  // both.
  std::vector<nlohmann::ordered_json> nodes = {Record(1, "XBTSelector", {}, {2})};
  std::vector<int32_t> operands;
  for (int32_t i = 0; i < kNodes; ++i) {
    operands.push_back(100 + i);
    nodes.push_back(Record(100 + i, "XBTIsAtkInRange"));
  }
  nodes.push_back(Record(2, "XBTCondNot", {}, operands));
  auto tree = BuildTree({{"tree", {{"treeName", "conds"}, {"treeChilds", {1}}, {"treeNodes", nodes}}}});
  XBehavTreeMeta meta;
  for (auto _ : state) tree->DoTreeStepUpdate(meta);
  // Counts nodes rather than steps, as the plain virtual loop does, so the items per second of the
  // two can be compared directly.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNodes);
}

// A parallel of kNodes native tasks: each step enters or executes and exits every task.
void TreeTasks(benchmark::State& state) {
  std::vector<nlohmann::ordered_json> nodes;
  std::vector<int32_t> children;
  for (int32_t i = 0; i < kNodes; ++i) {
    children.push_back(100 + i);
    nodes.push_back(Record(100 + i, "XBTTaskAttack"));
  }
  // The selector is the one top-level node and has the parallel as its single child, which holds
  // the tasks with ids 100 to 355.
  nodes.push_back(Record(1, "XBTSelector", {2}));
  nodes.push_back(Record(2, "XBTParallelAnd", children));
  auto tree = BuildTree({{"tree", {{"treeName", "tasks"}, {"treeChilds", {1}}, {"treeNodes", nodes}}}});
  XBehavTreeMeta meta;
  for (auto _ : state) tree->DoTreeStepUpdate(meta);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNodes);
}

// The reference: as many objects behind a virtual call, asked in a loop. The calls stay real
// indirect calls (the overrides are out of line and two kinds exist), as predictable as a tree's.
struct PlainNode {
  // Needed because the objects are deleted through pointers to this base.
  virtual ~PlainNode() = default;
  virtual bool Ask() = 0;
};
// Changing a member on each call gives the call real work, and the result depends on it.
struct PlainYes final : PlainNode {
  int asked = 0;
  __attribute__((noinline)) bool Ask() override { return ++asked > 0; }
};
struct PlainNo final : PlainNode {
  int asked = 0;
  __attribute__((noinline)) bool Ask() override { return ++asked < 0; }
};
// nodes holds plain pointers to objects that owned keeps alive. They stay valid while owned grows,
// since the objects themselves do not move. The PlainNo is in owned alone and is not part of the
// timed loop.
void VirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainNode>> owned;
  std::vector<PlainNode*> nodes;
  owned.push_back(std::make_unique<PlainNo>());  // another kind exists
  for (int i = 0; i < kNodes; ++i) {
    owned.push_back(std::make_unique<PlainYes>());
    nodes.push_back(owned.back().get());
  }
  benchmark::DoNotOptimize(owned.front()->Ask());
  for (auto _ : state) {
    bool last = false;
    for (PlainNode* node : nodes) last = node->Ask();
    // Uses the result, so the compiler cannot drop the loop as dead code.
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNodes);
}

// ---- a script task -----------------------------------------------------------------------------
constexpr const char* kAgent = "agent = { n = 0 } function agent:tick() self.n = self.n + 1 return 1 end";

void ScriptTask(benchmark::State& state) {
  script::State lua;
  lua.DoString(kAgent);
  auto tree = BuildTree(
      {{"tree",
        {{"treeName", "script"},
         {"treeChilds", {1}},
         {"treeNodes", {Record(1, "XBTSelector", {2}), Record(2, "XBTTaskLuaRet", {}, {}, {"tick"})}}}}});
  XBehavTreeMeta meta;
  // Pushes the agent table for ToTable to read at the top of the stack; the pop afterwards leaves
  // the stack as it was.
  lua_getglobal(lua.L(), "agent");
  meta.InitBTLuaTable(lua.ToTable(lua.L(), -1));
  lua_pop(lua.L(), 1);
  // The task is run directly, which keeps the selector's share out of the measured time. The
  // pointer belongs to the tree, so tree has to live until the loop ends.
  XBehavTreeNode* task = tree->FindBehavTreeNode(2);
  task->OnNodeRun(meta);  // entered: every later run executes the script function
  for (auto _ : state) benchmark::DoNotOptimize(task->OnNodeRun(meta));
  // Lets go of the script table while the Lua state is still open.
  meta.DestroyBTLuaTable();
}

void PlainPcall(benchmark::State& state) {
  script::State lua;
  lua.DoString(kAgent);
  lua_State* L = lua.L();
  lua_getglobal(L, "agent");
  lua_getfield(L, -1, "tick");
  // luaL_ref pops the top value, so the function must be taken first and the agent table beneath
  // it second. Swapping the two lines would store each under the other's name.
  const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  const int table = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    // Function first, then the table as its single argument, which the script receives as self.
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
    if (lua_pcall(L, 1, 1, 0) != 0) std::abort();
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    // Removes the result; without it the Lua stack would grow by one value per iteration.
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
  luaL_unref(L, LUA_REGISTRYINDEX, table);
}

// Keeps each run's time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Stores plain iteration runs and skips aggregates such as a mean, then hands everything on to
  // the normal console output. With repetitions, the last run of a name is the one kept.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints nothing when either benchmark did not run, for example because a filter left it out, or
  // when the reference time is not positive. A ratio without a goal shows a dash.
  void Ratio(const char* what, const std::string& ours, const std::string& reference) const {
    auto a = times.find(ours), b = times.find(reference);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-52s %.3f  (our CPU time / reference CPU time; goal %s)\n", what,
                a->second / b->second, goals.count(what) ? goals.at(what) : "-");
  }
  std::map<std::string, double> times;
  // Keyed by the same text that is passed to Ratio as what. The values are bare pointers, so they
  // must outlive the reporter, as string literals do.
  std::map<std::string, const char*> goals;
};

}  // namespace

int main(int argc, char** argv) {
  for (const char* kind : {"open", "blocked20", "corridors"}) {
    // One iteration already covers all 1,000 queries. Fixing the count also adds /iterations:1 to
    // the benchmark's name, which the lookups at the end of main have to include.
    benchmark::RegisterBenchmark((std::string("Grid/Ours/") + kind).c_str(), GridOurs, kind)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Grid/Textbook/") + kind).c_str(), GridTextbook, kind)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Tree/NativeConditions", TreeConditions);
  benchmark::RegisterBenchmark("Tree/NativeTasks", TreeTasks);
  benchmark::RegisterBenchmark("Tree/PlainVirtualLoop", VirtualLoop);
  benchmark::RegisterBenchmark("Script/TaskNode", ScriptTask);
  benchmark::RegisterBenchmark("Script/PlainPcall", PlainPcall);

  benchmark::Initialize(&argc, argv);
  // Stops on an unknown flag before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  // The ratios below read what this call stored in the reporter, so they have to come after it.
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  for (const char* kind : {"open", "blocked20", "corridors"}) {
    const std::string what = std::string("grid search vs textbook A*, ") + kind;
    reporter.goals[what] = "at most 1.0";
    // Both sides report in milliseconds, so the unit cancels out of the ratio.
    reporter.Ratio(what.c_str(), std::string("Grid/Ours/") + kind + "/iterations:1",
                   std::string("Grid/Textbook/") + kind + "/iterations:1");
  }
  reporter.goals["tree tick per native node (conditions) vs virtual loop"] = "within 2";
  reporter.goals["tree tick per native node (tasks) vs virtual loop"] = "within 2";
  reporter.goals["script task vs plain lua_pcall"] = "within 1.3";
  // Both benchmarks handle kNodes nodes per iteration, so the ratio of iteration times is also the
  // ratio per node: 512 ns against 256 ns prints 2.000.
  reporter.Ratio("tree tick per native node (conditions) vs virtual loop", "Tree/NativeConditions",
                 "Tree/PlainVirtualLoop");
  reporter.Ratio("tree tick per native node (tasks) vs virtual loop", "Tree/NativeTasks",
                 "Tree/PlainVirtualLoop");
  reporter.Ratio("script task vs plain lua_pcall", "Script/TaskNode", "Script/PlainPcall");
  return 0;
}
