/*
 * Cuts a continuous drag into short windows and tests each as a small swipe. A window holds a
 * start time and a stroke; touchesMoved adds the current location, runs checkForSwipeTrigger, and
 * either raises the event or starts a new window there. After an event the next valid move only
 * reopens the window, so the move after that is the earliest that can raise another.
 */
#include "ui/touch/TKSwipeOnPanRecognizer.h"

#include "engine/Time.h"

using State = TKGestureRecognizerState;

TKSwipeOnPanRecognizer::TKSwipeOnPanRecognizer() { _touchClassName = "TKSwipeOnPanRecognizer"; }

std::string TKSwipeOnPanRecognizer::ToString() const {
  return "[" + _touchClassName + "] state: " + tk::StateName(_state) + ", location: " + tk::Text(touchLocation());
}

void TKSwipeOnPanRecognizer::RestartWindow(engine::Vector2 location) {
  _points.Restart(location);
  _startTime = engine::Time::time();
}

// The velocity and direction are written only when all tests pass, so a failed window leaves the
// last results in place.
bool TKSwipeOnPanRecognizer::checkForSwipeTrigger() {
  if (_points.count < 2) {
    if (debugLog) XLog::Log("_points count is " + std::to_string(_points.count));
    return false;
  }
  const float elapsed = engine::Time::time() - _startTime;
  // A limit of 0 or less switches the time test off.
  if (swipeTimeLimitMin > 0 && elapsed > swipeTimeLimitMin) {
    if (debugLog) XLog::Log("swipeTimeLimitMin is " + tk::Text(swipeTimeLimitMin) + " deltaTime is " + tk::Text(elapsed));
    return false;
  }
  const float straight = engine::Vector2::Distance(_points.first, _points.last);
  const float straightCm = straight / PixelsPerCm();
  if (straightCm < swipeDistanceLimitMin || straightCm > swipeDistanceLimitMax) {
    if (debugLog) XLog::Log("deltaDistanceCM is " + tk::Text(straightCm));
    return false;
  }
  if (_points.pathLength > 1.1f * straight) {
    if (debugLog) XLog::Log("realDistance is " + tk::Text(_points.pathLength));
    return false;
  }
  // A move of 1.4 cm in 0.02 s gives 70 cm per second.
  swipeVelocity = straightCm / elapsed;
  swipeDirection = tk::SwipeDirection(_points.first, _points.last);
  return true;
}

bool TKSwipeOnPanRecognizer::touchesBegan(TKTouchList& touches) {
  OnTouchesBegan(touches);
  if (_state == State::FailedOrEnded || _state == State::Recognized) return false;
  for (std::size_t i = 0; i < touches.size() && GetTouchCount() < touchesLimitMax; ++i)
    if (touches[i]->phase == engine::TouchPhase::Began) _trackingTouches.push_back(touches[i]);
  // A finger count outside the limits ends the gesture at once rather than waiting for more
  // fingers.
  if (GetTouchCount() < touchesLimitMin || GetTouchCount() > touchesLimitMax) {
    set_state(State::FailedOrEnded);
    return false;
  }
  const engine::Vector2 location = touchLocation();
  if (IsValidLimitFrame(location))
    RestartWindow(location);
  else
    _startTime = engine::Time::time();
  // A finger joining just after an event keeps the recognized state, so the next move still takes
  // the step that reopens the window.
  if (_state != State::RecognizedAndStillRecognizing) _state = State::Began;
  return false;
}

void TKSwipeOnPanRecognizer::touchesMoved(TKTouchList& touches) {
  (void)touches;
  if (_state != State::Began && _state != State::RecognizedAndStillRecognizing) return;
  const engine::Vector2 location = touchLocation();
  // Locations that fail the frame check are left out of the stroke, and the state stays as it is.
  if (!IsValidLimitFrame(location)) return;
  if (_state == State::RecognizedAndStillRecognizing) {
    RestartWindow(location);
    set_state(State::Began);
    return;
  }
  _points.Add(location);
  if (!checkForSwipeTrigger()) {
    RestartWindow(location);
  } else if (swipeDirection != _swipePrevDirection) {
    // The window is left intact here because the event takes its start point from it; the next
    // move restarts it.
    _swipePrevDirection = swipeDirection;
    set_state(State::RecognizedAndStillRecognizing);
  } else {
    // The same direction as last time raises nothing, so a long drag one way reports once until
    // the direction changes.
    RestartWindow(location);
    set_state(State::Began);
  }
}

void TKSwipeOnPanRecognizer::touchesEnded(TKTouchList& touches) {
  (void)touches;
  // Any finger lifting ends the drag, even when others remain down.
  set_state(State::FailedOrEnded);
}

void TKSwipeOnPanRecognizer::fireRecognizedEvent() {
  touchGesture->startPoint = startPoint();
  touchGesture->swipeVelocity = swipeVelocity;
  touchGesture->swipeTKDir = swipeDirection;
  tk::Raise(gestureRecognizedEvent, touchGesture);
}
