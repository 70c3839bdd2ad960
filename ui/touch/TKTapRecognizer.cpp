/*
 * Counts quick touches that stay near where they landed. touchesBegan opens a sequence once enough
 * fingers are down, touchesMoved can fail it for drifting, and touchesEnded counts a tap or fails
 * it for lateness. One start time covers the whole sequence, because the state stays Began between
 * the taps.
 */
#include "ui/touch/TKTapRecognizer.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

using State = TKGestureRecognizerState;

TKTapRecognizer::TKTapRecognizer(float maxDuration, float maxDeltaMovementCm)
    : maxDurationForTapConsideration(maxDuration), maxDeltaMovementForTapConsideration(maxDeltaMovementCm) {
  _touchClassName = "TKTapRecognizer";
}

bool TKTapRecognizer::touchesBegan(TKTouchList& touches) {
  OnTouchesBegan(touches);
  tk::Raise(gestureTouchStartEvent, touchGesture);
  const float now = engine::Time::time();
  // Fails a sequence whose time ran out between taps. With two taps required and 0.5 s allowed, a
  // first touch at 10.0 means the second must be lifted by 10.5.
  if (now > _touchBeganTime + maxDurationForTapConsideration && _preformedTapsCount > 0 &&
      _preformedTapsCount < numberOfTapsRequired)
    set_state(State::FailedOrEnded);
  if (_state != State::Possible) return false;
  for (std::size_t i = 0; i < touches.size() && GetTouchCount() != numberOfTouchesRequired; ++i)
    if (touches[i]->phase == engine::TouchPhase::Began) _trackingTouches.push_back(touches[i]);
  if (GetTouchCount() != numberOfTouchesRequired) return false;
  _touchBeganTime = now;
  // Reached only from Possible, so the count is cleared when a sequence starts, not between its
  // taps.
  _preformedTapsCount = 0;
  set_state(State::Began);
  return true;
}

void TKTapRecognizer::touchesMoved(TKTouchList& touches) {
  if (_state != State::Began) return;
  const float pixelsPerCm = PixelsPerCm();
  for (std::size_t i = 0; i < touches.size(); ++i) {
    const TKTouch& t = *touches[i];
    _tapPointDelta = engine::Vector2(std::fabs(t.position.x - t.startPosition.x),
                                     std::fabs(t.position.y - t.startPosition.y)) /
                     pixelsPerCm;
    // Each axis is tested alone: with a limit of 1 cm, 0.8 across and 0.8 up still passes.
    if (_tapPointDelta.x > maxDeltaMovementForTapConsideration ||
        _tapPointDelta.y > maxDeltaMovementForTapConsideration) {
      set_state(State::FailedOrEnded);
      return;
    }
  }
}

void TKTapRecognizer::touchesEnded(TKTouchList& touches) {
  (void)touches;
  if (_state == State::Began && engine::Time::time() <= _touchBeganTime + maxDurationForTapConsideration) {
    ++_preformedTapsCount;
    if (_preformedTapsCount == numberOfTapsRequired) set_state(State::Recognized);
  } else {
    set_state(State::FailedOrEnded);
  }
}

void TKTapRecognizer::fireRecognizedEvent() {
  _tapDelta = std::max(_tapPointDelta.x, _tapPointDelta.y);
  touchGesture->tapDelta = _tapDelta;
  // Without a frame or a tracked touch to test, the tap counts as inside.
  bool inside = !_useLimitFrame || !boundaryFrame || _trackingTouches.empty() ||
                boundaryFrame->contains(_trackingTouches.front()->position);
  tk::Raise(inside ? gestureRecognizedEvent : gestureTouchLimitEvent, touchGesture);
}
