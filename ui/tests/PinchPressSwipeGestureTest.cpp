// Pinch, long press, swipe and swipe on pan on recorded touches at 100 pixels per centimetre.
#include <gtest/gtest.h>

#include "ui/tests/TouchTestKit.h"
#include "ui/touch/TKLongPressRecognizer.h"
#include "ui/touch/TKPinchRecognizer.h"
#include "ui/touch/TKSwipeOnPanRecognizer.h"
#include "ui/touch/TKSwipeRecognizer.h"

namespace {

using touchtest::Held;
using touchtest::Names;

// Play feeds rows of frame, finger, phase, x and y; Watch adds an entry to seen under the given
// name when the event is raised. Frame numbers start again at 1 in each Play, while the recognizer
// keeps its state between calls.
struct PinchGesture : touchtest::TouchWorld {
  PinchGesture() {
    pinch = Add<TKPinchRecognizer>();
    Watch(pinch->gestureRecognizedEvent, "pinch");
    Watch(pinch->gestureCompleteEvent, "done");
  }
  std::shared_ptr<TKPinchRecognizer> pinch;
};

TEST_F(PinchGesture, TheFirstMoveBeginsTheSecondRaisesAndALiftCompletes) {
  // The fingers go from 100 to 110 pixels apart, which moves the recognizer to Began but raises
  // nothing. That 1.1 cm becomes the reference distance for the scale.
  Play("1 0 Began 0 0\n1 1 Began 100 0\n2 1 Moved 110 0\n");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(pinch->state(), TKGestureRecognizerState::Began);
  Play("1 1 Moved 121 0\n1 0 Stationary 0 0\n");
  ASSERT_EQ(Events(), (Names{"pinch"}));
  // (1.21 - 1.1) / 1.1 in decimals is exactly 0.1; in floats it is not
  EXPECT_EQ(seen[0].pinchDelta, 0.1f);
  // Shows that the exact check above has teeth: plain float arithmetic on the same distances
  // misses 0.1f, so the recognizer has to take the decimal route.
  EXPECT_NE((121 / 100.0f - 110 / 100.0f) / (110 / 100.0f), 0.1f);
  // 1.21 cm over the 1.1 cm at which the pinch began; measured from the 1 cm at touch-down it
  // would be 1.21.
  EXPECT_FLOAT_EQ(pinch->accumulatedScale(), 1.1f);
  Play("1 1 Ended 121 0\n1 0 Stationary 0 0\n");
  EXPECT_EQ(Events(), (Names{"pinch", "done"}));
  EXPECT_EQ(pinch->state(), TKGestureRecognizerState::Possible);
  EXPECT_EQ(pinch->GetTouchCount(), 1);  // the other finger stays tracked for the next pinch
  // Completion also clears the last delta, so it can't leak into the next pinch.
  EXPECT_EQ(pinch->deltaScale, 0.0f);
}

// The result is (distance - previous) / initial, with the inputs first read as decimals of seven
// significant digits. For 0.9, 1.0 and 2.0 that is -0.1 / 2 = -0.05. An initial distance of zero
// gives 0 instead of a division by zero, as the last case checks.
TEST(DecimalScaleDelta, SevenSignificantDigitsThenBackToAFloat) {
  struct Case {
    float distance, previous, initial, expected;
  };
  for (const Case& c : {
           Case{1.21f, 1.1f, 1.1f, 0.1f},
           Case{1.1f, 1.0f, 1.0f, 0.1f},
           Case{0.9f, 1.0f, 2.0f, -0.05f},
           Case{2.0f, 2.0f, 1.0f, 0.0f},
           Case{1.2345678f, 1.0f, 1.0f, 0.234568f},  // 1.2345678 reads as 1.234568
           Case{1e-3f, 0.0f, 3.0f, static_cast<float>(1.0 / 3000)},  // 0.001 exactly, not 1e-3f
           Case{5.0f, 1.0f, 0.0f, 0.0f},
       }) {
    // Compared exactly, since a tolerance would hide the float error this function exists to
    // avoid.
    EXPECT_EQ(tk::DecimalScaleDelta(c.distance, c.previous, c.initial), c.expected)
        << c.distance << " " << c.previous << " " << c.initial;
  }
}

// Watches both ends of the gesture: the press once the wait has run out, and the completion when
// the finger leaves or lifts.
struct LongPressGesture : touchtest::TouchWorld {
  LongPressGesture() {
    press = Add<TKLongPressRecognizer>();
    Watch(press->gestureRecognizedEvent, "press");
    Watch(press->gestureCompleteEvent, "done");
  }
  std::shared_ptr<TKLongPressRecognizer> press;
};

TEST_F(LongPressGesture, RecognizedAfterHalfASecondAndCompletedByMovingAway) {
  // Held adds stationary rows for frames 2 to 4, so at 0.1 s a frame the finger has been down for
  // 0.3 s. The two frames played next bring it to 0.5 s.
  Play("1 0 Began 100 100\n" + Held(0, 100, 100, 2, 4));
  EXPECT_TRUE(seen.empty());
  Play(Held(0, 100, 100, 1, 2));
  ASSERT_EQ(Events(), (Names{"press"}));
  EXPECT_EQ(seen[0].touchCount, 1);
  EXPECT_EQ(seen[0].position, engine::Vector2(100, 100));
  Play("1 0 Moved 180 100\n");  // 0.8 cm: still held
  EXPECT_EQ(Events(), (Names{"press"}));
  // This step is just 30 pixels long. It completes the press because distance is taken from the
  // beginning at x = 100, not from the previous frame.
  Play("1 0 Moved 210 100\n");  // 1.1 cm from where it began
  EXPECT_EQ(Events(), (Names{"press", "done"}));
  EXPECT_FALSE(press->_waiting);
}

TEST_F(LongPressGesture, ASecondFingerCancelsTheWaitOnlyWhenACountIsRequired) {
  // With one touch required, the second finger at frame 2 breaks the wait. Finger 0 then stays
  // down until frame 8, 0.7 s in all, and still no press comes; its lift raises no completion
  // either.
  press->requiredTouchesCount = 1;
  Play("1 0 Began 100 100\n2 0 Stationary 100 100\n2 1 Began 300 300\n" + Held(0, 100, 100, 3, 8));
  EXPECT_TRUE(seen.empty());
  Play("1 0 Ended 100 100\n");
  EXPECT_TRUE(seen.empty());

  // A count of -1 requires no particular number, so the same touches now give a press, and lifting
  // finger 0 completes it.
  press->requiredTouchesCount = -1;
  Play("1 0 Began 100 100\n2 0 Stationary 100 100\n2 1 Began 300 300\n" + Held(0, 100, 100, 3, 8) + "9 0 Ended 100 100\n");
  EXPECT_EQ(Events(), (Names{"press", "done"}));
}

TEST_F(LongPressGesture, TheWaitKeepsTheRecognizerAliveAndEndsWithIt) {
  // Observes the lifetime without extending it. The fixture's own pointer has to be dropped too,
  // or the recognizer could not expire.
  std::weak_ptr<TKLongPressRecognizer> weak = press;
  Play("1 0 Began 100 100\n");
  TouchKit::removeAllGestureRecognizers();
  press.reset();
  EXPECT_FALSE(weak.expired());  // the waiting task holds it
  EXPECT_EQ(kit->RunningCoroutineCount(), 1);
  // Six frames make 0.6 s, past the half-second wait, so the task finishes and lets go of the last
  // reference.
  world.StepFrames(6, 0.1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(kit->RunningCoroutineCount(), 0);
}

struct SwipeGesture : touchtest::TouchWorld {
  SwipeGesture() {
    swipe = Add<TKSwipeRecognizer>();
    swipe->triggerWhenCriteriaMet = false;  // judged when the finger lifts
    Watch(swipe->gestureRecognizedEvent, "swipe");
  }
  std::shared_ptr<TKSwipeRecognizer> swipe;
};

TEST_F(SwipeGesture, AStraightStrokeOfTheRightLengthAndTime) {
  struct Case {
    const char* what;
    std::string table;
    bool recognized;
  };
  // The bent strokes have a chord of 300 pixels. Through (250, 185.2) the path is 2 x 172.5 = 345,
  // 15 % longer and refused; through (250, 150) it is 2 x 158.1 = 316, about 5 % longer and
  // accepted.
  const Case cases[] = {
      {"3 cm in 0.3 s", "1 0 Began 100 100\n2 0 Moved 200 100\n3 0 Moved 300 100\n4 0 Ended 400 100\n", true},
      {"12 cm", "1 0 Began 100 100\n2 0 Moved 700 100\n3 0 Ended 1300 100\n", false},
      {"1.5 cm", "1 0 Began 100 100\n2 0 Ended 250 100\n", false},
      {"path 15 % over the chord", "1 0 Began 100 100\n2 0 Moved 250 185.2\n3 0 Ended 400 100\n", false},
      {"path 5 % over the chord", "1 0 Began 100 100\n2 0 Moved 250 150\n3 0 Ended 400 100\n", true},
      {"3 cm in 0.6 s", "1 0 Began 100 100\n" + Held(0, 100, 100, 2, 6) + "7 0 Ended 400 100\n", false},
  };
  for (const Case& c : cases) {
    // One recognizer serves all the cases, so a refused stroke must also leave it ready for the
    // next one.
    seen.clear();
    Play(c.table);
    EXPECT_EQ(seen.size(), c.recognized ? 1u : 0u) << c.what;
  }
  // The last case leaves seen empty, so a good stroke is needed again before back() may be read.
  Play("1 0 Began 100 100\n2 0 Moved 200 100\n3 0 Moved 300 100\n4 0 Ended 400 100\n");
  const auto& s = seen.back();
  EXPECT_EQ(s.swipeTKDir, TKSwipeDirection::Right);
  EXPECT_FLOAT_EQ(s.swipeVelocity, 10.0f);  // 3 cm in 0.3 s
  EXPECT_EQ(s.startPoint, engine::Vector2(100, 100));
  EXPECT_EQ(swipe->endPoint(), engine::Vector2(400, 100));
}

TEST_F(SwipeGesture, WithTheCriteriaTriggerTheStrokeFiresOnceItIsLongEnough) {
  swipe->triggerWhenCriteriaMet = true;
  // The stroke is 1, 2.5 and 4 cm long after its three moves. Moving on and lifting after the
  // trigger must not raise a second event.
  Play("1 0 Began 100 100\n2 0 Moved 100 200\n3 0 Moved 100 350\n4 0 Moved 100 500\n5 0 Ended 100 500\n");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].swipeTKDir, TKSwipeDirection::Up);
}

