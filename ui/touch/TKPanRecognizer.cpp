/*
 * Turns the movement of tracked fingers into distances in centimetres and drives the recognizer's
 * state from them. touchesBegan sets a baseline location, touchesMoved measures from it and moves
 * it along, and touchesEnded either closes the gesture or sets a new baseline for the fingers
 * left. The event record touchGesture is filled just before an event is raised, so listeners read
 * the values of that moment. The screen-edge variant adds an inside test ahead of the same
 * movement handling.
 */
#include "ui/touch/TKPanRecognizer.h"

#include <cmath>

#include "engine/Time.h"

using State = TKGestureRecognizerState;

TKPanRecognizer::TKPanRecognizer(float minPanDistanceCm) : minDistanceToPanCm(minPanDistanceCm) {
  _touchClassName = "TKPanRecognizer";
}

std::string TKPanRecognizer::ToString() const {
  return "[" + _touchClassName + "] state: " + tk::StateName(_state) + ", location: " + tk::Text(touchLocation()) +
         ", deltaTranslation: " + tk::Text(deltaTranslation);
}

// Returns false on every path, so a pan leaves the frame's beginnings to later recognizers.
bool TKPanRecognizer::touchesBegan(TKTouchList& touches) {
  OnTouchesBegan(touches);
  const std::string& cls = _touchClassName;
  Debug("[", cls, "] ", touchTag(), " | touchesBegan | begin | state__", tk::StateName(_state), " | touchesCount__",
        touches.size(), " | trackingCount__", GetTouchCount());
  if (GetTouchCount() >= maximumNumberOfTouches) {
    Debug("[", cls, "] ", touchTag(), " | touchesBegan | trackingCount enough | trackingTouchesCount__",
          GetTouchCount(), " >= maximumNumberOfTouches__", maximumNumberOfTouches);
    return false;
  }
  if (_state == State::FailedOrEnded || _state == State::Recognized) {
    Debug("[", cls, "] ", touchTag(), " | touchesBegan | outTracking | state__", tk::StateName(_state),
          " | trackingCount__", GetTouchCount(), " | bigger than | max__", maximumNumberOfTouches);
    return false;
  }
  for (std::size_t i = 0; i < touches.size(); ++i) {
    if (touches[i]->phase != engine::TouchPhase::Began) continue;
    tryAddTrackingTouch(touches[i]);
    _startPoint = touches[0]->position;
    // The clock restarts with each finger added, so the pass time of a two-finger pan counts from
    // the later finger.
    _startTime = engine::Time::unscaledTime();
    Debug("[", cls, "] ", touchTag(), " | touchesBegan | addTracking | touchesCount__", touches.size(),
          " | trackingCount__", GetTouchCount());
    if (GetTouchCount() == maximumNumberOfTouches) break;
  }
  // With too few fingers down the state is left as it was; if minimumNumberOfTouches is 2, the
  // first finger waits here for the second.
  if (InRange()) {
    // The baseline is taken again with the new finger included, so its joining does not count as
    // movement.
    _previousLocation = _position_Prev = touchLocation();
    // A pan already under way keeps its total and state, so another finger does not make it cross
    // the minimum distance again.
    if (_state != State::RecognizedAndStillRecognizing) {
      totalDeltaMovementInCm = 0;
      _state = State::Began;
    }
  } else {
    Debug("[", cls, "] ", touchTag(), " | touchesBegan | trackingCount__", GetTouchCount(), " outRange min__",
          minimumNumberOfTouches, " and max__", maximumNumberOfTouches);
  }
  return false;
}

