// The capped content size fitter and keeping a panel inside an area.
#include <gtest/gtest.h>

#include "engine/tests/UITestKit.h"
#include "engine/ui/LayoutElement.h"
#include "ui/XUIContentSizeFitter.h"
#include "ui/XUIInternally.h"

namespace {

using engine::ContentSizeFitter;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

struct XUIPanelLayout : uikit::UiWorld {
  engine::Canvas* canvas = OverlayCanvas("canvas");
};

TEST_F(XUIPanelLayout, PreferredFitStopsAtTheCapWhileMinimumFitIsNotCapped) {
  struct Case {
    ContentSizeFitter::FitMode fit;
    float min, preferred, expected;
  } cases[] = {
      {ContentSizeFitter::FitMode::PreferredSize, -1, 350, 200},
      {ContentSizeFitter::FitMode::PreferredSize, -1, 120, 120},
      {ContentSizeFitter::FitMode::MinSize, 350, -1, 350},
  };
  for (const Case& c : cases) {
    GameObject* bubble = Placed("bubble", canvas->gameObject(), {0, 0, 10, 10});
    auto* e = bubble->AddComponent<engine::LayoutElement>();
    e->set_minWidth(c.min);
    e->set_preferredWidth(c.preferred);
    e->set_preferredHeight(c.preferred);
    auto* fitter = bubble->AddComponent<XUIContentSizeFitter>();
    EXPECT_EQ(fitter->maxWidthOrHeight, 200);
    fitter->set_horizontalFit(c.fit);
    fitter->set_verticalFit(c.fit);
    Frame();
    const float expectedHeight = c.fit == ContentSizeFitter::FitMode::MinSize ? 0 : c.expected;
    EXPECT_EQ(RectTransform::Of(bubble)->rect().size(), Vector2(c.expected, expectedHeight)) << c.preferred;
    engine::DestroyImmediate(bubble);
  }
}

TEST_F(XUIPanelLayout, KeepInsideShiftsByTheLeastAmountTryingTheMaximumEdgeFirst) {
  // The target spans 0..300 by 0..200 in its own space, placed at (100, 100).
  GameObject* target = Placed("target", canvas->gameObject(), {100, 100, 300, 200});
  struct Case {
    engine::Rect content;  // in the canvas, beside the target
    float x, y;
  } cases[] = {
      {{350, 150, 100, 50}, -50, 0},   // past the right edge
      {{50, 120, 400, 50}, -50, 0},    // wider than the target: the right edges meet
      {{150, 50, 50, 30}, 0, 50},      // below
      {{120, 280, 50, 30}, 0, -10},    // above
      {{200, 200, 50, 50}, 0, 0},      // inside
  };
  auto* keeper = canvas->gameObject()->AddComponent<XUIInternally>();
  keeper->m_TargetRect = engine::Ref<RectTransform>(RectTransform::Of(target));
  for (const Case& c : cases) {
    GameObject* content = Placed("content", canvas->gameObject(), c.content);
    keeper->m_ContentRect = engine::Ref<RectTransform>(RectTransform::Of(content));
    keeper->TryInternally();
    EXPECT_FLOAT_EQ(keeper->LengthX(), c.x) << c.content.x;
    EXPECT_FLOAT_EQ(keeper->LengthY(), c.y) << c.content.x;
    // It measures only: the content is back under its parent where it was.
    EXPECT_EQ(content->transform()->parent(), canvas->transform());
    EXPECT_EQ(RectTransform::Of(content)->anchoredPosition(), Vector2(c.content.x, c.content.y));
    engine::DestroyImmediate(content);
  }
}

TEST_F(XUIPanelLayout, SetContentMovesTheContentInsideAndFlattensItsDepth) {
  GameObject* target = Placed("target", canvas->gameObject(), {100, 100, 300, 200});
  GameObject* content = Placed("content", canvas->gameObject(), {350, 150, 100, 50});
  auto* keeper = canvas->gameObject()->AddComponent<XUIInternally>();
  keeper->m_TargetRect = engine::Ref<RectTransform>(RectTransform::Of(target));
  keeper->m_ContentRect = engine::Ref<RectTransform>(RectTransform::Of(content));
  engine::Transform* t = content->transform();
  t->set_localPosition({t->localPosition().x, t->localPosition().y, 7});
  keeper->SetContent();
  EXPECT_EQ(RectTransform::Of(content)->anchoredPosition(), Vector2(300, 150));
  EXPECT_EQ(t->localPosition().z, 0);

  // Already inside: no shift, but the depth is still set to 0.
  t->set_localPosition({t->localPosition().x, t->localPosition().y, 3});
  keeper->SetContent();
  EXPECT_EQ(keeper->LengthX(), 0);
  EXPECT_EQ(keeper->LengthY(), 0);
  EXPECT_EQ(RectTransform::Of(content)->anchoredPosition(), Vector2(300, 150));
  EXPECT_EQ(t->localPosition().z, 0);

  // Without a target, or with the content as its own target, nothing happens.
  keeper->m_LengthX = 9;
  keeper->m_TargetRect = keeper->m_ContentRect;
  t->set_localPosition({0, 0, 3});
  keeper->SetContent();
  keeper->m_TargetRect = nullptr;
  keeper->SetContent();
  EXPECT_EQ(keeper->LengthX(), 9);
  EXPECT_EQ(t->localPosition(), Vector3(0, 0, 3));
}

}  // namespace
