/*
 * Recognizes a press held for a minimum time without straying too far. touchesBegan stores the
 * location and starts a coroutine that waits out the time; if the state is still Began then, the
 * recognized event fires. Moving too far or lifting goes through End, which raises the complete
 * event only for a press already recognized.
 */
#include "ui/touch/TKLongPressRecognizer.h"

#include "engine/Time.h"
#include "ui/touch/TouchKit.h"

using State = TKGestureRecognizerState;

TKLongPressRecognizer::TKLongPressRecognizer(float minimumPressDuration, float allowableMovement,
                                             int requiredTouchesCount)
    : minimumPressDuration(minimumPressDuration),
      requiredTouchesCount(requiredTouchesCount),
      allowableMovementCm(allowableMovement) {}

// Holds a shared pointer by value, so the recognizer stays alive while the coroutine is suspended
// between frames.
engine::Task TKLongPressRecognizer::beginGesture(std::shared_ptr<TKLongPressRecognizer> self) {
  const float endTime = engine::Time::time() + self->minimumPressDuration;
  while (self->_waiting && engine::Time::time() < endTime) co_await engine::NextFrame{};
  if (engine::Time::time() >= endTime && self->_state == State::Began)
    self->set_state(State::RecognizedAndStillRecognizing);
  self->_waiting = false;
}

bool TKLongPressRecognizer::touchesBegan(TKTouchList& touches) {
  OnTouchesBegan(touches);
  if (!_waiting && _state == State::Possible &&
      (requiredTouchesCount == -1 || requiredTouchesCount == static_cast<int>(touches.size()))) {
    _beginLocation = touches.front()->position;
    // Must be set before the coroutine starts, since its loop stops waiting as soon as this reads
    // false.
    _waiting = true;
    TouchKit* kit = TouchKit::instance();
    auto self = std::static_pointer_cast<TKLongPressRecognizer>(weak_from_this().lock());
    if (!kit || !self || !kit->StartCoroutine(beginGesture(std::move(self)))) _waiting = false;
    tryAddTrackingTouch(touches.front());
    _state = State::Began;
  } else if (requiredTouchesCount != -1) {
    _waiting = false;
  }
  return false;
}

void TKLongPressRecognizer::End() {
  // Raised before set_state, whose reset clears the tracked touches and with them the location a
  // listener might read.
  if (_state == State::RecognizedAndStillRecognizing) tk::Raise(gestureCompleteEvent, touchGesture);
  set_state(State::FailedOrEnded);
  _waiting = false;
}

void TKLongPressRecognizer::touchesMoved(TKTouchList& touches) {
  if (_state != State::Began && _state != State::RecognizedAndStillRecognizing) return;
  // Pixels become centimetres here: 100 pixels at 50 per centimetre are 2.
  if (engine::Vector2::Distance(touches.front()->position, _beginLocation) / PixelsPerCm() > allowableMovementCm)
    End();
}

void TKLongPressRecognizer::touchesEnded(TKTouchList& touches) {
  (void)touches;
  if (_state == State::Began || _state == State::RecognizedAndStillRecognizing) End();
}

void TKLongPressRecognizer::fireRecognizedEvent() { tk::Raise(gestureRecognizedEvent, touchGesture); }
