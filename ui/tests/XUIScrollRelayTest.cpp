// Scrolling through what sits on a list or inside another view: the item relay, a nested view
// that keeps drags along its axis, and a scroll bar that drags from the press.
#include <gtest/gtest.h>

#include "engine/tests/UITestKit.h"
#include "engine/ui/EventSystem.h"
#include "ui/StandardScrollRect.h"
#include "ui/XUIChildScroll.h"
#include "ui/XUIScrollBar.h"
#include "ui/XUIScrollItem.h"
#include "ui/XUIScrollRect.h"

namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::RectTransform;
using engine::Vector2;

// Fixture for views nested on one canvas. The event system is created first and lives as long as
// the test, because every pointer event here is built from the current one.
struct Nested : uikit::UiWorld {
  GameObject* esObj = GameObject::Create("EventSystem");
  engine::Canvas* canvas = OverlayCanvas("canvas");

  Nested() { esObj->AddComponent<engine::EventSystem>(); }
  ~Nested() override { engine::DestroyImmediate(esObj); }

  // A 200 x 300 view at (100, 100) with a 1000 x 1000 content hanging from its top-left corner.
  template <class View>
  View* MakeView(const char* name, GameObject* parent, bool horizontal, bool vertical) {
    GameObject* go = Placed(name, parent, {100, 100, 200, 300});
    auto* view = go->AddComponent<View>();
    GameObject* c = GameObject::Create(std::string(name) + "Content");
    c->transform()->SetParent(go->transform(), false);
    RectTransform* content = RectTransform::Require(c);
    content->set_anchorMin({0, 1});
    content->set_anchorMax({0, 1});
    content->set_pivot({0, 1});
    // Larger than the 200 x 300 view both ways, so whichever axis a test switches on has room to
    // scroll.
    content->set_sizeDelta({1000, 1000});
    view->set_content(content);
    view->set_horizontal(horizontal);
    view->set_vertical(vertical);
    return view;
  }
  // Folds a whole drag into one event: position and delta agree, so the direction can be read from
  // either.
  static PointerEventData Drag(Vector2 from, Vector2 delta) {
    PointerEventData data(engine::EventSystem::current());
    data.pressPosition = from;
    data.position = from + delta;
    data.delta = delta;
    return data;
  }
};

TEST_F(Nested, AnItemRelaysToItsRunningListOnly) {
  auto* list = MakeView<XUIScrollRect>("list", canvas->gameObject(), false, true);
  GameObject* item = ImageAt("item", list->content()->gameObject(), {0, -100, 200, 100})->gameObject();
  auto* relay = XUIScrollItem::AttachTo(*list, *item);
  // Attaching again returns the relay already on the item, so a recycled item does not collect
  // several.
  EXPECT_EQ(XUIScrollItem::AttachTo(*list, *item), relay);
  Frame();

  auto e = Drag({150, 350}, {0, 20});
  relay->OnBeginDrag(e);
  EXPECT_TRUE(list->Dragging());
  relay->OnEndDrag(e);
  EXPECT_FALSE(list->Dragging());

  list->set_enabled(false);
  EXPECT_FALSE(relay->IsValidScrollRect());
  // Cleared by hand, so that a false below can only mean the relay passed nothing on.
  list->m_Dragging = false;
  relay->OnBeginDrag(e);
  EXPECT_FALSE(list->Dragging());
  // An empty reference stands for a list that is gone; the relay must check it before forwarding.
  relay->scrollRect = {};
  EXPECT_FALSE(relay->IsValidScrollRect());
  relay->OnDrag(e);  // nothing to reach
}

TEST_F(Nested, ANestedViewKeepsDragsAlongItsAxesAndHandsTheRestUp) {
  auto* outer = MakeView<StandardScrollRect>("outer", canvas->gameObject(), false, true);
  auto* strip = MakeView<XUIChildScroll>("strip", outer->content()->gameObject(), true, false);
  // The strip hands drags to this object, so it has to be set before the first one begins.
  strip->parentScrollObj = engine::Ref<GameObject>(outer->gameObject());
  Frame();

  struct Case {
    Vector2 delta;
    bool stripKeeps;
  };
  // The strip scrolls horizontally and keeps a drag only when |x| exceeds |y|: 30 against 5 stays,
  // 5 against 30 goes up. A tie goes to the parent, and the sign of x makes no difference.
  for (const Case& c : {Case{{30, 5}, true}, Case{{5, 30}, false}, Case{{20, 20}, false}, Case{{-20, 20}, false}}) {
    auto e = Drag({150, 250}, c.delta);
    strip->OnBeginDrag(e);
    EXPECT_EQ(strip->Dragging(), c.stripKeeps) << c.delta.x << "," << c.delta.y;
    EXPECT_EQ(outer->Dragging(), !c.stripKeeps) << c.delta.x << "," << c.delta.y;
    // The pointer stays on the strip even when the outer view has the drag, so the strip must
    // forward the end as well, or the outer view would go on dragging.
    strip->OnDrag(e);
    strip->OnEndDrag(e);
    EXPECT_FALSE(strip->Dragging());
    EXPECT_FALSE(outer->Dragging());
    // The direction is forgotten at the end, so the next drag is judged afresh.
    EXPECT_EQ(strip->dragBeginDirection, XUIChildScroll::DragDirection::None);
  }

  // both axes on: every drag stays
  strip->set_vertical(true);
  // The same movement was handed up in the table above, when only the horizontal axis was on.
  auto e = Drag({150, 250}, {5, 30});
  strip->OnBeginDrag(e);
  EXPECT_TRUE(strip->Dragging());
  EXPECT_FALSE(outer->Dragging());
  strip->OnEndDrag(e);

  // outside a drag the wheel goes to the parent, which moves its content
  const float before = outer->content()->anchoredPosition().y;
  PointerEventData wheel(engine::EventSystem::current());
  wheel.scrollDelta = {0, -3};
  // The strip scrolls vertically too by now, yet the wheel still goes up.
  strip->OnScroll(wheel);
  EXPECT_NE(outer->content()->anchoredPosition().y, before);
}

TEST_F(Nested, TheStandardViewCoastsAfterAFling) {
  auto* view = MakeView<StandardScrollRect>("view", canvas->gameObject(), false, true);
  Frame();
  // The content starts at its top with 1000 - 300 = 700 units left to travel, so the coast runs
  // freely and y grows.
  view->set_velocity({0, 600});
  const float before = view->content()->anchoredPosition().y;
  Frame();
  EXPECT_GT(view->content()->anchoredPosition().y, before);
}

TEST_F(Nested, AScrollBarPressDragsTheHandleAtOnce) {
  GameObject* barObj = Placed("bar", canvas->gameObject(), {100, 100, 20, 300});
  GameObject* area = Stretched("area", barObj);
  GameObject* handle = Stretched("handle", area);
  auto* bar = barObj->AddComponent<XUIScrollBar>();
  bar->set_direction(UScrollbar::Direction::BottomToTop);
  bar->set_handleRect(RectTransform::Of(handle));
  bar->set_size(0.2f);
  Frame();
  PointerEventData press(engine::EventSystem::current());
  // The handle is 0.2 * 300 = 60 long, which leaves 240 of travel. The press is 290 above the
  // bar's lower end, beyond where the handle's centre can go, so the value ends up close to 1
  // without any drag event.
  press.position = {110, 390};  // near the top of the bar
  press.pressPosition = press.position;
  bar->OnPointerDown(press);
  EXPECT_GT(bar->value(), 0.9f);
}

}  // namespace
