// The scroll view under the virtual lists: drags with the rubber band, inertia and the elastic
// pull back (applied only by a subclass), the two-finger refusal, the bars' visibility and the
// viewport shrunk for a bar; and the scroll bar control itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/tests/UITestKit.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "ui/UScrollRect.h"
#include "ui/UScrollbar.h"
#include "ui/touch/XTouch.h"

namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::RectTransform;
using engine::Vector2;
using Tag = UScrollRect::OnScrollFromTag;

// A view that moves its content by the motion the base computes, and records its hooks.
class MovingScroll : public UScrollRect {
 public:
  bool apply = true;
  std::vector<std::string> heard;
  bool OnLateUpdate_PositionByVelocity(Vector2 position) override {
    heard.push_back("velocity");
    return apply && SetContentAnchoredPosition(position, Tag::OnLateUpdate_PositionByVelocity);
  }
  bool OnElasticLateUpdate(float offset) override {
    heard.push_back("elastic " + std::to_string(static_cast<int>(std::lround(offset))));
    return false;
  }
  void OnScollContentMove(Tag tag) override { heard.push_back("move " + std::to_string(static_cast<int>(tag))); }
};

// A 200 x 300 view with its bottom left at (100, 100) on the screen, and a 200 x 1000 content
// hanging from its top-left corner: in view space the view is y 0..300, the content -700..300.
struct ScrollView : uikit::UiWorld {
  GameObject* esObj = GameObject::Create("EventSystem");
  engine::Canvas* canvas = OverlayCanvas("canvas");
  GameObject* viewObj = Placed("view", canvas->gameObject(), {100, 100, 200, 300});
  MovingScroll* view = viewObj->AddComponent<MovingScroll>();
  RectTransform* content = nullptr;

  ScrollView() {
    esObj->AddComponent<engine::EventSystem>();
    GameObject* c = GameObject::Create("content");
    c->transform()->SetParent(viewObj->transform(), false);
    content = RectTransform::Require(c);
    content->set_anchorMin({0, 1});
    content->set_anchorMax({0, 1});
    content->set_pivot({0, 1});
    content->set_sizeDelta({200, 1000});
    content->set_anchoredPosition({0, 0});
    view->set_content(content);
    view->set_horizontal(false);
    Frame();
  }
  ~ScrollView() override { engine::DestroyImmediate(esObj); }

  PointerEventData Pointer(Vector2 at) {
    PointerEventData data(engine::EventSystem::current());
    data.position = at;
    return data;
  }
  static void Touches(int count) {
    for (int i = 0; i < count; ++i) {
      engine::Touch t;
      t.fingerId = i;
      t.phase = engine::TouchPhase::Stationary;
      t.position = {150.0f + 10.0f * static_cast<float>(i), 200};
      engine::Input::InjectTouch(t);
    }
  }
  float Y() const { return content->anchoredPosition().y; }
};

TEST(ScrollMath, RubberBandAndOffsetsFollowTheirFormulas) {
  struct Case {
    float over, view, want;
  };
  for (const Case& c : {Case{100, 300, 46.478873f}, Case{-100, 300, -46.478873f}, Case{0, 300, 0},
                        Case{300, 300, 106.45161f}}) {
    EXPECT_NEAR(UScrollRect::RubberDelta(c.over, c.view), c.want, 1e-3) << c.over << " over " << c.view;
  }
  // Vertical: the top edge is tested first, so content shorter than the view is held at the top.
  const engine::Bounds view({100, 150, 0}, {200, 300, 0});
  const engine::Bounds shortContent({100, 200, 0}, {200, 100, 0});
  EXPECT_EQ(UScrollRect::InternalCalculateOffset(view, shortContent, true, true, UScrollRect::MovementType::Elastic,
                                                 {0, 0}),
            Vector2(0, 50));
  EXPECT_EQ(UScrollRect::InternalCalculateOffset(view, shortContent, true, true,
                                                 UScrollRect::MovementType::Unrestricted, {0, 0}),
            Vector2(0, 0));
  // Horizontal: the left edge first.
  const engine::Bounds narrow({150, 150, 0}, {100, 300, 0});
  EXPECT_EQ(UScrollRect::InternalCalculateOffset(view, narrow, true, false, UScrollRect::MovementType::Clamped,
                                                 {0, 0}),
            Vector2(-100, 0));
}

