// The virtual list's positioning and refresh: scrolls to a target with their alignments,
// centring with its selection rules and item scaling, normalised positions from the live items,
// the page arithmetic, and the refresh, clear, frame filling and test mode tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Transform.h"
#include "foundation/XMath.h"
#include "ui/UScrollbar.h"
#include "ui/XUISVItemCenterScale.h"
#include "ui/tests/ScrollListKit.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using listkit::FHT;
using listkit::Kind;
using RefreshTo = XUIScrollRect::RefreshTo;
using ScrollTo = XUIScrollRect::ScrollTo;

// A column 200 x 500 of items 50 high: ten to a page.
struct Place : listkit::ListWorld {
  // Builds the list and steps one frame, but asks for no refresh: each test issues its own, so it
  // chooses the starting position.
  void Column(int count) {
    Build(Kind::Column, count);
    Frame();
  }
  // Steps frames until the running scroll ends. If none is running it steps no frame, and reaching
  // the cap raises no failure, so a test that depends on the end asserts it afterwards.
  void Settle(int maxFrames = 400) {
    for (int i = 0; i < maxFrames && list->scrolling; ++i) Frame();
  }
  // The item's box and the view's, in view space.
  engine::Bounds Item(int pos) { return list->GetItemBounds(pos); }
  // The view's own rectangle goes through the same conversion as the items, so edges of the two
  // boxes can be compared directly.
  engine::Bounds View() { return list->GetItemBounds(engine::RectTransform::Of(listObj)); }
};

TEST_F(Place, AScrollToATargetEndsWithTheItemAligned) {
  Column(1000);
  list->DoRefreshToTarget(RefreshTo::Top);
  Settle();
  struct Case {
    ScrollTo mode;
    int target;
  };
  // Each target lies off the page the case before it left. With 40 at the top the page is 40 to
  // 49, so 60 is a scroll forwards, while 45 and then 12 are scrolls back.
  for (const Case& c : {Case{ScrollTo::AnchorTop, 40}, Case{ScrollTo::AnchorCenter, 60}, Case{ScrollTo::AnchorBottom, 45},
                        Case{ScrollTo::AnchorTop, 12}}) {
    list->DoScrollToTarget(c.mode, c.target);
    // The flag has to be up before any frame runs, or Settle would return at once and the checks
    // below would see the old position.
    ASSERT_TRUE(list->scrolling);
    Settle();
    ASSERT_FALSE(list->scrolling) << c.target;
    Check("scrolled");
    const engine::Bounds item = Item(c.target), view = View();
    // y grows upwards, so max().y is a box's top edge and min().y its bottom. The tolerance is one
    // unit because a scroll ends once less than that remains.
    switch (c.mode) {
      case ScrollTo::AnchorTop: EXPECT_NEAR(item.max().y, view.max().y, 1) << c.target; break;
      case ScrollTo::AnchorCenter: EXPECT_NEAR(item.center.y, view.center.y, 1) << c.target; break;
      default: EXPECT_NEAR(item.min().y, view.min().y, 1) << c.target; break;
    }
  }
}

TEST_F(Place, AScrollThatCannotRunLeavesMotionAloneAndARemainderUnderAUnitStopsAtOnce) {
  Column(100);
  list->DoRefreshToTarget(RefreshTo::Top, 0, ScrollTo::None, false);
  Frame();
  // With no speed the scroll could never arrive, so it is refused, and the velocity set beforehand
  // must come through untouched.
  list->scrollSpeed = 0;
  list->set_velocity({0, 500});
  list->DoScrollToTarget(ScrollTo::AnchorTop, 30);
  EXPECT_FALSE(list->scrolling);
  EXPECT_EQ(list->velocity(), Vector2(0, 500));
  list->scrollSpeed = 1;
  // A total of -1 stands for a list without end. The speed is valid again here, so the total alone
  // causes the refusal.
  list->dataTotalCount = -1;
  list->DoScrollToTarget(ScrollTo::AnchorTop, 3);
  EXPECT_FALSE(list->scrolling);
  list->dataTotalCount = 100;
  // The refused scrolls left the velocity of 500 in place. It has to go, or the content would
  // drift away from the offsets set up next.
  list->StopMovement();
  Frame();

  // Three items of 50, which brings item 3 up to the view's top edge.
  list->MoveContentPosition(150.0f, UScrollRect::OnScrollFromTag::None);
  Frame();
  Frame();
  // Item 3's top 0.6 below the view's top.
  list->MoveContentPosition(View().max().y - Item(3).max().y - 0.6f, UScrollRect::OnScrollFromTag::None);
  ASSERT_NEAR(View().max().y - Item(3).max().y, 0.6f, 1e-3);
  const Vector2 before = list->content()->anchoredPosition();
  list->DoScrollToTarget(ScrollTo::AnchorTop, 3);
  Frame();
  EXPECT_FALSE(list->scrolling);
  // The equality is exact: the scroll ends without closing the last 0.6.
  EXPECT_EQ(list->content()->anchoredPosition(), before);
}

