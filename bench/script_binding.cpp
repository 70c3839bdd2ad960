// The binding runtime against the plain Lua C API in the same run: a member call, a field read
// and write, and returning a new object handle. Each benchmark runs a Lua loop of kCalls
// operations; the ratios bound/plain are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/script/ScriptClass.h"
#include "core/script/ScriptState.h"
#include "engine/Object.h"

namespace {

// Times Lua loops that call a method, read and write a field, or clone an object, both on a class
// bound through script::Registrar and on userdata served by hand-written C functions. A single
// Fixture holds the Lua state, the objects and one Lua function per loop. Run calls such a
// function by name in each iteration, and RatioReporter stores the time under the benchmark's
// name. main looks those names up in pairs, so its table must match them.
constexpr int kCalls = 1000;

// ---- the bound class --------------------------------------------------------------------------
struct Counter {
  double value = 0;
  double Add(double d) { return value += d; }
  Counter Clone() const { return *this; }
};

struct Node : engine::Object {
  std::shared_ptr<Node> child;
  Node* Child() const { return child.get(); }
};

// ---- the plain C API version --------------------------------------------------------------------
struct PlainCounter {
  // Has no initialiser, and lua_newuserdata returns raw memory, so whoever allocates one must set
  // value before Lua sees it.
  double value;
};
// Registry keys of the two metatables. luaL_checkudata raises a Lua error unless the argument
// carries the metatable stored under the key, so the two kinds of object can't share their C
// functions.
constexpr const char* kPlainMeta = "PlainCounter";
constexpr const char* kCallMeta = "PlainCall";

int PlainFieldsAdd(lua_State* L) {
  auto* c = static_cast<PlainCounter*>(luaL_checkudata(L, 1, kPlainMeta));
  c->value += luaL_checknumber(L, 2);
  lua_pushnumber(L, c->value);
  return 1;
}
int PlainAdd(lua_State* L) {
  auto* c = static_cast<PlainCounter*>(luaL_checkudata(L, 1, kCallMeta));
  c->value += luaL_checknumber(L, 2);
  lua_pushnumber(L, c->value);
  return 1;
}
int PlainClone(lua_State* L) {
  auto* c = static_cast<PlainCounter*>(luaL_checkudata(L, 1, kCallMeta));
  auto* copy = static_cast<PlainCounter*>(lua_newuserdata(L, sizeof(PlainCounter)));
  *copy = *c;
  luaL_getmetatable(L, kCallMeta);
  lua_setmetatable(L, -2);
  return 1;
}
int PlainIndex(lua_State* L) {
  auto* c = static_cast<PlainCounter*>(luaL_checkudata(L, 1, kPlainMeta));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "value") == 0) {
    lua_pushnumber(L, c->value);
    return 1;
  }
  // Three values are pushed here, but return 1 passes only the top one to Lua, which drops the
  // rest. An unknown key yields nil.
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "methods");
  lua_getfield(L, -1, key);
  return 1;
}
int PlainNewIndex(lua_State* L) {
  auto* c = static_cast<PlainCounter*>(luaL_checkudata(L, 1, kPlainMeta));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "value") == 0)
    c->value = luaL_checknumber(L, 3);
  else
    return luaL_error(L, "no field %s", key);
  return 0;
}

