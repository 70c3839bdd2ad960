#pragma once
// Pinch: exactly two fingers. The first move that changes their distance by at least
// minimumScaleDistanceToRecognize cm begins the gesture; every later move raises the recognized
// event with deltaScale, the change of the distance since the previous event relative to the
// distance when the pinch began. A finger lifted after recognition raises the complete event; the
// other finger stays tracked for the next pinch.

#include "ui/touch/TKAbstractGestureRecognizer.h"

class TKPinchRecognizer : public TKAbstractGestureRecognizer {
 public:
  TKPinchRecognizer();

  float minimumScaleDistanceToRecognize = 0;
  float deltaScale = 0;
  float _intialDistance = 0;
  float _firstDistance = 0;
  float _previousDistance = 0;

  TKGestureEvent gestureRecognizedEvent;
  TKGestureEvent gestureCompleteEvent;

  // The current distance over the distance when the pinch began; 0 without two tracked fingers.
  float accumulatedScale() const;
  std::string ToString() const override;

 protected:
  bool touchesBegan(TKTouchList& touches) override;
  void touchesMoved(TKTouchList& touches) override;
  void touchesEnded(TKTouchList& touches) override;
  void fireRecognizedEvent() override;

 private:
  // cm between the first two tracked fingers, at least 0.0001 pixels' worth.
  float distanceBetweenTrackedTouches() const;
};

namespace tk {
// (distance - previous) / initial in decimal arithmetic: each float taken as a decimal of at most
// 7 significant digits, the quotient turned back into a float. 0 when initial reads as 0.
float DecimalScaleDelta(float distance, float previous, float initial);
}  // namespace tk