void TKPanRecognizer::touchesMoved(TKTouchList& touches) {
  const std::string& cls = _touchClassName;
  Debug("[", cls, "] ", touchTag(), " | touchesMoved | begin | state__", tk::StateName(_state), " | touchesCount__",
        touches.size(), " | trackingCount__", GetTouchCount());
  if (!InRange()) {
    Debug("[", cls, "] ", touchTag(), " | touchesMoved | trackingCnt__", GetTouchCount(), " outrange min__",
          minimumNumberOfTouches, " and max__", maximumNumberOfTouches);
    return;
  }
  const float pixelsPerCm = PixelsPerCm();
  const engine::Vector2 location = touchLocation();
  // The old location must be saved and the delta taken before _previousLocation is overwritten,
  // otherwise the movement would come out as zero.
  _position_Prev = _previousLocation;
  deltaTranslation = location - _previousLocation;
  deltaTranslationCm = deltaTranslation.magnitude() / pixelsPerCm;
  _previousLocation = location;
  if (PrintLog()) {
    std::string line = "[" + cls + "] " + touchTag() + " | touchesMoved | totalMoveCm__" +
                       tk::Text(totalDeltaMovementInCm) + " | deltaMoveCm__" + tk::Text(deltaTranslationCm);
    line += " | deltaLen__" + tk::Text(deltaTranslation.magnitude()) + " | pixelPerCm__" + tk::Text(pixelsPerCm);
    line += " | prevPos__" + tk::Text(_position_Prev) + " | curPos__" + tk::Text(location);
    XLog::LogWarning(line);
  }
  if (_state == State::Began) {
    // Lengths are summed, not vectors, so moving back and forth adds up too. With a minimum of 0.5
    // cm, three moves of 0.2 cm give totals of 0.2, 0.4 and 0.6, and the third passes.
    totalDeltaMovementInCm += deltaTranslationCm;
    if (std::fabs(totalDeltaMovementInCm) < minDistanceToPanCm) {
      Debug("[", cls, "] ", touchTag(), " | touchesMoved | totalMoveCm__", totalDeltaMovementInCm,
            " small than minMoveCm__", minDistanceToPanCm);
      return;
    }
  }
  set_state(State::RecognizedAndStillRecognizing);
}

void TKPanRecognizer::touchesEnded(TKTouchList& touches) {
  // The end point is read before UntrackEnded, while the lifted fingers still belong to the
  // tracked set.
  _endPoint = touchLocation();
  _endTime = engine::Time::unscaledTime();
  _passTime = _endTime - _startTime;
  UntrackEnded(touches);
  if (GetTouchCount() < minimumNumberOfTouches) {
    // The state is kept because set_state replaces it, and a pan that ended short of recognition
    // must not raise the complete event.
    const State before = _state;
    set_state(State::FailedOrEnded);
    if (before != State::RecognizedAndStillRecognizing) return;
    // For the complete event the delta is the straight line from start to end, unlike the
    // frame-by-frame delta that the recognized event carries.
    deltaTranslation = _endPoint - _startPoint;
    deltaTranslationCm = deltaTranslation.magnitude() / PixelsPerCm();
    touchGesture->startPoint = _startPoint;
    touchGesture->endPoint = _endPoint;
    touchGesture->panDelta = deltaTranslationCm;
    touchGesture->passTime = _passTime;
    tk::Raise(gestureCompleteEvent, touchGesture);
  } else {
    // Enough fingers remain, so the pan goes on from their location; without a new baseline the
    // change of fingers would show as a jump.
    _previousLocation = _position_Prev = touchLocation();
    set_state(State::RecognizedAndStillRecognizing);
  }
}

void TKPanRecognizer::fireRecognizedEvent() {
  touchGesture->position_Prev = _position_Prev;
  touchGesture->panDelta = deltaTranslationCm;
  touchGesture->passTime = _passTime;
  tk::Raise(gestureRecognizedEvent, touchGesture);
}

void TKScreenEdgePan::touchesMoved(TKTouchList& touches) {
  // The inside test uses the first touch rather than the shared location, and an empty list keeps
  // the last answer. It comes before the base call because the recognized event copies _isInside.
  if (!touches.empty()) {
    const engine::Vector2 p = touches.front()->position;
    current = p;
    pLeftBot = {sceneEdgeOffset, sceneEdgeOffset + sceneNotchBottom};
    // Bounds are exclusive and rebuilt on each move. For a 1000 by 2000 screen with edge 20, top
    // notch 80 and bottom notch 40, x must lie between 20 and 980 and y between 60 and 1900. While
    // width and height are 0, no point counts as inside.
    pRightTop = {deviceWidth - sceneEdgeOffset, deviceHeight - sceneNotchTop - sceneEdgeOffset};
    _isInside = p.x > pLeftBot.x && p.x < pRightTop.x && p.y > pLeftBot.y && p.y < pRightTop.y;
  }
  TKPanRecognizer::touchesMoved(touches);
}

void TKScreenEdgePan::fireRecognizedEvent() {
  touchGesture->isTouchOnUI = _isInside;
  TKPanRecognizer::fireRecognizedEvent();
}
