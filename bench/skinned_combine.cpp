// The skinned mesh combiner against plain loops in the same run:
// - combining 50 skinned meshes of 1,200 vertices (60,000 in all; four bones each out of 20
//   shared) beside a naive loop concatenating the same arrays with shifted indices (goal: within
//   1.5x);
// - removing one of the 50 beside combining the other 49 afresh (goal: at most 0.6x).
// Every combined array is allocated once per combine, at its final size, by construction.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "render/XSkinnedCombineSimple.h"
#include "render/tests/SkinTestKit.h"

namespace {

// Builds small skinned meshes and times three ways of joining them: plain vector appends,
// XSkinnedCombineSimple from an empty start, and the same combiner dropping one mesh from a
// finished result. Each benchmark function makes its own Scene before its timed loop, so set-up
// isn't measured and no combined state passes between benchmarks. RatioReporter keeps the times by
// benchmark name, and main divides them in pairs after the runs.
constexpr int kObjects = 50;

// world is declared first, so it exists before the skeleton, sources and target are made, and it
// is destroyed after the other members.
struct Scene {
  engine::World world;
  skintest::Skeleton skel{20};
  std::vector<std::shared_ptr<engine::Material>> mats{engine::Material::Create("a"), engine::Material::Create("b")};
  std::vector<engine::GameObject*> sources;
  engine::SkinnedMeshRenderer* target = engine::GameObject::Create("combined")->AddComponent<engine::SkinnedMeshRenderer>();
  Scene() {
    for (int i = 0; i < kObjects; ++i) {
      // Steps of 5 around 20 bones give four different ones: mesh 7 uses 7, 12, 17 and 2. Mesh 12
      // uses the same four in another order, so the meshes overlap heavily in bones.
      const std::vector<int> bones{i % 20, (i + 5) % 20, (i + 10) % 20, (i + 15) % 20};
      auto mesh = skintest::Cylinder(skel, bones, 30, 40);  // 1,200 vertices
      // One tangent per vertex, 30 x 40 = 1,200; this count must follow the cylinder's arguments.
      mesh->set_tangents(std::vector<engine::Vector4>(1200, {1, 0, 0, 1}));
      sources.push_back(skintest::Source("s" + std::to_string(i), skel, mesh, bones, mats));
    }
  }
};

// The same channels concatenated, indices shifted, with no records, bone merging or checks.
void BM_Plain_Concatenate(benchmark::State& st) {
  Scene scene;
  for (auto _ : st) {
    // The first pass only adds up sizes, so the reserves below can spare the appends from
    // reallocating. The vectors live inside the loop, so their allocation and release are timed
    // too.
    std::size_t verts = 0, tris = 0;
    for (auto* go : scene.sources) {
      const engine::Mesh& m = *go->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh();
      verts += m.vertices().size();
      tris += m.GetTriangles(0).size() + m.GetTriangles(1).size();
    }
    std::vector<engine::Vector3> pos, nrm;
    std::vector<engine::Vector4> tan;
    std::vector<engine::Vector2> uv;
    std::vector<engine::BoneWeight> weights;
    std::vector<int> indices;
    pos.reserve(verts), nrm.reserve(verts), tan.reserve(verts), uv.reserve(verts), weights.reserve(verts);
    indices.reserve(tris);
    for (auto* go : scene.sources) {
      const engine::Mesh& m = *go->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh();
      // Read before this mesh's vertices are appended, when it equals the index of its first
      // vertex. The second mesh starts at 1,200, so its index 5 becomes 1,205.
      const int base = static_cast<int>(pos.size());
      pos.insert(pos.end(), m.vertices().begin(), m.vertices().end());
      nrm.insert(nrm.end(), m.normals().begin(), m.normals().end());
      tan.insert(tan.end(), m.tangents().begin(), m.tangents().end());
      uv.insert(uv.end(), m.uv().begin(), m.uv().end());
      weights.insert(weights.end(), m.boneWeights().begin(), m.boneWeights().end());
      for (int s = 0; s < 2; ++s)
        for (int i : m.GetTriangles(s)) indices.push_back(i + base);
    }
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
}

void BM_Combine_Fifty(benchmark::State& st) {
  Scene scene;
  XSkinnedCombineSimple simple;
  simple.SetSkinnedRender(scene.target);
  for (auto _ : st) {
    // Clears the previous iteration's result so that each pass combines all the meshes again; its
    // cost is part of the measured time.
    simple.Reset();
    simple.DoModifyCombine(&scene.sources, nullptr, false);
    benchmark::DoNotOptimize(simple.arrRVerts.data());
  }
}

void BM_Combine_RemoveOne(benchmark::State& st) {
  Scene scene;
  XSkinnedCombineSimple simple;
  simple.SetSkinnedRender(scene.target);
  simple.DoModifyCombine(&scene.sources, nullptr, false);
  const std::vector<engine::GameObject*> one{scene.sources[kObjects / 2]};
  for (auto _ : st) {
    simple.DoModifyCombine(nullptr, &one, false);
    // The mesh is put back with the clock stopped, so the next pass again removes one from a full
    // set and only the removal counts.
    st.PauseTiming();
    simple.DoModifyCombine(&one, nullptr, false);
    st.ResumeTiming();
  }
}

void BM_Combine_FortyNineAfresh(benchmark::State& st) {
  Scene scene;
  XSkinnedCombineSimple simple;
  simple.SetSkinnedRender(scene.target);
  std::vector<engine::GameObject*> rest = scene.sources;
  // Leaves out the same mesh as the removal benchmark, so both end with the same 49 meshes, 58,800
  // vertices.
  rest.erase(rest.begin() + kObjects / 2);
  for (auto _ : st) {
    simple.Reset();
    simple.DoModifyCombine(&rest, nullptr, false);
    benchmark::DoNotOptimize(simple.arrRVerts.data());
  }
}

BENCHMARK(BM_Plain_Concatenate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Combine_Fifty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Combine_RemoveOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Combine_FortyNineAfresh)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Gives 0 when either time is absent, as after a filter, or the divisor isn't positive; main's
  // conditions take 0 as false and print nothing. 6 ms over 4 ms gives 1.5.
  double Ratio(const char* num, const char* den) const {
    auto a = times.find(num), b = times.find(den);
    return a != times.end() && b != times.end() && b->second > 0 ? a->second / b->second : 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (double r = reporter.Ratio("BM_Combine_Fifty", "BM_Plain_Concatenate"))
    std::printf("ratio combining %d meshes / plain concatenation = %.2fx (goal at most 1.5x)\n", kObjects, r);
  if (double r = reporter.Ratio("BM_Combine_RemoveOne", "BM_Combine_FortyNineAfresh"))
    std::printf("ratio removing one of %d / combining %d afresh = %.2fx (goal at most 0.6x)\n", kObjects,
                kObjects - 1, r);
  benchmark::Shutdown();
  return 0;
}