TEST_F(ScrollView, ADragPastTheTopIsPulledBackByTheRubberBand) {
  auto begin = Pointer({150, 300});
  view->OnBeginDrag(begin);
  ASSERT_TRUE(view->Dragging());
  auto drag = Pointer({150, 200});  // 100 down: the content's top would stand 100 below the view's
  view->OnDrag(drag);
  EXPECT_NEAR(Y(), -46.478873f, 1e-3);
  auto within = Pointer({150, 500});  // 200 up: inside the content, no band
  view->OnDrag(within);
  EXPECT_NEAR(Y(), 200, 1e-3);
  // The list's range factor scales the pull.
  class Doubled : public MovingScroll {
   public:
    float GetElasticDragRange() override { return 2; }
  };
  view->set_enabled(false);
  auto* doubled = viewObj->AddComponent<Doubled>();
  doubled->set_content(content);
  doubled->set_horizontal(false);
  content->set_anchoredPosition({0, 0});
  Frame();
  doubled->OnBeginDrag(begin);
  doubled->OnDrag(drag);
  EXPECT_NEAR(Y(), -2 * 46.478873f, 1e-3);
}

TEST_F(ScrollView, InertiaDecaysAtTheRateAndSlowSpeedsStop) {
  content->set_anchoredPosition({0, 300});  // well inside: no elastic offset
  Frame();
  view->set_velocity({0, 1000});
  Frame();
  EXPECT_NEAR(view->velocity().y, 967.17611f, 1e-2);
  EXPECT_NEAR(Y(), 300 + 16.119602f, 1e-2);

  struct Case {
    float speed, want;
  };
  for (const Case& c : {Case{1.5f, 1.4507642f}, Case{1.02f, 0}, Case{-1.02f, 0}, Case{-1.5f, -1.4507642f}}) {
    view->set_velocity({0, c.speed});
    Frame();
    EXPECT_NEAR(view->velocity().y, c.want, 1e-4) << c.speed;
  }
}

TEST_F(ScrollView, TheElasticPullIsOneCriticallyDampedStepAndSlowPullsLoseTheirSpeed) {
  content->set_anchoredPosition({0, -50});  // the content's top 50 below the view's
  view->heard.clear();
  Frame();
  EXPECT_NEAR(Y(), -47.777040f, 1e-3);
  EXPECT_NEAR(view->velocity().y, 238.88520f, 1e-2);
  ASSERT_GE(view->heard.size(), 2u);
  EXPECT_EQ(view->heard[0], "elastic 50");
  EXPECT_EQ(view->heard[1], "velocity");

  content->set_anchoredPosition({0, -0.05f});
  view->set_velocity({0, 0});
  Frame();
  EXPECT_NEAR(Y(), -0.047777f, 1e-4);  // it still moves,
  EXPECT_EQ(view->velocity().y, 0);     // but a speed under 1 is dropped
}

TEST_F(ScrollView, TheBaseComputesMotionButNeverMovesTheContentByIt) {
  view->apply = false;
  content->set_anchoredPosition({0, 300});
  Frame();
  view->set_velocity({0, 1000});
  Frame();
  EXPECT_FLOAT_EQ(Y(), 300);
  EXPECT_NEAR(view->velocity().y, 967.17611f, 1e-2);
  content->set_anchoredPosition({0, -50});
  view->set_velocity({0, 0});
  Frame();
  EXPECT_FLOAT_EQ(Y(), -50);
  EXPECT_NEAR(view->velocity().y, 238.88520f, 1e-2);
}

TEST_F(ScrollView, ASecondFingerStopsDragsButNotTheirEnd) {
  view->set_velocity({0, 500});
  auto begin = Pointer({150, 300});
  view->OnBeginDrag(begin);
  ASSERT_TRUE(view->Dragging());
  Touches(2);
  Frame();
  ASSERT_EQ(XTouch::touchCount(), 2);
  const float before = Y();
  auto drag = Pointer({150, 600});
  view->OnDrag(drag);
  EXPECT_FLOAT_EQ(Y(), before);
  view->m_Velocity = {0, 500};
  view->OnInitializePotentialDrag(begin);
  view->OnBeginDrag(begin);
  EXPECT_EQ(view->velocity().y, 500);
  view->OnEndDrag(begin);
  EXPECT_FALSE(view->Dragging());
}

TEST_F(ScrollView, SmallMovesAreRefusedWithoutHooks) {
  view->heard.clear();
  EXPECT_FALSE(view->SetContentAnchoredPosition({0, 0.000001f}, Tag::OnScroll));
  EXPECT_FALSE(view->SetContentAnchoredPosition({50, 0}, Tag::OnScroll));  // horizontal is off
  EXPECT_TRUE(view->heard.empty());
  EXPECT_TRUE(view->SetContentAnchoredPosition({0, 10}, Tag::OnScroll));
  EXPECT_EQ(view->heard, (std::vector<std::string>{"move 2"}));
}

