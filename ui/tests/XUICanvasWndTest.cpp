// Window canvases on their band layers: the orders a layer hands out and renumbers, to top,
// nested canvases, the band lookup, and windows already gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "ui/XUICanvasInWnd.h"
#include "ui/XUISortingLayer.h"
#include "ui/tests/UIWindowsKit.h"

namespace {

using engine::GameObject;
using Orders = std::vector<int>;

struct WindowOrders : uiwnd::Windows {
  XUICanvasLayer* wndLayer() { return root->FindUICanvasLayer("UIWnd"); }
  // A window with one full image named after it, so the records show its place.
  XUICanvasWnd* Open(const std::string& name) {
    XUICanvasWnd* w = NewWindow(name);
    Placed(name + ".img", w->gameObject(), {0, 0, 10, 10})->AddComponent<engine::Image>();
    return w;
  }
};

TEST_F(WindowOrders, TheLayersKnowTheirBandsAndAnUnknownBandGivesNoLayer) {
  EXPECT_EQ(root->uiCanvasList.size(), 9u);
  EXPECT_EQ(wndLayer()->xSortingLayer, XSortingLayer::UIWnd);
  EXPECT_EQ(root->FindUICanvasLayer("UITouch")->gameObject()->name(), "UITouch");
  EXPECT_EQ(root->FindUICanvasLayer("MapHud"), nullptr);

  XUICanvasWnd* lost = NewWindow("lostWnd", "UIWnd", false);
  EXPECT_FALSE(lost->InitWndStart("UIFoo", true));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "lost ui canvas layer UIFoo lostWnd"));
  EXPECT_TRUE(lost->bOverrideSorting);
  EXPECT_EQ(lost->uiCanvasLayer.Get(), nullptr);
  lost->CanvasWndToTop();
  lost->CanvasWndToDestroy();
  EXPECT_TRUE(wndLayer()->layerWndList.empty());
}

TEST_F(WindowOrders, WindowsTakeTheNextHundredAndTheEleventhRenumbers) {
  std::vector<XUICanvasWnd*> w;
  for (int i = 0; i < 10; ++i) w.push_back(Open("w" + std::to_string(i)));
  EXPECT_EQ(w[0]->sortingOrder(), 100);
  EXPECT_EQ(w[9]->sortingOrder(), 1000);
  EXPECT_EQ(w[0]->xSortingLayer, XSortingLayer::UIWnd);
  EXPECT_EQ(w[0]->canvasWnd()->sortingLayerName(), "UIWnd");
  EXPECT_TRUE(w[0]->canvasWnd()->overrideSorting());

  // Closing windows leaves gaps; the eleventh start renumbers only the ones left.
  for (int i : {1, 2, 3, 5, 6, 7, 8}) engine::DestroyImmediate(w[static_cast<std::size_t>(i)]->gameObject());
  EXPECT_EQ(OrdersOf(wndLayer()), (Orders{100, 500, 1000}));
  XUICanvasWnd* next = Open("next");
  EXPECT_EQ(OrdersOf(wndLayer()), (Orders{100, 200, 300, 400}));
  EXPECT_EQ(next->sortingOrder(), 400);

  for (int i = 0; i < 6; ++i) Open("more" + std::to_string(i));
  EXPECT_EQ(wndLayer()->GetLastLayerWndSortOrder(), 1000);
  Open("eleventh");
  Orders expected;
  for (int o = 100; o <= 1100; o += 100) expected.push_back(o);
  EXPECT_EQ(OrdersOf(wndLayer()), expected);

  // The canvas pass draws them in that order, after the lower bands' layers.
  Frame();
  const auto order = DrawOrder();
  EXPECT_EQ(order.front(), "w0.img");
  EXPECT_EQ(order.back(), "eleventh.img");
}

TEST_F(WindowOrders, ToTopSwapsWithTheTopWindowAndSiblingsFollow) {
  wndLayer()->OnWndToTop(nullptr);  // an empty layer: nothing happens
  XUICanvasWnd* a = Open("a");
  XUICanvasWnd* b = Open("b");
  XUICanvasWnd* c = Open("c");
  c->CanvasWndToTop();  // already on top
  EXPECT_EQ(OrdersOf(wndLayer()), (Orders{100, 200, 300}));

  a->CanvasWndToTop();
  EXPECT_EQ(a->sortingOrder(), 300);
  EXPECT_EQ(b->sortingOrder(), 200);
  EXPECT_EQ(c->sortingOrder(), 100);
  EXPECT_EQ(wndLayer()->layerWndList.front().Get(), c);
  EXPECT_EQ(wndLayer()->GetLastLayerWnd(), a);
  EXPECT_EQ(c->transform()->GetSiblingIndex(), 0);
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
  EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);
  Frame();
  const auto order = DrawOrder();
  EXPECT_LT(std::find(order.begin(), order.end(), "c.img"), std::find(order.begin(), order.end(), "b.img"));
  EXPECT_LT(std::find(order.begin(), order.end(), "b.img"), std::find(order.begin(), order.end(), "a.img"));
}