struct Centring : Place {
  std::vector<int> selected;
  // The callback is registered before centring is switched on, so the record holds the very first
  // selection. No frame follows the refresh, which lets a test count frames from there.
  void Start(bool moveOne) {
    Column(100);
    list->bMoveOne = moveOne;
    list->onCenterModeSelChange = XUIScrollRect::OnCenterModeSelChange::Native(
        [this](engine::RectTransform*, int pos) { selected.push_back(pos); });
    list->set_centerMode(true);
    list->DoRefreshToTarget(RefreshTo::Top, 0, ScrollTo::None, false);
  }
};

TEST_F(Centring, TheFirstCentringComesOneFrameAfterTheRefreshAndTiesGoToTheEarlier) {
  Start(false);
  Frame();
  EXPECT_TRUE(selected.empty());
  // The first frame after the refresh only brings this to 1; the centring itself waits for the
  // next one.
  EXPECT_EQ(list->itemInitReady, 1);
  Frame();
  // Items 4 and 5 stand 25 either side of the middle: the earlier wins.
  EXPECT_EQ(selected, std::vector<int>{4});
  // Item 4's centre is at 4 * 50 + 25 = 225 and the middle at 250, so these frames have 25 units
  // to cover.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(Item(4).center.y, View().center.y, 1);
  // Settled, every step starts a scroll of no length again and selects nothing new.
  list->scrollToPos = -5;
  Frame();
  EXPECT_EQ(list->scrollToPos, 4);
  EXPECT_EQ(selected, std::vector<int>{4});
}

TEST_F(Centring, MovingOneSelectsOnlyTheNeighbour) {
  Start(true);
  for (int i = 0; i < 40; ++i) Frame();
  ASSERT_EQ(selected, std::vector<int>{4});
  // Three items on: item 7 is nearest the middle.
  list->MoveContentPosition(150.0f, UScrollRect::OnScrollFromTag::None);
  Frame();
  // The selection goes from 4 to its neighbour 5, although 7 is the nearest after the move.
  EXPECT_EQ(selected, (std::vector<int>{4, 5}));
}

TEST_F(Centring, ItemsScaleByTheirDistanceExceptOnAJump) {
  // Start is not used here, because the scaler has to be on the template before the list's copies
  // are made.
  Column(100);
  auto* scale = templ->AddComponent<XUISVItemCenterScale>();
  scale->CenterScale = {2, 2, 2};
  engine::RectTransform::Of(templ)->set_pivot({0.5f, 0.5f});  // scaled about their centres
  list->ClearAllScrollItems(true);  // the pool's copies again, with the scaler
  Frame();
  // Set again after the clear, so that the refresh below has its hundred entries.
  list->dataTotalCount = 100;
  list->set_centerMode(true);
  list->DoRefreshToTarget(RefreshTo::Top, 0, ScrollTo::None, false);
  for (int i = 0; i < 40; ++i) Frame();
  // Item 4 is centred by now, so the distances are multiples of 50: item 5 gets half of the extra
  // scale, and item 7, at 3 * 50 = 150, gets none.
  auto scaleOf = [this](int pos) { return list->GetItemByPos(pos)->transform()->localScale().x; };
  EXPECT_NEAR(scaleOf(4), 2, 1e-3);    // in the middle
  EXPECT_NEAR(scaleOf(5), 1.5f, 1e-3); // 50 away
  EXPECT_NEAR(scaleOf(7), 1, 1e-3);    // 150 away
  // A jump of 150 in one frame keeps the old scale for that frame.
  list->MoveContentPosition(150.0f, UScrollRect::OnScrollFromTag::None);
  list->scrollSpeed = 0.001f;  // hold the list nearly still meanwhile
  Frame();
  EXPECT_NEAR(scaleOf(4), 2, 1e-3);
  // Without another jump the scale follows the distance again. Item 4 is now 150 from the middle,
  // where item 7 measured 1 before.
  Frame();
  EXPECT_NEAR(scaleOf(4), 1, 1e-3);
}

