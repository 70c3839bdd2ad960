/*
 * Copies engine touches into the records the recognizers read, and turns touches, rectangles and
 * enum values into text for logs and ToString methods. The two Text overloads do the number
 * formatting that the other text builders share.
 */
#include "ui/touch/TKTypes.h"

#include <charconv>

// Refreshes a record in place; fingerId is not written, so it must already be set.
void TKTouch::Fill(const engine::Touch& touch) {
  position = touch.position;
  deltaPosition = touch.deltaPosition;
  deltaTime = touch.deltaTime;
  tapCount = touch.tapCount;
  // Later phases leave startPosition alone, so it stays where the finger landed; the tap
  // recognizer measures drift from it.
  if (touch.phase == engine::TouchPhase::Began) startPosition = touch.position;
  // Cancellation is folded into Ended, so recognizers have one kind of ending to handle and a
  // filled record does not show Canceled.
  phase = touch.phase == engine::TouchPhase::Canceled ? engine::TouchPhase::Ended : touch.phase;
}

std::string TKTouch::ToString() const {
  return "[TKTouch] fingerId: " + std::to_string(fingerId) + ", phase: " + tk::PhaseName(phase) +
         ", position: " + tk::Text(position);
}

std::string TKRect::ToString() const {
  return "TKRect: x: " + tk::Text(x) + ", xMax: " + tk::Text(xMax()) + ", y: " + tk::Text(y) +
         ", yMax: " + tk::Text(yMax()) + ", width: " + tk::Text(width) + ", height: " + tk::Text(height) +
         ", center: " + tk::Text(center());
}

namespace tk {

// std::to_chars writes the shortest text that reads back as the same float, whatever the locale:
// 0.5 gives "0.5" and 1 gives "1". That form fits well within 32 characters for any float, so the
// error code is not needed.
std::string Text(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

std::string Text(engine::Vector2 v) { return "(" + Text(v.x) + ", " + Text(v.y) + ")"; }

// The name functions return string literals, which callers must not free. Their switches have no
// default, so a compiler that checks enum coverage can point out a new value without a name; a
// value outside the enum gives an empty string.
const char* PhaseName(engine::TouchPhase phase) {
  switch (phase) {
    case engine::TouchPhase::Began: return "Began";
    case engine::TouchPhase::Moved: return "Moved";
    case engine::TouchPhase::Stationary: return "Stationary";
    case engine::TouchPhase::Ended: return "Ended";
    case engine::TouchPhase::Canceled: return "Canceled";
  }
  return "";
}

const char* StateName(TKGestureRecognizerState state) {
  switch (state) {
    case TKGestureRecognizerState::Possible: return "Possible";
    case TKGestureRecognizerState::Began: return "Began";
    case TKGestureRecognizerState::FailedOrEnded: return "FailedOrEnded";
    case TKGestureRecognizerState::RecognizedAndStillRecognizing: return "RecognizedAndStillRecognizing";
    case TKGestureRecognizerState::Recognized: return "Recognized";
  }
  return "";
}

// Covers the combined values such as Horizontal and All as well, although SwipeDirectionOfAngle
// yields just the eight single directions. None is what the swipe recognizers hold until a first
// swipe succeeds.
const char* DirectionName(TKSwipeDirection direction) {
  switch (direction) {
    case TKSwipeDirection::None: return "None";
    case TKSwipeDirection::Left: return "Left";
    case TKSwipeDirection::Right: return "Right";
    case TKSwipeDirection::Up: return "Up";
    case TKSwipeDirection::Down: return "Down";
    case TKSwipeDirection::UpLeft: return "UpLeft";
    case TKSwipeDirection::DownLeft: return "DownLeft";
    case TKSwipeDirection::UpRight: return "UpRight";
    case TKSwipeDirection::DownRight: return "DownRight";
    case TKSwipeDirection::Horizontal: return "Horizontal";
    case TKSwipeDirection::Vertical: return "Vertical";
    case TKSwipeDirection::Cardinal: return "Cardinal";
    case TKSwipeDirection::DiagonalUp: return "DiagonalUp";
    case TKSwipeDirection::DiagonalDown: return "DiagonalDown";
    case TKSwipeDirection::DiagonalLeft: return "DiagonalLeft";
    case TKSwipeDirection::DiagonalRight: return "DiagonalRight";
    case TKSwipeDirection::Diagonal: return "Diagonal";
    case TKSwipeDirection::RightSide: return "RightSide";
    case TKSwipeDirection::LeftSide: return "LeftSide";
    case TKSwipeDirection::TopSide: return "TopSide";
    case TKSwipeDirection::BottomSide: return "BottomSide";
    case TKSwipeDirection::All: return "All";
  }
  return "";
}

}  // namespace tk