// Two metatables: the call object's __index is its method table (the fastest plain form), the
// field object's __index/__newindex are C functions.
void InstallPlain(lua_State* L) {
  // Each lua_setfield at -2 pops a value into the table just below it: first the functions into
  // the method table, then that table into the metatable. The final pop leaves the stack as it
  // was.
  luaL_newmetatable(L, kCallMeta);
  lua_newtable(L);
  lua_pushcfunction(L, PlainAdd);
  lua_setfield(L, -2, "Add");
  lua_pushcfunction(L, PlainClone);
  lua_setfield(L, -2, "Clone");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  luaL_newmetatable(L, kPlainMeta);
  lua_newtable(L);
  lua_pushcfunction(L, PlainFieldsAdd);
  lua_setfield(L, -2, "Add");
  // A C function takes the __index slot here, so the method table goes under a key of its own,
  // which PlainIndex reads by the same name.
  lua_setfield(L, -2, "methods");
  lua_pushcfunction(L, PlainIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, PlainNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pop(L, 1);
  for (auto [global, meta] : {std::pair{"plain", kCallMeta}, {"plainFields", kPlainMeta}}) {
    auto* c = static_cast<PlainCounter*>(lua_newuserdata(L, sizeof(PlainCounter)));
    c->value = 0;
    luaL_getmetatable(L, meta);
    lua_setmetatable(L, -2);
    lua_setglobal(L, global);
  }
}

struct Fixture {
  script::State state;
  std::shared_ptr<Node> root = std::make_shared<Node>();
  Fixture() {
    lua_State* L = state.L();
    script::Registrar r(state);
    r.BeginModule(nullptr);
    r.BeginClass<Counter>("Counter")
        .Func<&Counter::Add>("Add")
        .Func<&Counter::Clone>("Clone")
        .New<script::Ctor<>>()
        .Var<&Counter::value>("value")
        .End();
    r.BeginClass<Node>("Node").Func<&Node::Child>("Child").End();
    r.EndModule();
    InstallPlain(L);
    state.DoString("bound = Counter.New()");
    script::Push(L, engine::Ref<Node>(root));
    lua_setglobal(L, "node");
    // N has to be set before the next chunk runs, since that chunk copies it once into a local
    // that the functions capture.
    state.DoString("N = " + std::to_string(kCalls));
    state.DoString(R"(
      local src = [[
        local N = N
        function boundCall() local o = bound for i = 1, N do o:Add(1) end end
        function plainCall() local o = plain for i = 1, N do o:Add(1) end end
        function plainFieldsCall() local o = plainFields for i = 1, N do o:Add(1) end end
        function boundField() local o = bound for i = 1, N do o.value = o.value + 1 end end
        function plainField() local o = plainFields for i = 1, N do o.value = o.value + 1 end end
        function boundNew() local o = bound local c for i = 1, N do c = o:Clone() end end
        function plainNew() local o = plain local c for i = 1, N do c = o:Clone() end end
      ]]
      assert(loadstring(src))()
    )");
  }
};

// Built at the first call, which Run makes before its timed loop, so set-up isn't measured. Later
// benchmarks reuse the same objects, whose values keep growing, and garbage left by clones may be
// collected during another loop.
Fixture& F() {
  static Fixture f;
  return f;
}

void Run(benchmark::State& st, const char* fn) {
  lua_State* L = F().state.L();
  for (auto _ : st) {
    lua_getglobal(L, fn);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      // A failed lua_pcall leaves one message on the stack. It is handed over before the pop,
      // after which Lua may free the string. SkipWithError doesn't leave the loop by itself, hence
      // the break.
      st.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  // One iteration is a whole Lua loop, so 3 iterations count as 3,000 items.
  st.SetItemsProcessed(st.iterations() * kCalls);
}

void BM_Plain_MemberCall(benchmark::State& st) { Run(st, "plainCall"); }
void BM_Bound_MemberCall(benchmark::State& st) { Run(st, "boundCall"); }
// A plain class with fields needs a C __index too, which then finds the method.
void BM_PlainWithFields_MemberCall(benchmark::State& st) { Run(st, "plainFieldsCall"); }
void BM_Plain_FieldReadWrite(benchmark::State& st) { Run(st, "plainField"); }
void BM_Bound_FieldReadWrite(benchmark::State& st) { Run(st, "boundField"); }
void BM_Plain_NewHandle(benchmark::State& st) { Run(st, "plainNew"); }
void BM_Bound_NewHandle(benchmark::State& st) { Run(st, "boundNew"); }
BENCHMARK(BM_Plain_MemberCall);
BENCHMARK(BM_Bound_MemberCall);
BENCHMARK(BM_PlainWithFields_MemberCall);
BENCHMARK(BM_Plain_FieldReadWrite);
BENCHMARK(BM_Bound_FieldReadWrite);
BENCHMARK(BM_Plain_NewHandle);
BENCHMARK(BM_Bound_NewHandle);

// Keeps each run's time per iteration to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  // Run here is the reporter's nested type, which hides the function above. A later run with the
  // same name overwrites the earlier time, and the base call still prints the table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const struct {
    const char* what;
    const char* plain;
    const char* bound;
    double goal;
  } pairs[] = {{"member call", "BM_Plain_MemberCall", "BM_Bound_MemberCall", 1.3},
               {"member call (fields)", "BM_PlainWithFields_MemberCall", "BM_Bound_MemberCall", 1.3},
               {"field read and write", "BM_Plain_FieldReadWrite", "BM_Bound_FieldReadWrite", 2.0},
               {"new object handle", "BM_Plain_NewHandle", "BM_Bound_NewHandle", 1.3}};
  for (const auto& p : pairs) {
    auto a = reporter.times.find(p.plain);
    auto b = reporter.times.find(p.bound);
    // A benchmark left out by a filter has no entry, so its pair is skipped. With plain at 20 and
    // bound at 24 the line shows 1.20x; the goal is only printed and doesn't affect the exit code.
    if (a == reporter.times.end() || b == reporter.times.end() || a->second <= 0) continue;
    std::printf("ratio %-22s bound/plain = %.2fx (goal %.1fx)\n", p.what, b->second / a->second, p.goal);
  }
  benchmark::Shutdown();
  return 0;
}