TEST_F(Place, NormalisedPositionsComeFromTheLiveItems) {
  Column(100);
  list->DoRefreshToTarget(RefreshTo::Top);
  Settle();
  // Here 0 is the top of the list and 1 the bottom. The bottom gets a wider tolerance below, since
  // the value is estimated from the live items.
  EXPECT_NEAR(list->verticalNormalizedPosition(), 0, 1e-4);
  list->DoRefreshToTarget(RefreshTo::Bottom);
  Settle();
  EXPECT_NEAR(list->verticalNormalizedPosition(), 1, 0.02f);
  // Setting a position moves the content there, as far as the live items tell.
  list->set_verticalNormalizedPosition(0);
  // The live items start near position 90, so the list needs frames to recycle its way back to the
  // head.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(list->dataPosHead(), 0);
  EXPECT_NEAR(list->verticalNormalizedPosition(), 0, 0.01f);
}

TEST_F(Place, NormalisedPositionsOfShortLists) {
  struct Case {
    int count;
    float vertical, horizontal;
  };
  // Two live items estimate the whole (both axes, as one step stands for each position); one
  // cannot, and reports the middle.
  for (const Case& c : {Case{2, 0, 0}, Case{1, 0.5f, 0.5f}}) {
    Column(c.count);
    list->DoRefreshToTarget(RefreshTo::Top);
    Settle();
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), c.vertical) << c.count;
    EXPECT_FLOAT_EQ(list->horizontalNormalizedPosition(), c.horizontal) << c.count;
    // Column builds a new list on each pass, so the old one is destroyed first.
    engine::DestroyImmediate(listObj);
  }
}

TEST_F(Place, TheBarShowsTheLiveShareOfTheWholeAndAnItemBelowTheMiddleIsReachedUpwards) {
  Column(100);
  GameObject* barObj = Placed("bar", listObj, {180, 0, 20, 500});
  GameObject* handle = Stretched("handle", Stretched("area", barObj));
  auto* bar = barObj->AddComponent<UScrollbar>();
  bar->set_handleRect(engine::RectTransform::Of(handle));
  bar->set_direction(UScrollbar::Direction::TopToBottom);
  list->set_verticalScrollbar(bar);
  list->DoRefreshToTarget(RefreshTo::Top);
  Settle();
  Frame();
  const float share = static_cast<float>(list->dataPosTail() - list->dataPosHead()) / 100.0f;
  const float contentLen = list->m_ContentBounds.size().y;
  // The share counts steps between live positions, not items, and is scaled by view length over
  // live content length. A live run of 0 to 9 with 500 of content would give 0.09 * 500 / 500 =
  // 0.09.
  EXPECT_NEAR(bar->size(), share * 500 / contentLen, 1e-4);
  EXPECT_NEAR(bar->value(), 0, 1e-4);
  // Item 8 lies below the middle: the move that centres it is upwards.
  EXPECT_GT(list->GetItemBoundsCenterV2Offset(8).y, 0);
  // The move is along y alone: item 8's centre is 425 down and the middle 250, so it is 175
  // upwards.
  EXPECT_EQ(list->GetItemBoundsCenterV2Offset(8).x, 0);
}