TEST(SwipeDirection, EachRangeHoldsItsLowerBoundaryAndTheFirstRangeWinsASharedOne) {
  struct Case {
    float a;
    TKSwipeDirection d;
  };
  using D = TKSwipeDirection;
  // Angles run clockwise from Right at 0 through Down at 90, Left at 180 and Up at 270, in ranges
  // 45 degrees wide. 337.5 borders both UpRight and Right and goes to UpRight; Right wraps round,
  // so it holds both 0 and 360.
  for (const Case& c : {Case{292.5f, D::UpRight}, Case{337.5f, D::UpRight}, Case{337.6f, D::Right},
                        Case{292.4f, D::Up}, Case{247.5f, D::Up}, Case{247.4f, D::UpLeft}, Case{202.5f, D::UpLeft},
                        Case{202.4f, D::Left}, Case{157.5f, D::Left}, Case{157.4f, D::DownLeft},
                        Case{112.5f, D::DownLeft}, Case{112.4f, D::Down}, Case{67.5f, D::Down},
                        Case{67.4f, D::DownRight}, Case{22.5f, D::DownRight}, Case{22.4f, D::Right},
                        Case{0.0f, D::Right}, Case{360.0f, D::Right}})
    EXPECT_EQ(tk::SwipeDirectionOfAngle(c.a), c.d) << c.a;
  // y grows upward: a stroke up and to the right is a = 360 - 45
  EXPECT_EQ(tk::SwipeDirection({0, 0}, {10, 10}), D::UpRight);
  EXPECT_EQ(tk::SwipeDirection({0, 0}, {0, -10}), D::Down);
  // One up for ten to the left is about 5.7 degrees off the axis, a = 185.7, well inside Left's
  // range from 157.5 to 202.5.
  EXPECT_EQ(tk::SwipeDirection({0, 0}, {-10, 1}), D::Left);
}

