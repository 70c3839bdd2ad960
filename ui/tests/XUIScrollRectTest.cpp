// The virtual list: lines recycled through the pool as the content is flung (column, row, grid
// and a list without end), the invariants after every frame, the pool's bound, reach callbacks,
// a pool that gives nothing, item names, and holding still during a camera shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "ui/tests/ScrollListKit.h"

namespace {

using engine::Vector2;
using listkit::FHT;
using listkit::Kind;

struct Recycling : listkit::ListWorld, ::testing::WithParamInterface<Kind> {
  bool Horizontal() const { return GetParam() == Kind::Row; }
  // A drag towards later positions: up a column, left along a row.
  void FlingForward() {
    if (Horizontal()) Fling({500, 200}, {140, 200}, 12);
    else Fling({200, 140}, {200, 500}, 12);
  }
  // Coasts at a speed until the list stands still, checking every frame.
  void Coast(float speed, int maxFrames = 2000) {
    list->set_velocity(Horizontal() ? Vector2(-speed, 0) : Vector2(0, speed));
    for (int i = 0; i < maxFrames && list->velocity().sqrMagnitude() > 0; ++i) {
      Frame();
      Check("coasting");
      maxCopies = std::max(maxCopies, Copies());
    }
  }
  int maxCopies = 0;
};

TEST_P(Recycling, AFlungListKeepsExactlyItsLiveRunAndRecyclesThroughThePool) {
  Build(GetParam(), 1000);
  Frame();
  const int initialCopies = Copies();
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Top);
  Frame();
  Check("refreshed");
  EXPECT_EQ(list->dataPosHead(), 0);
  EXPECT_GT(list->GetInDrawItemCount(), 0);

  for (int i = 0; i < 3; ++i) {
    FlingForward();
    Check("after fling");
    maxCopies = std::max(maxCopies, Copies());
    Coast(0);  // let it coast out at the speed the fling left
  }
  EXPECT_GT(list->dataPosHead(), 0) << "the flings moved the list";
  // Every line that entered was drawn once, from its end; the hidden template draws with None.
  const bool entered = std::any_of(drawn.begin(), drawn.end(), [](const listkit::Drawn& d) { return d.from == FHT::Tail; });
  EXPECT_TRUE(entered);
  EXPECT_FALSE(returned.empty());

  const int per = GetParam() == Kind::Grid3 ? 3 : 1;
  // Copies: the initial ones, or what the viewport and its two margins hold with a line cut at
  // each end, and one line more while an update adds at one end before it removes at the other.
  const int bound = std::max(initialCopies, static_cast<int>(std::ceil(900 / itemLen)) * per + 2 * per);
  EXPECT_LE(maxCopies, bound);

  if (GetParam() == Kind::Endless) {
    for (int i = 0; i < 6; ++i) Coast(-2500);
    EXPECT_LT(list->dataPosHead(), 0) << "positions run below 0 without an end";
    EXPECT_NE(Root()->GetChild(0)->gameObject()->name().find("{-"), std::string::npos);
    EXPECT_LE(maxCopies, bound);
    return;
  }
  // Near the end, then to it and back: the reach callbacks.
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Custom, 960);
  Frame();
  Check("refreshed near the end");
  for (int i = 0; i < 8 && list->dataPosTail() < 999; ++i) Coast(2500);
  EXPECT_EQ(list->dataPosTail(), 999);
  EXPECT_EQ(std::count(reached.begin(), reached.end(), "tail in"), 1);
  EXPECT_EQ(reached.front(), "head in");
  EXPECT_NE(std::find(reached.begin(), reached.end(), "head out"), reached.end());
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Custom, 30);
  Frame();
  EXPECT_EQ(reached.back(), "tail out");
  for (int i = 0; i < 8 && list->dataPosHead() > 0; ++i) Coast(-2500);
  EXPECT_EQ(list->dataPosHead(), 0);
  EXPECT_EQ(reached.back(), "head in");
  EXPECT_LE(maxCopies, bound);
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  static const char* const names[] = {"Column", "Row", "Grid3", "Endless"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, Recycling, ::testing::Values(Kind::Column, Kind::Row, Kind::Grid3, Kind::Endless),
                         KindName);

struct List : listkit::ListWorld {};

