// The UI event system's raycasts and the pointer module: what a pointer hits, in which order,
// and the events injected touches and the mouse give.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/PolygonCollider2D.h"
#include "engine/tests/UITestKit.h"
#include "engine/ui/Display.h"
#include "engine/ui/EventHandlers.h"

namespace {

using engine::Canvas;
using engine::GameObject;
using engine::Image;
using engine::RaycastResult;
using engine::Vector2;

struct Raycasts : uikit::UiWorld {
  GameObject* esObj = GameObject::Create("EventSystem");
  engine::EventSystem* es = esObj->AddComponent<engine::EventSystem>();
  std::vector<RaycastResult> results;

  std::vector<std::string> HitsAt(Vector2 p) {
    engine::PointerEventData data(es);
    data.position = p;
    es->RaycastAll(data, results);
    std::vector<std::string> names;
    for (const auto& r : results) names.push_back(r.gameObject->name());
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(Raycasts, GraphicsUnderThePointerComeDeepestFirst) {
  Canvas* canvas = OverlayCanvas("canvas");
  ImageAt("low", canvas->gameObject(), {0, 0, 100, 100});
  Image* mid = ImageAt("mid", canvas->gameObject(), {0, 0, 100, 100});
  ImageAt("high", canvas->gameObject(), {50, 50, 100, 100});
  Image* off = ImageAt("off", canvas->gameObject(), {0, 0, 100, 100});
  off->set_raycastTarget(false);
  Image* disabled = ImageAt("disabled", canvas->gameObject(), {0, 0, 100, 100});
  disabled->set_enabled(false);
  Frame();

  EXPECT_EQ(HitsAt({60, 60}), (Names{"high", "mid", "low"}));
  EXPECT_EQ(results[0].depth, 2);
  EXPECT_EQ(results[0].index, 0);
  EXPECT_EQ(results[2].index, 2);
  EXPECT_EQ(HitsAt({10, 10}), (Names{"mid", "low"}));
  // Min edges are in, max edges out.
  EXPECT_EQ(HitsAt({100, 10}), Names{});
  EXPECT_EQ(HitsAt({0, 0}), (Names{"mid", "low"}));
  mid->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(HitsAt({10, 10}), Names{"low"});
}

TEST_F(Raycasts, ThePointerMustBeOnTheCanvasDisplayAndInsideTheViewport) {
  Canvas* canvas = OverlayCanvas("canvas");
  ImageAt("wide", canvas->gameObject(), {900, 0, 200, 100});
  Frame();
  // The viewport's edges 0 and 1 are inside; beyond them nothing is tested.
  EXPECT_EQ(HitsAt({1000, 10}), Names{"wide"});
  EXPECT_EQ(HitsAt({1000.5f, 10}), Names{});

  // With a second display to the right, a pointer there is on display 1.
  ImageAt("left", canvas->gameObject(), {0, 0, 100, 100});
  engine::Display::AddDisplay(640, 480);
  EXPECT_EQ(engine::Display::RelativeMouseAt({1010, 20, 0}), engine::Vector3(10, 20, 1));
  EXPECT_EQ(HitsAt({1050, 10}), Names{});
  canvas->set_targetDisplay(1);
  Frame();
  EXPECT_EQ(HitsAt({1050, 10}), Names{"left"});  // (50, 10) of display 1
  EXPECT_EQ(HitsAt({50, 10}), Names{});
}

TEST_F(Raycasts, AGraphicFacingAwayCountsOnlyWhenReversedOnesAreKept) {
  Canvas* canvas = OverlayCanvas("canvas");
  Image* back = ImageAt("back", canvas->gameObject(), {200, 0, 100, 100});
  back->transform()->set_localRotation(engine::Quaternion::Euler(0, 180, 0));
  Frame();
  EXPECT_EQ(HitsAt({150, 50}), Names{});  // mirrored about its pivot: it covers x from 100 to 200
  canvas->GetComponent<engine::GraphicRaycaster>()->set_ignoreReversedGraphics(false);
  EXPECT_EQ(HitsAt({150, 50}), Names{"back"});
  EXPECT_EQ(HitsAt({100, 50}), Names{});  // the local min edge, now on the right, is the one kept
  EXPECT_EQ(HitsAt({200, 50}), Names{"back"});
}

TEST_F(Raycasts, CameraCanvasesGiveDistancesAndWorldPoints) {
  auto* cam = GameObject::Create("cam")->AddComponent<engine::Camera>();
  Canvas* canvas = OverlayCanvas("canvas");
  canvas->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
  canvas->set_worldCamera(cam);
  canvas->set_planeDistance(10);
  Stretched("full", canvas->gameObject())->AddComponent<Image>();
  Image* far = ImageAt("far", canvas->gameObject(), {0, 0, 100, 100});
  far->transform()->set_position({0, 0, 2000});  // beyond the far plane (1000)
  Frame();
  EXPECT_EQ(HitsAt({500, 400}), Names{"full"});
  EXPECT_NEAR(results[0].distance, 10.0f, 1e-4f);
  EXPECT_EQ(results[0].worldPosition, engine::Vector3(0, 0, 10));
  EXPECT_EQ(results[0].worldNormal, engine::Vector3(0, 0, -1));
}

TEST_F(Raycasts, HitsOfAllRaycastersAreSortedByAStrictWeakOrder) {
  auto hit = [](float camDepth, int prio, int layer, int order, int depth, float distance, float index) {
    RaycastResult r;
    r.key.cameraDepth = camDepth;
    r.key.sortOrderPriority = prio;
    r.key.layerValue = layer;
    r.sortingOrder = order;
    r.depth = depth;
    r.distance = distance;
    r.index = index;
    return r;
  };
  const float none = std::numeric_limits<float>::infinity();
  // Each row: the hit that comes first, then the other.
  const RaycastResult rows[][2] = {
      {hit(2, 0, 0, 0, 0, 0, 1), hit(1, 0, 5, 5, 5, 0, 0)},      // camera depth, higher first
      {hit(none, 0, 0, 0, 0, 0, 1), hit(9, 0, 5, 5, 5, 0, 0)},   // no camera: over every camera
      {hit(1, 3, 0, 0, 0, 0, 1), hit(1, 2, 5, 5, 5, 0, 0)},      // raycaster priority
      {hit(1, 0, 4, 0, 0, 0, 1), hit(1, 0, 3, 9, 9, 0, 0)},      // layer value
      {hit(1, 0, 3, 9, 0, 0, 1), hit(1, 0, 3, 8, 9, 0, 0)},      // sorting order
      {hit(1, 0, 3, 9, 7, 0, 1), hit(1, 0, 3, 9, 3, 0, 0)},      // depth
      {hit(1, 0, 3, 9, 7, 1, 1), hit(1, 0, 3, 9, 7, 2, 0)},      // distance, lower first
      {hit(1, 0, 3, 9, 7, 1, 0), hit(1, 0, 3, 9, 7, 1, 1)},      // index
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(engine::EventSystem::RaycastBefore(row[0], row[1]));
    EXPECT_FALSE(engine::EventSystem::RaycastBefore(row[1], row[0]));
    EXPECT_FALSE(engine::EventSystem::RaycastBefore(row[0], row[0]));
  }

  // Canvases of one camera: the higher window's image comes first though the lower one's is
  // deeper, and a lower layer comes last whatever its order.
  auto* cam = GameObject::Create("cam")->AddComponent<engine::Camera>();
  auto camCanvas = [cam](const char* name, int order, const char* layer) {
    Canvas* c = OverlayCanvas(name, order, layer);
    c->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
    c->set_worldCamera(cam);
    return c;
  };
  Canvas* low = camCanvas("lowWnd", 100, "UIWnd");
  Canvas* high = camCanvas("highWnd", 200, "UIWnd");
  Canvas* below = camCanvas("below", 900, "UIBottom");
  for (Canvas* c : {low, high, below}) Stretched(c->gameObject()->name() + ".bg", c->gameObject())->AddComponent<Image>();
  Stretched("lowWnd.top", low->gameObject())->AddComponent<Image>();
  Frame();
  EXPECT_EQ(HitsAt({10, 10}), (Names{"highWnd.bg", "lowWnd.top", "lowWnd.bg", "below.bg"}));
  // Between overlay canvases the raycasters' priority, their sorting order, comes first.
  for (Canvas* c : {low, high, below}) c->set_renderMode(engine::RenderMode::ScreenSpaceOverlay);
  Frame();
  EXPECT_EQ(HitsAt({10, 10}), (Names{"below.bg", "highWnd.bg", "lowWnd.top", "lowWnd.bg"}));
}

// Records the events it hears as "event:object".
struct Listener : engine::MonoBehaviour,
                  engine::IPointerDownHandler,
                  engine::IPointerUpHandler,
                  engine::IPointerClickHandler,
                  engine::IPointerEnterHandler,
                  engine::IPointerExitHandler {
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) { log->push_back(std::string(what) + ":" + gameObject()->name()); }
  void OnPointerDown(engine::PointerEventData&) override { Note("down"); }
  void OnPointerUp(engine::PointerEventData&) override { Note("up"); }
  void OnPointerClick(engine::PointerEventData&) override { Note("click"); }
  void OnPointerEnter(engine::PointerEventData&) override { Note("enter"); }
  void OnPointerExit(engine::PointerEventData&) override { Note("exit"); }
};
struct Dragger : engine::MonoBehaviour,
                 engine::IInitializePotentialDragHandler,
                 engine::IBeginDragHandler,
                 engine::IDragHandler,
                 engine::IEndDragHandler,
                 engine::IScrollHandler {
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) { log->push_back(std::string(what) + ":" + gameObject()->name()); }
  void OnInitializePotentialDrag(engine::PointerEventData&) override { Note("potential"); }
  void OnBeginDrag(engine::PointerEventData&) override { Note("begin"); }
  void OnDrag(engine::PointerEventData&) override { Note("drag"); }
  void OnEndDrag(engine::PointerEventData&) override { Note("end"); }
  void OnScroll(engine::PointerEventData& e) override { Note(e.scrollDelta.y > 0 ? "scroll+" : "scroll-"); }
};
struct Dropper : engine::MonoBehaviour, engine::IDropHandler {
  std::vector<std::string>* log = nullptr;
  void OnDrop(engine::PointerEventData&) override { log->push_back("drop:" + gameObject()->name()); }
};

struct Pointers : Raycasts {
  std::vector<std::string> log;
  GameObject* list = nullptr;  // drags
  GameObject* button = nullptr;  // presses and clicks, its icon under it has no handler
  GameObject* icon = nullptr;
  GameObject* target = nullptr;  // takes drops

