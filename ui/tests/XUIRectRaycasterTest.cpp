// Rectangle hit areas and the shaped hit tests of windows: what a pointer hits, in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/PolygonCollider2D.h"
#include "engine/ui/Display.h"
#include "engine/ui/Image.h"
#include "ui/NonRectangularButtonImage.h"
#include "ui/XUIHoleImage.h"
#include "ui/XUIHoleMask.h"
#include "ui/XUIImgEmpty.h"
#include "ui/tests/UIWindowsKit.h"

namespace {

using engine::GameObject;
using Names = std::vector<std::string>;

struct Hits : uiwnd::Windows {
  // An area with an image under it that is no raycast target (only the area is hit).
  XUIRectTrans* Area(const std::string& name, GameObject* parent, engine::Rect r) {
    GameObject* go = Placed(name, parent, r);
    go->AddComponent<engine::Image>()->set_raycastTarget(false);
    return go->AddComponent<XUIRectTrans>();
  }
};

TEST_F(Hits, AreasComeDeepestFirstWithTheirWindowOrder) {
  XUICanvasWnd* wnd = NewWindow("wnd");
  std::vector<XUIRectTrans*> areas;
  for (int i = 0; i < 8; ++i) areas.push_back(Area("a" + std::to_string(i), wnd->gameObject(), {0, 0, 100, 100}));
  for (int i : {0, 1, 2, 4, 5, 6}) areas[static_cast<std::size_t>(i)]->raycastTarget = false;
  Frame();  // drawn: depths
  Frame();  // the areas copy them
  EXPECT_EQ(areas[7]->uiRectDepth, 7);
  EXPECT_EQ(areas[3]->uiRectDepth, 3);
  EXPECT_EQ(areas[3]->uiRectSortingOrder, 100);
  engine::PointerEventData data(es);
  data.position = {50, 50};
  std::vector<engine::RaycastResult> results;
  es->RaycastAll(data, results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].gameObject->name(), "a7");
  EXPECT_LT(results[0].index, results[1].index);
  EXPECT_EQ(results[0].depth, 7);
  EXPECT_EQ(results[0].sortingOrder, 100);
  EXPECT_EQ(results[0].sortingLayer, engine::SortingLayer::NameToID("UIWnd"));
  EXPECT_EQ(results[0].module.Get(), wnd->xUIRectRaycaster());

  areas[7]->set_enabled(false);
  EXPECT_EQ(HitsAt({50, 50}), Names{"a3"});
  areas[3]->raycastTarget = false;
  EXPECT_EQ(HitsAt({50, 50}), Names{});

  // A new window order reaches the areas at once.
  areas[7]->set_enabled(true);
  wnd->OnChangeSortOrder(700);
  EXPECT_EQ(areas[7]->uiRectSortingOrder, 700);
}

TEST_F(Hits, ReversedAreasDisplaysAndTheViewportEdges) {
  XUICanvasWnd* wnd = NewWindow("wnd");
  XUIRectTrans* back = Area("back", wnd->gameObject(), {300, 0, 100, 100});
  back->transform()->set_localRotation(engine::Quaternion::Euler(0, 180, 0));  // covers 200..300
  XUIRectTrans* edge = Area("edge", wnd->gameObject(), {1000, 500, 200, 100});
  Frame();
  EXPECT_EQ(HitsAt({250, 50}), Names{});
  wnd->xUIRectRaycaster()->set_ignoreReversedRectTrans(false);
  EXPECT_EQ(HitsAt({250, 50}), Names{"back"});

  EXPECT_EQ(HitsAt({1080, 550}), Names{"edge"});  // the viewport's edge 1 is inside
  EXPECT_EQ(HitsAt({1080.5f, 550}), Names{});
  EXPECT_EQ(HitsAt({1000, 0}), Names{});
  (void)edge;
  // A pointer on another display than the camera's hits nothing.
  engine::Display::AddDisplay(800, 600);
  EXPECT_EQ(HitsAt({1080 + 250, 50}), Names{});
}

TEST_F(Hits, AnAreaOfAHigherWindowBeatsAnImageOfALowerOne) {
  XUICanvasWnd* low = NewWindow("low");
  Placed("lowImage", low->gameObject(), {0, 0, 100, 100})->AddComponent<engine::Image>();
  XUICanvasWnd* high = NewWindow("high");
  Placed("highArea", high->gameObject(), {0, 0, 100, 100})->AddComponent<XUIRectTrans>();
  Frame();
  Frame();
  EXPECT_EQ(HitsAt({10, 10}), (Names{"highArea", "lowImage"}));
  low->CanvasWndToTop();
  Frame();  // the area picks up its window's new order in its frame step
  EXPECT_EQ(HitsAt({10, 10}), (Names{"lowImage", "highArea"}));
}

