#pragma once
// Tap: numberOfTouchesRequired fingers down and up again, numberOfTapsRequired times, each within
// maxDurationForTapConsideration seconds of the first touch's begin and moving at most
// maxDeltaMovementForTapConsideration cm along either axis. Raises the touch-start event at every
// begin and, once recognized, the recognized event (or, with a limit frame in use and the touch
// outside the boundary frame, the touch-limit event). The only recognizer that takes the frame's
// beginnings away from later recognizers (when its zIndex is not 0).

#include "ui/touch/TKAbstractGestureRecognizer.h"

class TKTapRecognizer : public TKAbstractGestureRecognizer {
 public:
  TKTapRecognizer() : TKTapRecognizer(0.5f, 1.0f) {}
  TKTapRecognizer(float maxDurationForTapConsideration, float maxDeltaMovementForTapConsiderationCm);

  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
  float maxDurationForTapConsideration;
  float maxDeltaMovementForTapConsideration;
  float _touchBeganTime = 0;
  int _preformedTapsCount = 0;
  float _tapDelta = 0;
  engine::Vector2 _tapPointDelta;  // per-axis movement in cm; only moves write it

  TKGestureEvent gestureTouchStartEvent;
  TKGestureEvent gestureRecognizedEvent;
  TKGestureEvent gestureTouchLimitEvent;

 protected:
  bool touchesBegan(TKTouchList& touches) override;
  void touchesMoved(TKTouchList& touches) override;
  void touchesEnded(TKTouchList& touches) override;
  void fireRecognizedEvent() override;
};