TEST(PageArithmetic, FirstAndLastOfALine) {
  // With three to a line, 7 / 3 = 2 whole lines come before it, so its line runs from 2 * 3 = 6 to
  // 8.
  EXPECT_EQ(XUIScrollRect::GetDataPosOfFirstCol(7, 3), 6);
  EXPECT_EQ(XUIScrollRect::GetDataPosOfLastCol(7, 3), 8);
  EXPECT_EQ(XUIScrollRect::GetDataPosOfFirstCol(6, 3), 6);
  EXPECT_EQ(XUIScrollRect::GetDataPosOfLastCol(0, 1), 0);
  // A count of 0 counts as one to a line rather than dividing by zero.
  EXPECT_EQ(XUIScrollRect::GetDataPosOfFirstCol(7, 0), 7);
}

TEST_F(Place, PagesOfAColumn) {
  Column(100);
  list->DoRefreshToTarget(RefreshTo::Top);
  // The position that closes the first page, not the one that opens it: ten items of 50 fill the
  // 500, so it is 9.
  EXPECT_EQ(list->GetDataPosOnFirstPageFirst(), 9);
  bool over = false;
  // The last ten of a hundred start at 90, and the flag reports that the entries exceed one page.
  // Asking for Top gives one position later.
  EXPECT_EQ(list->GetDataPosOnLastPageFirst(over, RefreshTo::Bottom), 90);
  EXPECT_TRUE(over);
  EXPECT_EQ(list->GetDataPosOnLastPageFirst(over, RefreshTo::Top), 91);
  int head = -1, tail = -1;
  list->InitDataPosHeadTail(head, tail);
  EXPECT_EQ(head, 0);
  EXPECT_EQ(tail, list->dataPosTail());
}

struct Refresh : Place {};

TEST_F(Refresh, TargetsAndClamps) {
  struct Case {
    const char* what;
    int count;
    RefreshTo mode;
    int custom;
    int head, tail;
    bool scrolls;
  };
  // A head of 0 with a tail of -1 is the empty run. Custom 500 is clamped to 99 and leaves that
  // single item live, while -5 is clamped to 0 and fills a page.
  for (const Case& c : {Case{"empty top", 0, RefreshTo::Top, 0, 0, -1, false},
                        Case{"empty custom", 0, RefreshTo::Custom, 3, 0, -1, false},
                        Case{"custom past the end", 100, RefreshTo::Custom, 500, 99, 99, true},
                        Case{"custom below 0", 100, RefreshTo::Custom, -5, 0, 9, true},
                        Case{"bottom", 100, RefreshTo::Bottom, 0, 90, 99, true},
                        Case{"draw current with none", 100, RefreshTo::DrawCurrent, 0, 0, 9, false}}) {
    Column(c.count);
    drawn.clear();
    list->DoRefreshToTarget(c.mode, c.custom);
    // Read before any frame, so these are the results of the refresh itself and not of the scroll
    // it may have started.
    EXPECT_EQ(list->dataPosHead(), c.head) << c.what;
    EXPECT_EQ(list->dataPosTail(), c.tail) << c.what;
    EXPECT_EQ(list->scrolling, c.scrolls) << c.what;
    for (const auto& d : drawn) EXPECT_GE(d.pos, 0) << c.what;
    Check(c.what);
    engine::DestroyImmediate(listObj);
    // The kit's record of live items must not carry over into the next case's Check.
    live.clear();
  }
}

TEST_F(Refresh, DrawCurrentDrawsEachLiveItemOnceAndChangesNothingElse) {
  Column(100);
  list->DoRefreshToTarget(RefreshTo::Top);
  Settle();
  drawn.clear();
  const int head = list->dataPosHead(), tail = list->dataPosTail();
  list->DoRefreshToTarget(RefreshTo::DrawCurrent);
  ASSERT_EQ(static_cast<int>(drawn.size()), tail - head + 1);
  // Redrawing runs from head to tail, and None marks a draw that entered at neither end.
  for (int i = 0; i < static_cast<int>(drawn.size()); ++i) {
    EXPECT_EQ(drawn[i].pos, head + i);
    EXPECT_EQ(drawn[i].from, FHT::None);
  }
  EXPECT_EQ(list->dataPosHead(), head);
  EXPECT_FALSE(list->scrolling);
  EXPECT_EQ(list->itemInitReady, 0);
}

