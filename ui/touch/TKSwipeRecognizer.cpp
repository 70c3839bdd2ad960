/*
 * Collects a stroke from touch-down to lift and decides whether it was a swipe. touchesBegan
 * starts the stroke and its clock, touchesMoved extends it and may finish early, and touchesEnded
 * adds the last point and gives the final verdict. Both use checkForSwipeCompletion, which leaves
 * the velocity and direction for fireRecognizedEvent to copy into the event record.
 */
#include "ui/touch/TKSwipeRecognizer.h"

#include <cmath>

#include "engine/Time.h"

using State = TKGestureRecognizerState;

namespace tk {

// The first match wins where ranges meet: 292.5 is UpRight, not Up. Right is the remainder, below
// 22.5 and above 337.5, the two ends of the circle.
TKSwipeDirection SwipeDirectionOfAngle(float a) {
  if (a >= 292.5f && a <= 337.5f) return TKSwipeDirection::UpRight;
  if (a >= 247.5f && a <= 292.5f) return TKSwipeDirection::Up;
  if (a >= 202.5f && a <= 247.5f) return TKSwipeDirection::UpLeft;
  if (a >= 157.5f && a <= 202.5f) return TKSwipeDirection::Left;
  if (a >= 112.5f && a <= 157.5f) return TKSwipeDirection::DownLeft;
  if (a >= 67.5f && a <= 112.5f) return TKSwipeDirection::Down;
  if (a >= 22.5f && a <= 67.5f) return TKSwipeDirection::DownRight;
  return TKSwipeDirection::Right;
}

TKSwipeDirection SwipeDirection(engine::Vector2 start, engine::Vector2 end) {
  engine::Vector2 d = (end - start).normalized();
  // atan2 gives -180 to 180 degrees, so negatives are lifted by 360 before the angle is mirrored.
  // A stroke straight up has theta 90 and a = 270, which is Up; one down and left has -135, then
  // 225, and a = 135, which is DownLeft.
  float theta = std::atan2(d.y, d.x) * 57.29578f;
  if (theta < 0) theta += 360;
  return SwipeDirectionOfAngle(360 - theta);
}

}  // namespace tk

TKSwipeRecognizer::TKSwipeRecognizer(float minimumDistanceCm, float maximumDistanceCm)
    : _minimumDistance(minimumDistanceCm), _maximumDistance(maximumDistanceCm) {
  _touchClassName = "TKSwipeRecognizer";
}

std::string TKSwipeRecognizer::ToString() const {
  return TKAbstractGestureRecognizer::ToString() + ", swipe direction: " + tk::DirectionName(completedSwipeDirection) +
         ", swipe velocity: " + tk::Text(swipeVelocity) + ", start point: " + tk::Text(startPoint()) +
         ", end point: " + tk::Text(endPoint());
}

bool TKSwipeRecognizer::checkForSwipeCompletion() {
  const float elapsed = engine::Time::time() - _startTime;
  if (timeToSwipe > 0 && elapsed > timeToSwipe) return false;
  if (_points.count < 2) return false;
  const float straight = engine::Vector2::Distance(_points.first, _points.last);
  const float straightCm = straight / PixelsPerCm();
  if (straightCm < _minimumDistance || straightCm > _maximumDistance) return false;
  // Both lengths are in pixels: a stroke spanning 100 pixels may have a path of up to 110, which
  // rejects curves and reversals.
  if (_points.pathLength > 1.1f * straight) return false;
  swipeVelocity = straightCm / elapsed;
  completedSwipeDirection = tk::SwipeDirection(_points.first, _points.last);
  return true;
}

bool TKSwipeRecognizer::touchesBegan(TKTouchList& touches) {
  OnTouchesBegan(touches);
  // Once a stroke has begun, later fingers are not tracked and do not restart its clock.
  if (_state != State::Possible) return false;
  for (const auto& t : touches) _trackingTouches.push_back(t);
  if (GetTouchCount() >= minimumNumberOfTouches && GetTouchCount() <= maximumNumberOfTouches) {
    _points.Clear();
    _points.Add(touches.front()->position);
    _startTime = engine::Time::time();
    _state = State::Began;
  }
  return false;
}

void TKSwipeRecognizer::touchesMoved(TKTouchList& touches) {
  if (_state != State::Began) return;
  const engine::Vector2 p = touches.front()->position;
  // Leaving the boundary frame fails the whole stroke; coming back does not revive it.
  if (_useLimitFrame && boundaryFrame && !boundaryFrame->contains(p)) {
    set_state(State::FailedOrEnded);
    return;
  }
  _points.Add(p);
  // A failed check is not final here, since a stroke still too short may grow. An early finish
  // means the event describes the stroke so far, not its full length.
  if (triggerWhenCriteriaMet && checkForSwipeCompletion()) set_state(State::Recognized);
}

void TKSwipeRecognizer::touchesEnded(TKTouchList& touches) {
  // A stroke recognized during a move has left Began, so lifting the finger does not raise it
  // again.
  if (_state != State::Began) return;
  _points.Add(touches.front()->position);
  set_state(checkForSwipeCompletion() ? State::Recognized : State::FailedOrEnded);
}

void TKSwipeRecognizer::fireRecognizedEvent() {
  touchGesture->startPoint = startPoint();
  touchGesture->swipeVelocity = swipeVelocity;
  touchGesture->swipeTKDir = completedSwipeDirection;
  tk::Raise(gestureRecognizedEvent, touchGesture);
}
