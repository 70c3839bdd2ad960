/*
 * Sorts a frame's touches by phase and passes them to a subclass's touchesBegan, touchesMoved and
 * touchesEnded. recognizeTouches walks the live list and calls each of these handlers at most once
 * per pass, which the three sent flags ensure. Beginnings are offered with the whole list, whereas
 * moves and ends carry only the touches being tracked, unless alwaysSendTouchesMoved is set. A
 * subclass answers by tracking touches and changing the state; set_state then fires its event and,
 * when the gesture is over, clears the tracking for the next one.
 */
#include "ui/touch/TKAbstractGestureRecognizer.h"

#include <algorithm>

#include "ui/touch/TouchKit.h"
#include "ui/touch/XTouch.h"

using State = TKGestureRecognizerState;

// The new record has no link back yet: a weak link needs the owning shared_ptr, which does not
// exist during construction. Make() sets it afterwards.
TKAbstractGestureRecognizer::TKAbstractGestureRecognizer() : touchGesture(std::make_shared<XTouchGesture>()) {
  // room for the core's usual two fingers, so following them allocates nothing later
  _trackingTouches.reserve(2);
  _trackTouchesByRecognizer.reserve(2);
}

TKAbstractGestureRecognizer::~TKAbstractGestureRecognizer() = default;

// Recognized and FailedOrEnded do not outlast this call: the reset turns them into Possible.
// RecognizedAndStillRecognizing stays, with its touches still tracked, unless a callback changes
// it. The state is stored before the event fires, so callbacks already read the new one.
void TKAbstractGestureRecognizer::set_state(TKGestureRecognizerState state) {
  _state = state;
  if (state == State::RecognizedAndStillRecognizing || state == State::Recognized) fireRecognizedEvent();
  // the event's callbacks may have changed the state
  if (_state == State::Recognized || _state == State::FailedOrEnded) reset();
}

// Leaves _trackTouchesByRecognizer alone. That list is the argument of a running touchesMoved or
// touchesEnded, and a handler may end the gesture, and so get here, while still using it.
void TKAbstractGestureRecognizer::reset() {
  _state = State::Possible;
  _trackingTouches.clear();
}

std::string TKAbstractGestureRecognizer::ToString() const {
  return "[" + _touchClassName + "] state: " + tk::StateName(_state) + ", location: " + tk::Text(touchLocation()) +
         ", zIndex: " + std::to_string(zIndex);
}

// Orders by ascending zIndex. The values are unsigned, so they are compared; a difference such as
// 0 - 1 would wrap to a huge number.
int TKAbstractGestureRecognizer::CompareTo(const TKAbstractGestureRecognizer& other) const {
  return zIndex < other.zIndex ? -1 : (zIndex > other.zIndex ? 1 : 0);
}

// Removing the old entry first keeps a touch from being listed twice, which would give it double
// weight in the mean locations.
bool TKAbstractGestureRecognizer::tryAddTrackingTouch(const std::shared_ptr<TKTouch>& t) {
  auto it = std::find(_trackingTouches.begin(), _trackingTouches.end(), t);
  if (it != _trackingTouches.end()) _trackingTouches.erase(it);
  _trackingTouches.push_back(t);
  return true;
}

// Only the chosen rectangle is replaced; the other keeps its earlier value. Passing b as false
// switches off IsValidLimitFrame's check, but a boundaryFrame still filters beginnings in
// OfferBegan.
void TKAbstractGestureRecognizer::SetLimitFrameRect(bool b, bool bTriggerInFrame, float centerX, float centerY,
                                                    float width, float height) {
  _useLimitFrame = b;
  _triggerInFrame = bTriggerInFrame;
  TKRect rect(centerX, centerY, width, height);
  if (bTriggerInFrame)
    boundaryFrame = rect;
  else
    _limitFrameRect = rect;
}

// A point passes when the limit is off or the selected rectangle was never set.
bool TKAbstractGestureRecognizer::IsValidLimitFrame(engine::Vector2 point) const {
  if (!_useLimitFrame) return true;
  const std::optional<TKRect>& rect = _triggerInFrame ? boundaryFrame : _limitFrameRect;
  return !rect || rect->contains(point);
}

engine::Vector2 TKAbstractGestureRecognizer::touchLocation() const {
  // Avoids a division by zero. Otherwise touches at (0, 0) and (10, 20) give (5, 10).
  if (_trackingTouches.empty()) return {};
  engine::Vector2 sum;
  for (const auto& t : _trackingTouches) sum += t->position;
  return sum / static_cast<float>(_trackingTouches.size());
}

engine::Vector2 TKAbstractGestureRecognizer::startTouchLocation() const {
  if (_trackingTouches.empty()) return {};
  engine::Vector2 sum;
  for (const auto& t : _trackingTouches) sum += t->startPosition;
  return sum / static_cast<float>(_trackingTouches.size());
}

// False claims nothing, so OfferBegan leaves the beginnings for other recognizers.
bool TKAbstractGestureRecognizer::touchesBegan(TKTouchList& touches) {
  (void)touches;
  return false;
}
void TKAbstractGestureRecognizer::touchesMoved(TKTouchList& touches) { (void)touches; }
void TKAbstractGestureRecognizer::touchesEnded(TKTouchList& touches) { (void)touches; }