TEST_F(ScrollView, TheWheelMovesAlongTheAllowedAxis) {
  content->set_anchoredPosition({0, 300});
  Frame();
  struct Case {
    bool horizontal, vertical;
    Vector2 wheel, move;
  };
  // The wheel's y is negated; a view moving on one axis takes the larger wheel axis for it.
  for (const Case& c : {Case{false, true, {0, 30}, {0, -30}}, Case{false, true, {40, 10}, {0, 40}},
                        Case{true, false, {0, 20}, {-20, 0}}, Case{true, true, {5, 10}, {5, -10}}}) {
    content->set_anchoredPosition({0, 300});
    view->set_horizontal(c.horizontal);
    view->set_vertical(c.vertical);
    view->set_scrollSensitivity(1);
    auto wheel = Pointer({150, 200});
    wheel.scrollDelta = c.wheel;
    view->OnScroll(wheel);
    EXPECT_EQ(content->anchoredPosition() - Vector2(0, 300), c.move) << c.wheel.x << "," << c.wheel.y;
  }
  // Clamped: the wheel stops at the edge.
  view->set_horizontal(false);
  view->set_vertical(true);
  view->set_movementType(UScrollRect::MovementType::Clamped);
  content->set_anchoredPosition({0, 10});
  auto wheel = Pointer({150, 200});
  wheel.scrollDelta = {0, 50};
  view->OnScroll(wheel);
  EXPECT_NEAR(Y(), 0, 1e-3);
}

TEST_F(ScrollView, ADragFrameOfNoTimeLeavesTheVelocityFinite) {
  auto begin = Pointer({150, 300});
  view->OnBeginDrag(begin);
  world.Step(0);
  EXPECT_TRUE(std::isfinite(view->velocity().y));
}

// Bars: a vertical bar 20 wide and a horizontal one 20 high, direct children of the view, with
// a stretched viewport holding the content.
struct ScrollBars : ScrollView {
  UScrollbar* vBar = nullptr;
  UScrollbar* hBar = nullptr;
  RectTransform* viewport = nullptr;

  ScrollBars() {
    GameObject* vp = Stretched("viewport", viewObj);
    viewport = RectTransform::Of(vp);
    content->transform()->SetParent(vp->transform(), false);
    vBar = Bar("vbar", {180, 0, 20, 300}, UScrollbar::Direction::BottomToTop);
    hBar = Bar("hbar", {0, 0, 200, 20}, UScrollbar::Direction::LeftToRight);
    view->set_viewport(viewport);
    view->set_verticalScrollbar(vBar);
    view->set_horizontalScrollbar(hBar);
    Frame();
  }
  UScrollbar* Bar(const std::string& name, engine::Rect r, UScrollbar::Direction d) {
    GameObject* go = Placed(name, viewObj, r);
    GameObject* area = Stretched(name + "area", go);
    GameObject* handle = Stretched(name + "handle", area);
    auto* bar = go->AddComponent<UScrollbar>();
    bar->set_handleRect(RectTransform::Of(handle));
    bar->set_direction(d);
    return bar;
  }
};

TEST_F(ScrollBars, VisibilityFollowsItsRule) {
  // Permanent: shown exactly when the axis moves, needed or not.
  EXPECT_TRUE(vBar->gameObject()->activeSelf());
  EXPECT_FALSE(hBar->gameObject()->activeSelf());
  view->set_horizontal(true);
  Frame();
  EXPECT_TRUE(hBar->gameObject()->activeSelf());
  // AutoHide: shown exactly when the content is larger than the view on that axis.
  view->set_horizontalScrollbarVisibility(UScrollRect::ScrollbarVisibility::AutoHide);
  view->set_verticalScrollbarVisibility(UScrollRect::ScrollbarVisibility::AutoHide);
  Frame();
  EXPECT_FALSE(hBar->gameObject()->activeSelf());
  EXPECT_TRUE(vBar->gameObject()->activeSelf());
  content->set_sizeDelta({200, 200});
  Frame();
  EXPECT_FALSE(vBar->gameObject()->activeSelf());
}