TEST_F(List, AGridLineIsCompletedFirst) {
  Build(Kind::Grid3, 10);
  Frame();
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Top);
  ASSERT_EQ(list->GetInDrawItemCount(), 10);  // every entry fits: lines of 3, 3, 3 and 1
  list->dataTotalCount = 20;
  EXPECT_FLOAT_EQ(list->InsertItemLineToTail(), 50);
  EXPECT_EQ(list->GetInDrawItemCount(), 12);
  EXPECT_EQ(list->dataPosTail(), 11);
  Check("completed");
}

TEST_F(List, APoolThatGivesNothingStopsTheInsertionAndKeepsHeadAndTail) {
  Build(Kind::Column, 100);
  Frame();
  pool()->glowUpMode = XSimplePool::GlowUpMode::Custom;  // no growth past the primed copies
  pool()->glowUpCustom = 0;
  engine::LogCapture log;
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Top);
  const int live = list->GetInDrawItemCount();
  EXPECT_EQ(live, 10);  // the ten primed copies fill the viewport exactly
  EXPECT_EQ(list->InsertItemLineToTail(), 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XUIScrollRect objectpool get null"));
  EXPECT_EQ(list->dataPosTail(), 9);
  Check("pool empty");
  // A move that wants more lines adds none and ends.
  list->set_velocity({0, 3000});
  for (int i = 0; i < 30; ++i) {
    Frame();
    Check("pool empty, moving");
  }
}

TEST_F(List, ItemNamesParseWithoutExceptions) {
  Build(Kind::Column, 10);
  struct Case {
    const char* name;
    int pos;
    bool logged;
  };
  engine::LogCapture log;
  for (const Case& c : {Case{"item{12}", 12, false}, Case{"item{-3}", -3, false}, Case{"item{x}", -1, true},
                        Case{"item{}", -1, true}, Case{"item{99999999999}", -1, true}, Case{"item12", -1, true}}) {
    log.Clear();
    EXPECT_EQ(list->GetDataPosByItemName(c.name), c.pos) << c.name;
    EXPECT_EQ(log.Contains(engine::LogType::Error, std::string("wrong format of item name | ") + c.name), c.logged) << c.name;
  }
}

TEST_F(List, NothingMovesDuringACameraShot) {
  Build(Kind::Column, 100);
  Frame();
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Top);
  Frame();
  const Vector2 before = list->content()->anchoredPosition();
  XEngineState::IsPostCameraShotting = true;
  list->set_velocity({0, 2000});
  Frame();
  EXPECT_EQ(list->content()->anchoredPosition(), before);
  EXPECT_EQ(list->velocity(), Vector2(0, 2000));
  XEngineState::IsPostCameraShotting = false;
  Frame();
  EXPECT_NE(list->content()->anchoredPosition(), before);
}

TEST_F(List, AListWithoutEndWhoseLinesMeasureNothingStillEndsItsFill) {
  Build(Kind::Endless, -1, 0);
  Frame();
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Top);
  EXPECT_EQ(list->GetInDrawItemCount(), 1);
  list->set_velocity({0, 1000});
  Frame();
  Check("zero-length lines");
}

TEST_F(List, OnlyElasticMovementIsSupportedAndSaidSoOnEveryCheck) {
  Build(Kind::Column, 10);
  list->set_movementType(UScrollRect::MovementType::Clamped);
  engine::LogCapture log;
  list->CheckUpdateHV();
  list->CheckUpdateHV();
  const auto errors = log.Texts(engine::LogType::Error);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "Only Support MovementType.Elastic"), 2);
  EXPECT_FALSE(list->horizontal());
  EXPECT_TRUE(list->vertical());
  list->set_disableHV(true);
  EXPECT_FALSE(list->vertical());
}

TEST_F(List, TheDragLimitRefusesMovesUnderAUnit) {
  Build(Kind::Column, 100);
  Frame();
  list->DoRefreshToTarget(XUIScrollRect::RefreshTo::Top);
  EXPECT_FALSE(list->SetContentAnchoredPosition({0, 0.9f}, UScrollRect::OnScrollFromTag::OnDrag));
  EXPECT_TRUE(list->SetContentAnchoredPosition({0, 1.0f}, UScrollRect::OnScrollFromTag::OnDrag));
  list->elasticDragLimit = 0;
  EXPECT_TRUE(list->SetContentAnchoredPosition({0, 1.1f}, UScrollRect::OnScrollFromTag::OnDrag));
}

TEST_F(List, AFocusLossEndsADrag) {
  Build(Kind::Column, 100);
  Frame();
  list->m_Dragging = true;
  engine::Application::RaiseFocus(false);
  EXPECT_FALSE(list->Dragging());
  engine::Application::RaiseFocus(true);
}

}  // namespace
