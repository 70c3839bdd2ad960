// The UI event system's raycast of every raycaster, over the boot scene's UI root with 10 windows
// on one band, each holding 100 images and 100 rectangle hit areas at seeded places (both
// raycasters on every window), against a plain loop over the same world rectangles in the same
// run: the pointer brought into the world once, a containment test per rectangle, the hits
// sorted by window order and depth. The ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/SortingLayer.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"
#include "ui/XUIRectRaycaster.h"
#include "ui/XUIRectTrans.h"
#include "ui/XUIRootBuilder.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// The scene holds kWindows * 2 * kPerKind = 2,000 rectangles. The "10x200" in the benchmark names
// is plain text, so it has to be edited by hand when these constants change.
constexpr int kWindows = 10;
constexpr int kPerKind = 100;  // images and hit areas per window
constexpr int kPoints = 64;

// With both anchors and the pivot at the parent's lower left corner, the anchored position is the
// rectangle's own lower left corner and sizeDelta is its full size: x 10, y 20, w 30, h 40 covers
// 10..40 by 20..60 in the parent's space.
engine::RectTransform* Place(GameObject* go, GameObject* parent, float x, float y, float w, float h) {
  engine::RectTransform* r = engine::RectTransform::Require(go);
  go->transform()->SetParent(parent->transform(), false);
  r->set_anchorMin({0, 0});
  r->set_anchorMax({0, 0});
  r->set_pivot({0, 0});
  r->set_sizeDelta({w, h});
  r->set_anchoredPosition({x, y});
  return r;
}

struct Scene {
  engine::World world;
  engine::Camera* camera = nullptr;
  engine::EventSystem* es = nullptr;
  std::vector<Vector2> points;
  // The reference's view: each target's world rectangle with its window order and depth.
  struct Box {
    // Lower left and upper right corners. Two corners describe the rectangle fully only while
    // nothing in the scene is rotated.
    float x0, y0, x1, y1;
    int order, depth;
  };
  std::vector<Box> boxes;

  Scene() {
    std::vector<std::string> bands;
    for (const XKVPair& band : XEngineVarient::XSortingLayerList()) bands.push_back(band.name);
    engine::SortingLayer::SetLayers(bands);
    engine::Screen::SetSize(1080, 1920);
    GameObject* uiRoot = GameObject::Create("XUIRoot");
    GameObject* camObj = GameObject::Create("UICamera");
    camObj->transform()->SetParent(uiRoot->transform(), false);
    camera = camObj->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    GameObject* canvasObj = GameObject::Create("UICanvas");
    canvasObj->transform()->SetParent(uiRoot->transform(), false);
    auto* root = XUIRootBuilder::Build(canvasObj, camera);
    ZelmoraLauncher::Zelmora_uiCanvasRoot = engine::Ref<engine::Component>(root);
    es = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    world.Step(1.0 / 60);

    // The fixed seed gives one build the same layout on each run. Windows and query points draw
    // from this one generator, so changing the number of rectangles also moves the points.
    std::mt19937 rng(28);
    // A rectangle can reach x = 1000 + 200 = 1200, past the 1080 wide window, but the query points
    // stay below 1000 by 1800.
    std::uniform_real_distribution<float> px(0, 1000), py(0, 1800), size(20, 200);
    GameObject* layer = root->FindUICanvasLayer("UIWnd")->gameObject();
    for (int w = 0; w < kWindows; ++w) {
      GameObject* go = GameObject::Create("wnd" + std::to_string(w));
      Place(go, layer, 0, 0, 1080, 1920);
      go->AddComponent<engine::Canvas>();
      go->AddComponent<engine::GraphicRaycaster>();
      go->AddComponent<XUIRectRaycaster>();
      go->AddComponent<XUICanvasWnd>()->InitWndStart("UIWnd", true);
      for (int i = 0; i < kPerKind; ++i) {
        Place(GameObject::Create("img"), go, px(rng), py(rng), size(rng), size(rng));
        // The image's object is fetched back as the last child, so this must run before the area
        // is added to the window.
        go->transform()->GetChild(go->transform()->childCount() - 1)->gameObject()->AddComponent<engine::Image>();
        GameObject* area = GameObject::Create("area");
        Place(area, go, px(rng), py(rng), size(rng), size(rng));
        area->AddComponent<XUIRectTrans>();
      }
    }
    world.Step(1.0 / 60);  // the pass numbers the graphics; the areas take their orders
    world.Step(1.0 / 60);
    for (int i = 0; i < kPoints; ++i) points.push_back({px(rng), py(rng)});

    std::vector<engine::Graphic*> graphics;
    std::vector<XUIRectTrans*> areas;
    // Orders and depths are copied once, after the steps above have assigned them. Moving or
    // reordering anything later would leave the plain loop working on old values.
    for (const auto& w : root->FindUICanvasLayer("UIWnd")->layerWndList) {
      const int order = w->sortingOrder();
      for (int c = 0; c < w->transform()->childCount(); ++c) {
        GameObject* child = w->transform()->GetChild(c)->gameObject();
        // Corners run from lower left around the rectangle, so 0 and 2 are opposite and give its
        // extent.
        std::array<engine::Vector3, 4> corners;
        engine::RectTransform::Require(child)->GetWorldCorners(corners);
        int depth = 0;
        if (auto* g = child->GetComponent<engine::Image>()) depth = g->depth();
        if (auto* a = child->GetComponent<XUIRectTrans>()) depth = a->uiRectDepth;
        boxes.push_back({corners[0].x, corners[0].y, corners[2].x, corners[2].y, order, depth});
      }
    }
  }
  // This body runs before the world member is destroyed, so the static root reference is dropped
  // while its component's world still exists.
  ~Scene() {
    ZelmoraLauncher::Zelmora_uiCanvasRoot = {};
    engine::SortingLayer::SetLayers({});
  }
};

