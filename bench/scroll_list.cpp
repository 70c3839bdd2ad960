// The virtual list flung end to end: a column of 50-high items, 20 in a 1000-high view, moving
// at a fixed 3000 units a second (one item a frame at 60 frames a second, no deceleration) and
// refreshed to the top when it reaches the end. Each iteration is one frame of the world. The
// reference in the same run is the naive list: the same view over a column group holding every
// item, its content moved to the same positions each frame. Printed at the end: the time per
// frame against the naive list (goal: at least 50 times faster), 100,000 entries against 1,000
// (goal: within 1.5), and the pool's copies at both sizes (goal: the same, and no more than the
// pool's initial copies plus what the view, its margins and one line hold).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "ui/XUIScrollRect.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

constexpr float kItem = 50;
constexpr float kView = 1000;
constexpr float kSpeed = 3000;
constexpr double kDt = 1.0 / 60.0;

RectTransform* Place(GameObject* go, GameObject* parent, float w, float h) {
  RectTransform* r = RectTransform::Require(go);
  go->transform()->SetParent(parent->transform(), false);
  r->set_anchorMin({0, 0});
  r->set_anchorMax({0, 0});
  r->set_pivot({0, 0});
  r->set_sizeDelta({w, h});
  return r;
}

GameObject* Item(const std::string& name) {
  GameObject* go = GameObject::Create(name);
  RectTransform::Require(go)->set_sizeDelta({200, kItem});
  go->AddComponent<engine::Image>();
  auto* e = go->AddComponent<engine::LayoutElement>();
  e->set_preferredWidth(200);
  e->set_preferredHeight(kItem);
  return go;
}

// One world for the process (the engine allows one); each benchmark's objects are built under
// one canvas, and the canvas of the one before goes first, so a frame steps only its own list.
engine::World& TheWorld() {
  static engine::World world;
  return world;
}

struct Scene {
  GameObject* canvas = nullptr;
  virtual ~Scene() {
    if (engine::IsAlive(canvas)) engine::DestroyImmediate(canvas);
  }
};

struct ListScene : Scene {
  engine::World& world = TheWorld();
  XUIScrollRect* list = nullptr;
  int count = 0;
  int initialCopies = 0;
  int maxCopies = 0;

  explicit ListScene(int n) : count(n) {
    engine::Screen::SetSize(1080, 1920);
    canvas = GameObject::Create("canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* view = GameObject::Create("list");
    Place(view, canvas, 200, kView);
    GameObject* tpl = Item(XUIScrollRect::ITEM_TEMPLATE_NAME);
    tpl->transform()->SetParent(view->transform(), false);
    GameObject* root = GameObject::Create(XUIScrollRect::ITEM_ROOT_NAME);
    Place(root, view, 10, 10);
    auto* column = root->AddComponent<engine::VerticalLayoutGroup>();
    column->set_childForceExpandHeight(false);
    list = view->AddComponent<XUIScrollRect>();
    list->set_decelerationRate(1);
    list->dataTotalCount = n;
    world.Step(kDt);
    initialCopies = Copies();
    Restart();
  }
  int Copies() const { return list->csItemPool->GetPoolChildCount() + list->csItemPool->objectOutCount; }
  void Restart() {
    list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Top, 0, XUIScrollRect::ScrollTo::None, false);
    world.Step(kDt);
  }
  void Frame() {
    if (list->dataPosTail() >= count - 1) Restart();
    list->set_velocity({0, kSpeed});
    world.Step(kDt);
    maxCopies = std::max(maxCopies, Copies());
  }
};

struct NaiveScene : Scene {
  engine::World& world = TheWorld();
  RectTransform* content = nullptr;
  float y = 0;
  float end = 0;

  explicit NaiveScene(int n) {
    engine::Screen::SetSize(1080, 1920);
    canvas = GameObject::Create("canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* view = GameObject::Create("list");
    Place(view, canvas, 200, kView);
    GameObject* c = GameObject::Create("content");
    content = Place(c, view, 200, 10);
    content->set_anchorMin({0, 1});
    content->set_anchorMax({0, 1});
    content->set_pivot({0, 1});
    content->set_anchoredPosition({0, 0});
    auto* column = c->AddComponent<engine::VerticalLayoutGroup>();
    column->set_childForceExpandHeight(false);
    auto* fitter = c->AddComponent<engine::ContentSizeFitter>();
    fitter->set_verticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < n; ++i) Item("item{" + std::to_string(i) + "}")->transform()->SetParent(c->transform(), false);
    end = static_cast<float>(n) * kItem - kView;
    world.Step(kDt);
  }
  void Frame() {
    y += kSpeed * static_cast<float>(kDt);
    if (y > end) y = 0;
    content->set_anchoredPosition({0, y});
    world.Step(kDt);
  }
};

// The scene of the running benchmark, by name.
template <class S>
S& SceneFor(const std::string& key, int n) {
  static std::string current;
  static std::unique_ptr<Scene> scene;
  if (current != key || !scene) {
    scene.reset();
    scene = std::make_unique<S>(n);
    current = key;
  }
  return static_cast<S&>(*scene);
}

std::map<int, int> gCopies;
int gBoundCopies = 0;

void VirtualList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ListScene& scene = SceneFor<ListScene>("virtual" + std::to_string(n), n);
  for (auto _ : state) scene.Frame();
  gCopies[n] = scene.maxCopies;
  // the initial copies, or the view, its two 200 margins, a line cut at each end and one more
  gBoundCopies = std::max(scene.initialCopies, static_cast<int>(std::ceil((kView + 400) / kItem)) + 2);
  state.counters["copies"] = scene.maxCopies;
  state.counters["live"] = scene.list->GetInDrawItemCount();
}

void NaiveList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  NaiveScene& scene = SceneFor<NaiveScene>("naive" + std::to_string(n), n);
  for (auto _ : state) scene.Frame();
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("ScrollList/Virtual", VirtualList)->Arg(1000)->Arg(100000);
  benchmark::RegisterBenchmark("ScrollList/NaiveColumn", NaiveList)->Arg(100000)->Iterations(200);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto t = [&](const char* name) {
    auto it = reporter.times.find(name);
    return it == reporter.times.end() ? 0.0 : it->second;
  };
  const double small = t("ScrollList/Virtual/1000"), big = t("ScrollList/Virtual/100000");
  const double naive = t("ScrollList/NaiveColumn/100000/iterations:200");
  if (big > 0 && naive > 0)
    std::printf("\nratio %-52s %.1f  (naive CPU time / ours; goal at least 50)\n", "naive column vs virtual list, 100000",
                naive / big);
  if (small > 0 && big > 0)
    std::printf("ratio %-52s %.3f  (goal within 1.5)\n", "virtual list 100000 vs 1000 entries", big / small);
  std::printf("copies %-51s %d at 1000, %d at 100000  (goal: equal, at most %d)\n", "pool copies", gCopies[1000],
              gCopies[100000], gBoundCopies);
  return 0;
}