TEST_F(WindowOrders, NestedCanvasesKeepTheirOffsetAboveTheirWindow) {
  Open("first");
  Open("second");
  XUICanvasWnd* wnd = Open("third");
  GameObject* panel = Placed("panel", wnd->gameObject(), {0, 0, 10, 10});
  panel->AddComponent<engine::Canvas>()->set_overrideSorting(true);
  auto* fixed = panel->AddComponent<XUICanvasInWnd>();
  fixed->sortingLayer = XSortingLayer::UIWnd;
  fixed->sortOrderInWnd = 5;
  // Computed: directly under the window at sibling index s, the offset is s + 2.
  GameObject* tip = Placed("tip", wnd->gameObject(), {0, 0, 10, 10});
  tip->AddComponent<engine::Canvas>()->set_overrideSorting(true);
  auto* counted = tip->AddComponent<XUICanvasInWnd>();
  counted->sortingLayer = XSortingLayer::UIWnd;
  Frame();  // they start
  EXPECT_EQ(fixed->uiCanvasWnd.Get(), wnd);
  EXPECT_EQ(fixed->canvasInWnd()->sortingOrder(), 305);
  EXPECT_EQ(counted->sortOrderInWnd, 4);
  EXPECT_EQ(counted->canvasInWnd()->sortingOrder(), 304);
  EXPECT_EQ(wnd->canvasInWndList.size(), 2u);

  wnd->OnChangeSortOrder(200);
  EXPECT_EQ(fixed->canvasInWnd()->sortingOrder(), 205);
  EXPECT_EQ(counted->sortingOrderId, 204);

  // Their raycasters follow the window's switch.
  panel->AddComponent<engine::GraphicRaycaster>();
  wnd->SetRaycasterEnable(false);
  EXPECT_FALSE(wnd->graphicRaycaster()->enabled());
  EXPECT_FALSE(wnd->xUIRectRaycaster()->enabled());
  EXPECT_FALSE(fixed->graphicRaycaster()->enabled());
  wnd->SetRaycasterEnable(true);
  EXPECT_TRUE(fixed->graphicRaycaster()->enabled());

  engine::DestroyImmediate(panel);
  EXPECT_EQ(wnd->canvasInWndList.size(), 1u);
}

TEST_F(WindowOrders, SortingLayerFollowersKeepTheirOffsetFromTheWindow) {
  XUICanvasWnd* wnd = Open("wnd");
  struct Follower {
    engine::Canvas* canvas;
    std::vector<engine::SpriteRenderer*> renderers;  // its own, a child's, an inactive child's
  };
  auto follow = [&](const std::string& name, int order) {
    GameObject* go = Placed(name, wnd->gameObject(), {0, 0, 10, 10});
    Follower f{go->AddComponent<engine::Canvas>(), {go->AddComponent<engine::SpriteRenderer>()}};
    for (int i = 0; i < 2; ++i) {
      GameObject* c = Placed(name + std::to_string(i), go, {0, 0, 1, 1});
      f.renderers.push_back(c->AddComponent<engine::SpriteRenderer>());
      if (i == 1) c->SetActive(false);
    }
    auto* s = go->AddComponent<XUISortingLayer>();
    s->sortingLayer = XSortingLayer::UIWnd;
    s->sortingOrderId = order;  // aligned to window order 0
    s->UpdateSortingLayer();
    return f;
  };
  auto orders = [](const Follower& f) {
    std::vector<int> o{f.canvas->sortingOrder()};
    for (auto* r : f.renderers) o.push_back(r->sortingOrder());
    return o;
  };
  const Follower rising = follow("rising", 50);
  const Follower flat = follow("flat", 0);
  // The canvas takes the order, the own renderer the next (twice: alone, then first of the
  // tree), then each renderer below it in turn, inactive ones included.
  wnd->OnChangeSortOrder(300);
  EXPECT_EQ(orders(rising), (std::vector<int>{350, 352, 353, 354}));
  EXPECT_EQ(rising.renderers.back()->sortingLayerName(), "UIWnd");
  wnd->OnChangeSortOrder(200);
  EXPECT_EQ(orders(rising), (std::vector<int>{250, 252, 253, 254}));
  // An offset of 0 gives every canvas and renderer that same order.
  EXPECT_EQ(orders(flat), (std::vector<int>{200, 202, 203, 204}));
  XUISortingLayer* zero = flat.canvas->GetComponent<XUISortingLayer>();
  zero->sortingOrderId = 0;
  zero->UpdateSortingLayer();
  EXPECT_EQ(orders(flat), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(WindowOrders, WindowsAndNestedCanvasesAlreadyGoneAreNeverTouched) {
  Open("a");
  XUICanvasWnd* b = Open("b");
  // Started while its object is inactive, it never wakes: destroyed, it cannot unregister.
  XUICanvasWnd* sleeper = NewWindow("sleeper", "UIWnd", false);
  sleeper->gameObject()->SetActive(false);
  EXPECT_TRUE(sleeper->InitWndStart("UIWnd", true));
  EXPECT_EQ(wndLayer()->layerWndList.size(), 3u);
  engine::DestroyImmediate(sleeper->gameObject());
  EXPECT_EQ(wndLayer()->GetLastLayerWnd(), b);
  XUICanvasWnd* c = Open("c");
  EXPECT_EQ(c->sortingOrder(), 300);
  b->CanvasWndToTop();
  EXPECT_EQ(OrdersOf(wndLayer()), (Orders{100, 200, 300}));
  EXPECT_EQ(wndLayer()->GetLastLayerWnd(), b);

  // A window that goes takes its nested canvases' registration with it first.
  GameObject* panel = Placed("panel", b->gameObject(), {0, 0, 10, 10});
  panel->AddComponent<engine::Canvas>();
  panel->AddComponent<XUICanvasInWnd>()->sortingLayer = XSortingLayer::UIWnd;
  Frame();
  EXPECT_EQ(b->canvasInWndList.size(), 1u);
  engine::DestroyImmediate(b->gameObject());
  EXPECT_EQ(OrdersOf(wndLayer()), (Orders{100, 200}));
}

}  // namespace