// An empty list keeps the flag from the previous beginning.
void TKAbstractGestureRecognizer::OnTouchesBegan(const TKTouchList& touches) {
  if (!touches.empty()) touchGesture->isTouchOnUI = XTouch::IsTouchOverUI();
}

bool TKAbstractGestureRecognizer::IsTracking(const TKTouch* t) const {
  for (const auto& tracked : _trackingTouches)
    if (tracked.get() == t) return true;
  return false;
}

void TKAbstractGestureRecognizer::UntrackEnded(const TKTouchList& touches) {
  for (const auto& t : touches) {
    if (t->phase != engine::TouchPhase::Ended) continue;
    auto it = std::find(_trackingTouches.begin(), _trackingTouches.end(), t);
    if (it != _trackingTouches.end()) _trackingTouches.erase(it);
  }
}

float TKAbstractGestureRecognizer::PixelsPerCm() { return TouchKit::ScreenPixelsPerCm(); }

bool TKAbstractGestureRecognizer::PrintLog() { return TouchKit::IsPrintTouchLog(); }

// Rebuilds the subset in the order of the live list. It takes touches in whatever phase they are,
// so a move handler can also receive a stationary or ended touch.
bool TKAbstractGestureRecognizer::FillTrackedSubset(const TKTouchList& touches) {
  _trackTouchesByRecognizer.clear();
  for (const auto& t : touches)
    if (alwaysSendTouchesMoved || IsTracking(t.get())) _trackTouchesByRecognizer.push_back(t);
  return !_trackTouchesByRecognizer.empty();
}

// Returns how many touches were taken out of the list. A touch outside the boundary returns before
// the flag is set, so another beginning in the same frame can still be offered.
int TKAbstractGestureRecognizer::OfferBegan(TKTouchList& touches, int index) {
  if (_sentTouchesBegan) return 0;
  if (boundaryFrame && !boundaryFrame->contains(touches[static_cast<std::size_t>(index)]->position)) return 0;
  bool tracking = touchesBegan(touches);
  _sentTouchesBegan = true;
  if (!tracking || zIndex == 0) return 0;
  // A recognizer placed before others consumes the frame's beginnings.
  int removed = 0;
  // Walking backwards means an erase shifts only entries already checked.
  for (std::size_t i = touches.size(); i-- > 0;) {
    if (touches[i]->phase == engine::TouchPhase::Began) {
      touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
    }
  }
  return removed;
}

void TKAbstractGestureRecognizer::recognizeTouches(TKTouchList& touches) {
  if (!enabled || _state == State::Recognized || _state == State::FailedOrEnded) {
    Debug("[", _touchClassName, "] NoNeedToRecognize because state__", tk::StateName(_state));
    return;
  }
  // Cleared on each pass, otherwise a handler called in one frame would stay silent in the next.
  _sentTouchesBegan = _sentTouchesMoved = _sentTouchesEnded = false;
  // From the last touch to the first; callbacks may shorten the list under the walk.
  for (int i = static_cast<int>(touches.size()) - 1; i >= 0;) {
    if (i >= static_cast<int>(touches.size())) {
      i = static_cast<int>(touches.size()) - 1;
      continue;
    }
    // A copy of the pointer, since the handlers below may take the touch out of the list while it
    // is still in use.
    std::shared_ptr<TKTouch> touch = touches[static_cast<std::size_t>(i)];
    Debug("[", _touchClassName, "] [", touchTag(), "] -------------------- begin | phase_", tk::PhaseName(touch->phase));
    switch (touch->phase) {
      case engine::TouchPhase::Began: {
        int removed = OfferBegan(touches, i);
        if (removed > 0) {
          i -= removed;
          continue;
        }
        break;
      }
      case engine::TouchPhase::Moved:
      case engine::TouchPhase::Ended:
      case engine::TouchPhase::Canceled: {
        const bool moved = touch->phase == engine::TouchPhase::Moved;
        // A reference, so setting it below marks the member itself. Ended and Canceled share one
        // flag and one handler.
        bool& sent = moved ? _sentTouchesMoved : _sentTouchesEnded;
        bool subset = false, holds = false;
        // After the handler has run, further touches of that kind need no call, as it was given
        // the whole subset. An untracked touch leaves the flag unset, so a tracked one later in
        // the walk still gets through.
        if (!sent) {
          subset = FillTrackedSubset(touches);
          holds = subset && std::find(_trackTouchesByRecognizer.begin(), _trackTouchesByRecognizer.end(), touch) !=
                                _trackTouchesByRecognizer.end();
        }
        if (holds) {
          sent = true;
          if (moved)
            touchesMoved(_trackTouchesByRecognizer);
          else
            touchesEnded(_trackTouchesByRecognizer);
        } else {
          Debug("[", _touchClassName, "] [", touchTag(), "] moved false | phase_", tk::PhaseName(touch->phase),
                " | trackTouchesByRecognizer_", subset, " | isTrackingTouch_", holds);
        }
        break;
      }
      // A resting finger triggers no handler, so a gesture that depends on holding still must
      // measure time by itself.
      case engine::TouchPhase::Stationary:
        break;
    }
    --i;
  }
}
