#pragma once
// Swipe: a stroke of one or two fingers between _minimumDistance and _maximumDistance cm long,
// done within timeToSwipe seconds, whose path is at most 1.1 times its straight length. Raises
// the recognized event once, with the stroke's start, velocity and direction.
//
// The stroke keeps its first and last point and the length of the path between them, which is
// all the test reads, so a long stroke needs no growing list.

#include "ui/touch/TKAbstractGestureRecognizer.h"

// The points of a stroke as far as the swipe tests need them.
struct TKStroke {
  engine::Vector2 first, last;
  int count = 0;
  float pathLength = 0;  // pixels, the sum of the distances between consecutive points

  void Clear() { *this = {}; }
  void Restart(engine::Vector2 p) { *this = {p, p, 1, 0}; }
  void Add(engine::Vector2 p) {
    if (count > 0) pathLength += engine::Vector2::Distance(last, p);
    if (count == 0) first = p;
    last = p;
    ++count;
  }
};

namespace tk {
// The direction of a stroke: a = 360 - (its angle from +x, counter-clockwise, in degrees),
// tested UpRight, Up, UpLeft, Left, DownLeft, Down, DownRight in that order over 45-degree ranges
// inclusive at both ends, Right otherwise.
TKSwipeDirection SwipeDirectionOfAngle(float a);
TKSwipeDirection SwipeDirection(engine::Vector2 start, engine::Vector2 end);
}  // namespace tk

class TKSwipeRecognizer : public TKAbstractGestureRecognizer {
 public:
  TKSwipeRecognizer() : TKSwipeRecognizer(2.0f, 10.0f) {}
  TKSwipeRecognizer(float minimumDistanceCm, float maximumDistanceCm);

  float timeToSwipe = 0.5f;
  float swipeVelocity = 0;  // cm per second
  TKSwipeDirection completedSwipeDirection = TKSwipeDirection::None;
  int minimumNumberOfTouches = 1;
  int maximumNumberOfTouches = 2;
  bool triggerWhenCriteriaMet = true;
  float _minimumDistance;
  float _maximumDistance;
  TKStroke _points;
  float _startTime = 0;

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
  bool checkForSwipeCompletion();
};