TEST_F(ScrollBars, ExpandViewportShrinksTheViewportForANeededBar) {
  view->set_verticalScrollbarVisibility(UScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
  view->set_verticalScrollbarSpacing(5);
  Frame();
  Frame();
  EXPECT_TRUE(view->m_VSliderExpand);
  EXPECT_FALSE(view->m_HSliderExpand);
  EXPECT_FLOAT_EQ(view->m_VSliderWidth, 20);
  EXPECT_EQ(viewport->sizeDelta(), Vector2(-25, 0));
  EXPECT_FLOAT_EQ(viewport->rect().width, 175);
  // The horizontal bar is laid beside the vertical one.
  EXPECT_EQ(RectTransform::Of(hBar->gameObject())->sizeDelta().x, -25);
  // Once nothing needs scrolling the viewport takes the whole view back.
  content->set_sizeDelta({100, 100});
  engine::LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(viewObj));
  Frame();
  Frame();
  EXPECT_EQ(viewport->sizeDelta(), Vector2(0, 0));
  EXPECT_FALSE(vBar->gameObject()->activeSelf());
}

TEST_F(ScrollBars, TheBarsFollowAndDriveThePosition) {
  // The base answers 0.5 for a position; the bar's size is the share of the content in view.
  EXPECT_NEAR(vBar->size(), 0.3f, 1e-4);
  EXPECT_FLOAT_EQ(vBar->value(), 0.5f);
  // Setting the bar moves the content: 0 shows the bottom, 1 the top.
  vBar->set_value(0);
  EXPECT_NEAR(Y(), 700, 1e-3);
  vBar->set_value(1);
  EXPECT_NEAR(Y(), 0, 1e-3);
  // A bar replaced stops driving the view.
  view->set_verticalScrollbar(nullptr);
  vBar->set_value(0);
  EXPECT_NEAR(Y(), 0, 1e-3);
}

TEST_F(ScrollBars, ScrollbarHandleFollowsValueSizeAndSteps) {
  RectTransform* handle = vBar->handleRect();
  vBar->set_size(0.25f);
  struct Case {
    UScrollbar::Direction d;
    float value, lo, hi;
  };
  for (const Case& c : {Case{UScrollbar::Direction::BottomToTop, 0, 0, 0.25f},
                        Case{UScrollbar::Direction::BottomToTop, 1, 0.75f, 1},
                        Case{UScrollbar::Direction::TopToBottom, 0, 0.75f, 1},
                        Case{UScrollbar::Direction::TopToBottom, 0.5f, 0.375f, 0.625f}}) {
    vBar->set_direction(c.d);
    vBar->SetValueWithoutNotify(c.value);
    EXPECT_NEAR(handle->anchorMin().y, c.lo, 1e-5) << static_cast<int>(c.d) << " " << c.value;
    EXPECT_NEAR(handle->anchorMax().y, c.hi, 1e-5);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 1);
  }
  std::vector<float> heard;
  vBar->onValueChanged().Add(engine::Callback<void(float)>(engine::CallbackKey::Token(this, 1),
                                                           [&heard](float v) { heard.push_back(v); }));
  vBar->set_numberOfSteps(5);
  vBar->set_value(0.3f);  // snaps to 0.25
  vBar->set_value(0.33f); // the same stop: no announcement
  EXPECT_EQ(heard, (std::vector<float>{0.25f}));
  vBar->set_value(7);
  EXPECT_FLOAT_EQ(vBar->value(), 1);
}

TEST_F(ScrollBars, DraggingTheHandleAndHoldingTheAreaMoveTheValue) {
  view->set_verticalScrollbar(nullptr);
  vBar->set_direction(UScrollbar::Direction::BottomToTop);
  vBar->set_size(0.2f);
  vBar->SetValueWithoutNotify(0);
  // The bar's area is screen x 280..300, y 100..400; the handle is its lowest 60.
  auto press = Pointer({290, 130});
  vBar->OnBeginDrag(press);
  auto drag = Pointer({290, 250});  // 120 up of the 240 the handle can travel
  vBar->OnDrag(drag);
  EXPECT_NEAR(vBar->value(), 0.5f, 1e-4);
  // Holding the area above the handle pages up by one size a frame until the handle is there.
  vBar->SetValueWithoutNotify(0);
  auto hold = Pointer({290, 390});
  vBar->OnPointerDown(hold);
  EXPECT_NEAR(vBar->value(), 0.2f, 1e-4);
  Frame();
  EXPECT_NEAR(vBar->value(), 0.4f, 1e-4);
  vBar->OnPointerUp(hold);
  Frame();
  EXPECT_NEAR(vBar->value(), 0.4f, 1e-4);
}

}  // namespace