struct SwipeOnPanGesture : touchtest::TouchWorld {
  SwipeOnPanGesture() {
    swipe = Add<TKSwipeOnPanRecognizer>();
    Watch(swipe->gestureRecognizedEvent, "swipe");
  }
  // Reduces the recorded events to their directions, in the order they were raised.
  std::vector<TKSwipeDirection> Directions() const {
    std::vector<TKSwipeDirection> out;
    for (const auto& s : seen) out.push_back(s.swipeTKDir);
    return out;
  }
  std::shared_ptr<TKSwipeOnPanRecognizer> swipe;
};

TEST_F(SwipeOnPanGesture, OneEventPerDirectionChangeOfAOneToTwoCentimetreFrameStep) {
  using D = TKSwipeDirection;
  // right 1.5 cm, right again (restarts after the event), right (same direction), 0.5 cm up
  // (too short), up 1.5 cm, up 2.5 cm (too long), then left
  Play("1 0 Began 0 500\n2 0 Moved 150 500\n3 0 Moved 300 500\n4 0 Moved 450 500\n5 0 Moved 450 550\n"
       "6 0 Moved 450 700\n7 0 Moved 450 950\n8 0 Moved 300 950\n9 0 Ended 300 950\n");
  EXPECT_EQ(Directions(), (std::vector<D>{D::Right, D::Up, D::Left}));
  // One frame's step of 1.5 cm in 0.1 s: the velocity belongs to the step, not to the whole drag.
  EXPECT_FLOAT_EQ(seen[0].swipeVelocity, 15.0f);
  EXPECT_EQ(seen[0].startPoint, engine::Vector2(0, 500));

  // a new drag to the left is still no new direction; a drag to the right is
  seen.clear();
  // The previous direction, Left, outlives the lifted finger, which is why this valid 1.5 cm step
  // stays silent.
  Play("1 0 Began 500 500\n2 0 Moved 350 500\n3 0 Ended 350 500\n");
  EXPECT_TRUE(seen.empty());
  Play("1 0 Began 500 500\n2 0 Moved 650 500\n3 0 Ended 650 500\n");
  EXPECT_EQ(Directions(), (std::vector<D>{D::Right}));
  swipe->reset();
  // Even reset() keeps the last direction, so code relying on it for a fresh start would still see
  // repeats suppressed.
  EXPECT_EQ(swipe->_swipePrevDirection, D::Right);
}

TEST_F(SwipeOnPanGesture, OutsideItsLimitFrameTheDragCountsForNothing) {
  swipe->SetLimitFrameRect(true, false, 0, 0, 400, 400);
  // The last move is 1.5 cm up, which would count as a new direction, but it lies at x = 500,
  // outside the 400-pixel frame.
  Play("1 0 Began 100 100\n2 0 Moved 250 100\n3 0 Moved 500 100\n4 0 Moved 500 250\n5 0 Ended 500 250\n");
  EXPECT_EQ(Directions(), (std::vector<TKSwipeDirection>{TKSwipeDirection::Right}));
  // The frame's edge belongs to it: 400 is inside and 400.5 is not.
  EXPECT_TRUE(swipe->IsValidLimitFrame({400, 400}));
  EXPECT_FALSE(swipe->IsValidLimitFrame({400.5f, 0}));
}

}  // namespace