// Built on first use and shared by both benchmarks. The library may call a benchmark function
// several times to settle its iteration count, and the scene is not rebuilt for those calls.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

void RaycastAll(benchmark::State& state) {
  Scene& s = TheScene();
  engine::PointerEventData data(s.es);
  std::vector<engine::RaycastResult> hits;
  std::size_t i = 0, total = 0;
  for (auto _ : state) {
    // Points are taken in a cycle: query 64 uses point 0 again.
    data.position = s.points[i++ % s.points.size()];
    s.es->RaycastAll(data, hits);
    total += hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  // Both benchmarks report this average, so close values suggest they find the same hits. Small
  // differences can come from iteration counts that are not multiples of 64.
  state.counters["hits/query"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void PlainLoop(benchmark::State& state) {
  Scene& s = TheScene();
  struct Hit {
    int order, depth, index;
  };
  std::vector<Hit> hits;
  std::size_t i = 0, total = 0;
  for (auto _ : state) {
    const Vector2 screen = s.points[i++ % s.points.size()];
    const engine::Vector3 p = s.camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // Clearing keeps the capacity, so the vector allocates only while it is still growing.
    hits.clear();
    for (std::size_t b = 0; b < s.boxes.size(); ++b) {
      const Scene::Box& box = s.boxes[b];
      // Edges count as inside.
      if (p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1)
        hits.push_back({box.order, box.depth, static_cast<int>(b)});
    }
    // Higher window order comes first, then higher depth: (order 5, depth 2), (5, 7), (6, 1) sorts
    // to (6, 1), (5, 7), (5, 2). The index settles ties, since std::sort does not keep equal
    // elements in place.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      if (a.order != b.order) return a.order > b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.index < b.index;
    });
    total += hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits/query"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the CPU time per iteration under the run's name before the normal console output.
  // Aggregate rows are skipped, and a repeated run overwrites the earlier time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("UI/RaycastAll/10x200", RaycastAll);
  benchmark::RegisterBenchmark("UI/PlainRectLoop/10x200", PlainLoop);
  // Initialize removes the flags it knows from argv, so whatever remains is reported as
  // unrecognized on the next line.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These names must match the registered ones exactly. If a filter leaves out either benchmark,
  // its entry is missing and no ratio is printed.
  auto a = reporter.times.find("UI/RaycastAll/10x200"), b = reporter.times.find("UI/PlainRectLoop/10x200");
  if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
    std::printf("\nratio %-52s %.3f  (our CPU time / reference CPU time; goal within 3)\n",
                "raycast-all vs plain rectangle loop", a->second / b->second);
  return 0;
}
