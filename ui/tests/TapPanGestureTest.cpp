// Tap, pan and screen-edge pan on recorded touches at 100 pixels per centimetre.
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "ui/tests/TouchTestKit.h"
#include "ui/touch/TKPanRecognizer.h"
#include "ui/touch/TKTapRecognizer.h"

namespace {

using touchtest::Names;

// Watches the three outcomes a touch can have here: start when it is taken, then either tap, limit
// or nothing more.
struct TapGesture : touchtest::TouchWorld {
  TapGesture() {
    tap = Add<TKTapRecognizer>();
    Watch(tap->gestureTouchStartEvent, "start");
    Watch(tap->gestureRecognizedEvent, "tap");
    Watch(tap->gestureTouchLimitEvent, "limit");
  }
  std::shared_ptr<TKTapRecognizer> tap;
};

TEST_F(TapGesture, ATapIsQuickAndStill) {
  struct Case {
    const char* what;
    std::string table;
    Names events;
  };
  // Time and movement are broken one at a time, and movement once along each axis, so a check
  // missing for one axis would show. A refused touch still has its start event.
  const Case cases[] = {
      {"down and up", "1 0 Began 100 100\n2 0 Moved 150 130\n3 0 Ended 150 130\n", {"start", "tap"}},
      {"held 0.6 s", "1 0 Began 100 100\n" + touchtest::Held(0, 100, 100, 2, 6) + "7 0 Ended 100 100\n", {"start"}},
      {"1.1 cm along x", "1 0 Began 100 100\n2 0 Moved 210 100\n3 0 Ended 210 100\n", {"start"}},
      {"1.1 cm along y", "1 0 Began 100 100\n2 0 Moved 100 210\n3 0 Ended 100 210\n", {"start"}},
  };
  for (const Case& c : cases) {
    seen.clear();
    Play(c.table);
    EXPECT_EQ(Events(), c.events) << c.what;
    // Success and failure must both end in Possible, because the next case reuses this recognizer.
    EXPECT_EQ(tap->state(), TKGestureRecognizerState::Possible) << c.what;
  }
  Play("1 0 Began 100 100\n2 0 Moved 150 130\n3 0 Ended 150 130\n");
  // The finger moved 50 pixels along x and 30 along y. The delta is 0.5 cm, not the 0.58 cm of the
  // straight distance.
  EXPECT_FLOAT_EQ(seen.back().tapDelta, 0.5f);
  EXPECT_EQ(seen.back().touchCount, 1);
}

TEST_F(TapGesture, ADoubleTapsSecondTapEndsWithinTheTimeOfTheFirstTouchsBegin) {
  tap->numberOfTapsRequired = 2;
  // the second touch reuses finger slot 0, which the tap still tracks
  Play("1 0 Began 100 100\n2 0 Ended 100 100\n4 0 Began 100 100\n5 0 Ended 100 100\n", 0.1, 1);
  // Both touches raise a start, but the tap comes once, after the second lift at frame 5, 0.4 s
  // after the first touch began.
  EXPECT_EQ(Events(), (Names{"start", "start", "tap"}));
  seen.clear();
  // the second touch ends 0.6 s after the first began
  Play("1 0 Began 100 100\n2 0 Ended 100 100\n4 0 Began 100 100\n" + touchtest::Held(0, 100, 100, 5, 6) +
           "7 0 Ended 100 100\n",
       0.1, 1);
  // The second touch alone lasts 0.3 s, from frame 4 to 7, which would be quick enough; it fails
  // because the clock runs from the first touch.
  EXPECT_EQ(Events(), (Names{"start", "start"}));
  EXPECT_EQ(tap->state(), TKGestureRecognizerState::Possible);
}

TEST_F(TapGesture, OutsideTheBoundaryFrameOfALimitFrameTheTapReportsItsLimit) {
  tap->SetLimitFrameRect(true, false, 0, 0, 200, 200);  // the limit frame alone bounds nothing
  tap->boundaryFrame = TKRect(0, 0, 200, 200);
  // The finger ends one pixel past the edge at 200. Its 51 pixels of movement would still pass for
  // a tap, so it is the boundary that turns the result into a limit.
  Play("1 0 Began 150 150\n2 0 Moved 201 150\n3 0 Ended 201 150\n");
  EXPECT_EQ(Events(), (Names{"start", "limit"}));
  seen.clear();
  Play("1 0 Began 300 300\n2 0 Ended 300 300\n");
  EXPECT_TRUE(seen.empty());  // a touch beginning outside the boundary frame is not offered
  // Offered for the touch inside, the tap takes the first beginning of the whole list, which
  // lies outside: the limit again.
  Play("1 1 Began 300 300\n1 0 Began 100 100\n2 0 Ended 100 100\n2 1 Ended 300 300\n");
  EXPECT_EQ(Events(), (Names{"start", "limit"}));
}

TEST_F(TapGesture, ATapPlacedFirstHidesTheBeginningItTookFromALaterPan) {
  tap->zIndex = 1;
  // Taken out and put back so that the tap is added with its new zIndex, having first been added
  // by the fixture before the value was set.
  TouchKit::removeGestureRecognizer(tap);
  TouchKit::addGestureRecognizer(tap);
  auto pan = Add<TKPanRecognizer>();
  Watch(pan->gestureRecognizedEvent, "pan");
  Play("1 0 Began 100 100\n2 0 Moved 200 100\n3 0 Moved 300 100\n4 0 Ended 300 100\n");
  // Two moves of 1 cm would make a pan, but the pan never got the beginning and tracks no touch.
  // The tap itself fails for having moved too far.
  EXPECT_EQ(Events(), (Names{"start"}));
  EXPECT_EQ(pan->GetTouchCount(), 0);

  // Changed in place this time, without adding the tap again, and the pan gets its beginning: the
  // value also counts while touches are handed out.
  tap->zIndex = 0;
  seen.clear();
  Play("1 0 Began 100 100\n2 0 Moved 200 100\n3 0 Moved 300 100\n4 0 Ended 300 100\n");
  EXPECT_EQ(Count("pan"), 2);
}

// Watches the running pan and its completion separately, since a drag that never becomes a pan
// must raise neither.
struct PanGesture : touchtest::TouchWorld {
  PanGesture() {
    pan = Add<TKPanRecognizer>();
    Watch(pan->gestureRecognizedEvent, "pan");
    Watch(pan->gestureCompleteEvent, "done");
  }
  std::shared_ptr<TKPanRecognizer> pan;
};

TEST_F(PanGesture, ThePanStartsAfterHalfACentimetreInTotal) {
  // 0.4 cm and a lift: too short to start, so there is no completion event either.
  Play("1 0 Began 100 100\n2 0 Moved 140 100\n3 0 Ended 140 100\n");
  EXPECT_TRUE(seen.empty());

  Play("1 0 Began 100 100\n2 0 Moved 130 100\n");
  EXPECT_TRUE(seen.empty());
  // Neither step of 0.3 cm is enough alone; together they make 0.6 cm. The event's delta is still
  // just the latest step, from 130 to 160.
  Play("1 0 Moved 160 100\n");
  ASSERT_EQ(Events(), (Names{"pan"}));
  EXPECT_FLOAT_EQ(seen[0].panDelta, 0.3f);
  EXPECT_EQ(seen[0].position_Prev, engine::Vector2(130, 100));
  EXPECT_EQ(seen[0].position, engine::Vector2(160, 100));
  // Once started, the pan has no minimum step: 10 and 5 pixels each raise an event, and the
  // stationary frame between them raises none.
  Play("1 0 Moved 170 100\n2 0 Stationary 170 100\n3 0 Moved 175 100\n");
  EXPECT_EQ(Count("pan"), 3);  // once per frame with movement
}

TEST_F(PanGesture, LiftingOneOfTwoFingersGivesOneMoreEventAndTheLastLiftCompletes) {
  // Both fingers move in frame 2, yet that gives one event for the frame. Finger 1's lift in frame
  // 3 gives the second, reported at the place of the finger that stays.
  Play("1 0 Began 100 100\n1 1 Began 300 100\n"
       "2 0 Moved 200 100\n2 1 Moved 400 100\n"
       "3 1 Ended 400 100\n3 0 Stationary 200 100\n");
  ASSERT_EQ(Events(), (Names{"pan", "pan"}));
  EXPECT_EQ(seen[1].position, engine::Vector2(200, 100));
  EXPECT_EQ(seen[1].touchCount, 1);
  EXPECT_EQ(pan->state(), TKGestureRecognizerState::RecognizedAndStillRecognizing);
  Play("1 0 Ended 200 100\n");
  EXPECT_EQ(Events(), (Names{"pan", "pan", "done"}));
}

TEST_F(PanGesture, TheCompleteEventCarriesTheWholePanOnTheUnscaledClock) {
  // On the scaled clock the four steps of 0.25 s would add up to 0.5 s, so the expected 1.0 tells
  // the two clocks apart.
  engine::Time::set_timeScale(0.5f);
  Play("1 0 Began 100 100\n2 0 Moved 200 100\n3 0 Moved 400 400\n4 0 Stationary 400 400\n5 0 Ended 400 400\n",
       0.25);
  ASSERT_EQ(Events(), (Names{"pan", "pan", "done"}));
  const auto& done = seen.back();
  EXPECT_EQ(done.startPoint, engine::Vector2(100, 100));
  EXPECT_EQ(done.endPoint, engine::Vector2(400, 400));
  // The straight line from begin to end, about 4.24 cm. The path through (200, 100) would be about
  // 4.61 cm.
  EXPECT_FLOAT_EQ(done.panDelta, std::sqrt(300.0f * 300 + 300 * 300) / 100);
  EXPECT_FLOAT_EQ(done.passTime, 1.0f);  // begin at frame 1, end at frame 5, 0.25 s each
  EXPECT_FLOAT_EQ(pan->passTime(), 1.0f);
}

TEST_F(PanGesture, TheScreenEdgePanTellsWhetherTheTouchIsInsideTheInsets) {
  // The fixture's pan would react to the same drags, so it is removed first.
  TouchKit::removeGestureRecognizer(pan);
  auto edge = Add<TKScreenEdgePan>();
  Watch(edge->gestureRecognizedEvent, "edge");
  // The edge pan goes by its base class's name, so that name can't be used to tell the two apart.
  EXPECT_EQ(edge->touchClassName(), "TKPanRecognizer");
  Play("1 0 Began 500 500\n2 0 Moved 600 500\n3 0 Ended 600 500\n");
  ASSERT_EQ(Events(), (Names{"edge"}));
  EXPECT_FALSE(seen[0].isTouchOnUI);  // all insets 0: nothing is inside

  edge->deviceWidth = 1080;
  edge->deviceHeight = 1920;
  edge->sceneEdgeOffset = 50;
  edge->sceneNotchTop = 100;
  seen.clear();
  // The inner area ends at x = 1080 - 50 = 1030 and y = 1920 - 50 - 100 = 1770. So x = 600 is
  // inside, 1040 is outside, and (1000, 1769) is inside by one pixel at the top.
  Play("1 0 Began 500 500\n2 0 Moved 600 500\n3 0 Moved 1040 500\n4 0 Moved 1000 1769\n5 0 Ended 1000 1769\n");
  ASSERT_EQ(Events(), (Names{"edge", "edge", "edge"}));
  EXPECT_TRUE(seen[0].isTouchOnUI);
  EXPECT_FALSE(seen[1].isTouchOnUI);
  EXPECT_TRUE(seen[2].isTouchOnUI);
  EXPECT_EQ(edge->pRightTop, engine::Vector2(1030, 1770));
}

}  // namespace
