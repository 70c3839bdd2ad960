#pragma once
// Long press: a touch held minimumPressDuration seconds without moving more than
// allowableMovementCm raises the recognized event once; lifting it, or moving too far afterwards,
// raises the complete event. With requiredTouchesCount set (not -1) the press needs exactly that
// many touches, and another touch beginning during the wait cancels it. The wait runs as a
// per-frame task on the touch kit, since the core offers no frame without touches; the task
// shares the recognizer while it waits.

#include "engine/Coroutine.h"
#include "ui/touch/TKAbstractGestureRecognizer.h"

class TKLongPressRecognizer : public TKAbstractGestureRecognizer {
 public:
  TKLongPressRecognizer() : TKLongPressRecognizer(0.5f, 1.0f, -1) {}
  TKLongPressRecognizer(float minimumPressDuration, float allowableMovement, int requiredTouchesCount);

  float minimumPressDuration;
  int requiredTouchesCount;
  float allowableMovementCm;
  engine::Vector2 _beginLocation;
  bool _waiting = false;

  TKGestureEvent gestureRecognizedEvent;
  TKGestureEvent gestureCompleteEvent;

 protected:
  bool touchesBegan(TKTouchList& touches) override;
  void touchesMoved(TKTouchList& touches) override;
  void touchesEnded(TKTouchList& touches) override;
  void fireRecognizedEvent() override;

 private:
  static engine::Task beginGesture(std::shared_ptr<TKLongPressRecognizer> self);
  void End();
};