TEST_F(Refresh, BottomOfAFittingColumnScrollsToTheTop) {
  Column(5);
  list->DoRefreshToTarget(RefreshTo::Bottom);
  // Five items take 250 of the 500, so there is no last page to align and the request becomes a
  // scroll to item 0 at the top.
  EXPECT_FALSE(list->overRangeMax);
  EXPECT_EQ(list->dataPosHead(), 0);
  EXPECT_TRUE(list->scrolling);
  EXPECT_EQ(list->scrollToPos, 0);
  EXPECT_EQ(list->scrollMode, ScrollTo::AnchorTop);
}

TEST_F(Refresh, AClearWithTheHeadAtZeroSaysTheHeadLeft) {
  Column(100);
  list->DoRefreshToTarget(RefreshTo::Top);
  // Drops what the refresh reported, leaving only the callbacks of the clear. The tail never
  // reached 99, so no tail callback is due.
  reached.clear();
  list->ClearItemList();
  EXPECT_EQ(reached, std::vector<std::string>{"head out"});
  EXPECT_EQ(list->dataTotalCount, 0);
  EXPECT_EQ(list->GetInDrawItemCount(), 0);
  // Both ends are -1 after a clear, unlike a refresh of an empty list, which leaves 0 and -1.
  EXPECT_EQ(list->dataPosHead(), -1);
  EXPECT_EQ(list->dataPosTail(), -1);
  Check("cleared");
}

TEST_F(Refresh, FrameFillingAddsOneLineAFrame) {
  Column(100);
  list->frameFillMode = true;
  list->DoRefreshToTarget(RefreshTo::Top, 0, ScrollTo::None, false);
  EXPECT_EQ(list->GetInDrawItemCount(), 0);
  // A column's line is one item, so ten frames of 50 fill the 500 and the filling ends; the extra
  // frame afterwards must add nothing.
  for (int frame = 1; frame <= 10; ++frame) {
    Frame();
    EXPECT_EQ(list->GetInDrawItemCount(), frame);
  }
  EXPECT_FALSE(list->frameFilling);
  Frame();
  EXPECT_EQ(list->GetInDrawItemCount(), 10);
}

TEST_F(Refresh, TestModeFillsWithGeneratedTemplatesAndGivesTheTemplateBack) {
  Column(30);
  // A fixed seed makes the random choices repeat from run to run.
  XRandom::Seed(7);
  list->TestMode();
  ASSERT_TRUE(list->testMode);
  engine::GameObject* tpl = list->testTemplate.Get();
  ASSERT_TRUE(tpl);
  EXPECT_EQ(tpl->name(), "TestTemplate");
  EXPECT_FALSE(tpl->activeSelf());
  ASSERT_EQ(tpl->transform()->childCount(), 3);
  const Vector2 sizes[] = {{100, 100}, {150, 50}, {50, 150}};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* child = tpl->transform()->GetChild(i)->gameObject();
    EXPECT_EQ(child->name(), "child" + std::to_string(i + 1));
    EXPECT_EQ(engine::RectTransform::Of(child)->sizeDelta(), sizes[i]);
    EXPECT_TRUE(child->transform()->Find("text"));
  }
  ASSERT_TRUE(list->testHideTemplate);
  EXPECT_EQ(list->testHideTemplate->name(), "TestHideTemplate");
  EXPECT_EQ(pool()->itemTemplate.Get(), tpl);
  // Each item shows one of the three, and prefers its size.
  ASSERT_GT(list->GetInDrawItemCount(), 0);
  for (int p = list->dataPosHead(); p <= list->dataPosTail(); ++p) {
    engine::GameObject* item = list->GetItemByPos(p)->gameObject();
    int shown = 0;
    for (int i = 0; i < 3; ++i) shown += item->transform()->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1) << p;
    const auto* element = item->GetComponent<engine::LayoutElement>();
    ASSERT_TRUE(element);
    EXPECT_GT(element->preferredHeight(), 0);
  }
  // The second call switches test mode off: the pool gets its own template back and the generated
  // one is gone.
  list->TestMode();
  EXPECT_FALSE(list->testMode);
  EXPECT_EQ(pool()->itemTemplate.Get(), templ);
  EXPECT_FALSE(list->testTemplate);
}

}  // namespace