  Pointers() {
    esObj->AddComponent<engine::PointerInputModule>();
    Canvas* canvas = OverlayCanvas("canvas");
    list = ImageAt("list", canvas->gameObject(), {0, 0, 500, 500})->gameObject();
    list->AddComponent<Dragger>()->log = &log;
    button = ImageAt("button", list, {0, 0, 100, 100})->gameObject();
    button->AddComponent<Listener>()->log = &log;
    icon = ImageAt("icon", button, {0, 0, 50, 50})->gameObject();
    target = ImageAt("target", canvas->gameObject(), {600, 0, 100, 100})->gameObject();
    target->AddComponent<Dropper>()->log = &log;
    Frame();
  }
  // The module tells the objects under its pointers that they left when it goes: before the log.
  ~Pointers() override { engine::DestroyImmediate(esObj); }
  void Touch(engine::TouchPhase phase, Vector2 at) {
    engine::Touch t;
    t.fingerId = 0;
    t.phase = phase;
    t.position = at;
    engine::Input::InjectTouch(t);
    Frame();
  }
};

TEST_F(Pointers, ATapPressesAndClicksTheNearestHandlersAboveTheHit) {
  Touch(engine::TouchPhase::Began, {10, 10});
  Touch(engine::TouchPhase::Ended, {10, 10});
  EXPECT_EQ(log, (Names{"enter:button", "down:button", "potential:list", "up:button", "click:button",
                        "exit:button"}));
}

TEST_F(Pointers, DragsBeginPastTheThresholdAndRuleOutTheClick) {
  Touch(engine::TouchPhase::Began, {10, 10});
  Touch(engine::TouchPhase::Moved, {15, 13});  // 5.8 px: under the threshold of 10
  EXPECT_EQ(log, (Names{"enter:button", "down:button", "potential:list"}));
  log.clear();
  Touch(engine::TouchPhase::Moved, {20, 10});  // 10 px from the press
  Touch(engine::TouchPhase::Moved, {30, 10});
  // The drag goes to the list; the button, pressed but not dragged, is released.
  EXPECT_EQ(log, (Names{"begin:list", "up:button", "drag:list", "drag:list"}));
  log.clear();
  Touch(engine::TouchPhase::Moved, {650, 50});
  Touch(engine::TouchPhase::Ended, {650, 50});
  EXPECT_EQ(log, (Names{"exit:button", "drag:list", "drop:target", "end:list"}));

  // Back at the button, a release without a drag clicks; a drag back onto it does not.
  log.clear();
  Touch(engine::TouchPhase::Began, {10, 10});
  Touch(engine::TouchPhase::Moved, {40, 10});
  Touch(engine::TouchPhase::Moved, {10, 10});
  Touch(engine::TouchPhase::Ended, {10, 10});
  EXPECT_EQ(std::count(log.begin(), log.end(), "click:button"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "end:list"), 1);
}

TEST_F(Pointers, TheMouseEntersExitsAndScrollsWhenNoFingerIsDown) {
  engine::Input::InjectMousePosition({10, 10, 0});
  Frame();
  engine::Input::InjectMousePosition({650, 10, 0});
  Frame();
  EXPECT_EQ(log, (Names{"enter:button", "exit:button"}));
  log.clear();
  engine::Input::InjectMousePosition({10, 10, 0});
  engine::Input::InjectAxis("Mouse ScrollWheel", 1);
  Frame();
  engine::Input::InjectMousePosition({10, 10, 0});
  engine::Input::InjectKeyDown(engine::KeyCode::Mouse0);
  Frame();
  engine::Input::InjectMousePosition({10, 10, 0});
  engine::Input::InjectKeyUp(engine::KeyCode::Mouse0);
  Frame();
  EXPECT_EQ(log, (Names{"enter:button", "scroll+:list", "down:button", "potential:list", "up:button",
                        "click:button"}));
  EXPECT_TRUE(es->IsPointerOverGameObject());
}

TEST(PolygonCollider, PointsInsideItsPathsThroughItsTransform) {
  engine::World world;
  auto* poly = GameObject::Create("poly")->AddComponent<engine::PolygonCollider2D>();
  poly->set_points({{0, 0}, {4, 0}, {0, 4}});
  poly->transform()->set_position({10, 0, 0});
  poly->transform()->set_localScale({2, 2, 1});
  EXPECT_TRUE(poly->OverlapPoint({12, 2}));
  EXPECT_FALSE(poly->OverlapPoint({17, 7}));  // beyond the hypotenuse
  EXPECT_FALSE(poly->OverlapPoint({1, 1}));
  // A second path inside the first is a hole.
  poly->set_pathCount(2);
  poly->SetPath(1, {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}});
  EXPECT_FALSE(poly->OverlapPoint({11.5f, 1.5f}));
  poly->set_enabled(false);
  EXPECT_FALSE(poly->OverlapPoint({12, 6}));
}

}  // namespace