TEST_F(Hits, AHoleLetsHitsThroughAndItsImageDrawsAroundIt) {
  XUICanvasWnd* below = NewWindow("below");
  Placed("button", below->gameObject(), {150, 150, 50, 50})->AddComponent<engine::Image>();
  XUICanvasWnd* overlay = NewWindow("overlay", "UIMask");
  GameObject* hole = Placed("hole", overlay->gameObject(), {100, 100, 200, 200});
  hole->AddComponent<engine::Image>();
  auto* mask = hole->AddComponent<XUIHoleMask>();
  mask->set_showMaskGraphic(false);
  hole->GetComponent<engine::Image>()->set_raycastTarget(false);
  auto* dark = Placed("dark", hole, {-100, -100, 1080, 1920})->AddComponent<XUIHoleImage>();
  Frame();

  EXPECT_EQ(HitsAt({160, 160}), Names{"button"});        // inside the hole: through to the window below
  EXPECT_EQ(HitsAt({50, 50}), Names{"dark"});            // outside it the overlay catches the tap
  mask->set_enabled(false);
  EXPECT_EQ(HitsAt({160, 160}), (Names{"dark", "button"}));  // switched off: caught everywhere
  mask->set_enabled(true);
  Frame();

  // The dark image draws where the mask did not write: not equal to the mask's bit.
  const engine::CanvasRecord* rec = nullptr;
  for (const auto& r : engine::CanvasPass::records())
    if (r.graphic == dark) rec = &r;
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->stencil, 1);
  EXPECT_EQ(rec->material->GetFloat("_StencilComp"), 6);  // not equal
  EXPECT_EQ(rec->material->GetFloat("_StencilOp"), 0);    // keep
  EXPECT_EQ(rec->material->GetFloat("_StencilReadMask"), 1);
  EXPECT_EQ(rec->material->GetFloat("_StencilWriteMask"), 0);
}

TEST_F(Hits, AnEmptyImageIsHitButDrawsNothing) {
  XUICanvasWnd* wnd = NewWindow("wnd");
  auto* empty = Placed("empty", wnd->gameObject(), {0, 0, 100, 100})->AddComponent<XUIImgEmpty>();
  empty->set_color({1, 0, 0, 1});
  Frame();
  EXPECT_EQ(HitsAt({10, 10}), Names{"empty"});
  ASSERT_EQ(DrawOrder(), Names{"empty"});
  EXPECT_EQ(engine::CanvasPass::records()[0].vertexCount, 0);
}

TEST_F(Hits, APolygonButtonCountsOnlyInsideItsCollider) {
  // Through the orthographic UI camera, and on a screen overlay without one.
  XUICanvasWnd* wnd = NewWindow("wnd");
  GameObject* tri = Placed("tri", wnd->gameObject(), {0, 0, 100, 100});
  auto* button = tri->AddComponent<NonRectangularButtonImage>();
  GameObject* overlay = GameObject::Create("overlay");
  overlay->AddComponent<engine::Canvas>();
  overlay->AddComponent<engine::GraphicRaycaster>();
  GameObject* free = Placed("free", overlay, {500, 0, 100, 100});
  free->AddComponent<NonRectangularButtonImage>();
  Frame();
  EXPECT_EQ(HitsAt({10, 10}), Names{});  // no collider: no point counts
  EXPECT_FALSE(button->IsRaycastLocationValid({10, 10}, nullptr));
  for (GameObject* go : {tri, free}) go->AddComponent<engine::PolygonCollider2D>()->set_points({{0, 0}, {100, 0}, {0, 100}});
  EXPECT_EQ(HitsAt({10, 10}), Names{"tri"});
  EXPECT_EQ(HitsAt({90, 90}), Names{});  // inside the rectangle, beyond the triangle
  EXPECT_EQ(HitsAt({510, 10}), Names{"free"});
  EXPECT_EQ(HitsAt({590, 90}), Names{});
  Frame();
  for (const auto& r : engine::CanvasPass::records()) {
    if (r.graphic == button) {
      EXPECT_EQ(r.vertexCount, 0);
    }
  }
}

}  // namespace
