#pragma once
// Swipe on pan: during one continuous drag, raises the recognized event each time the touch
// location moves between swipeDistanceLimitMin and swipeDistanceLimitMax cm within
// swipeTimeLimitMin seconds (an upper limit), nearly straight, in a direction other than the one
// raised last. A failed test restarts the window at the current point, so the window spans one
// frame's move. The last raised direction is kept across resets and drags.

#include "ui/touch/TKSwipeRecognizer.h"

class TKSwipeOnPanRecognizer : public TKAbstractGestureRecognizer {
 public:
  TKSwipeOnPanRecognizer();

  int touchesLimitMin = 1;
  int touchesLimitMax = 2;
  float swipeDistanceLimitMin = 1;
  float swipeDistanceLimitMax = 2;
  float swipeTimeLimitMin = 0.5f;
  float swipeVelocity = 0;  // cm per second
  TKSwipeDirection swipeDirection = TKSwipeDirection::None;
  bool debugLog = false;
  float _startTime = 0;
  TKStroke _points;
  TKSwipeDirection _swipePrevDirection = TKSwipeDirection::None;

  TKGestureEvent gestureRecognizedEvent;

  engine::Vector2 startPoint() const { return _points.count > 0 ? _points.first : engine::Vector2{}; }
  engine::Vector2 endPoint() const { return _points.count > 0 ? _points.last : engine::Vector2{}; }
  std::string ToString() const override;

 protected:
  bool touchesBegan(TKTouchList& touches) override;
  void touchesMoved(TKTouchList& touches) override;
  void touchesEnded(TKTouchList& touches) override;
  void fireRecognizedEvent() override;

 private:
  bool checkForSwipeTrigger();
  void RestartWindow(engine::Vector2 location);
};
