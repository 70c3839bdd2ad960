#pragma once
// Pan: one or two fingers moving. Recognized once the fingers have moved minDistanceToPanCm in
// total, then the recognized event comes once per frame of movement; the complete event comes
// once, when fewer than minimumNumberOfTouches stay tracked after recognition. Start, end and pass
// times use the unscaled clock.
//
// TKScreenEdgePan: a pan that also tells, in the record's isTouchOnUI, whether the touch lies
// inside the screen less the edge and notch insets (pixels, 0 until the scripts set them).

#include "ui/touch/TKAbstractGestureRecognizer.h"

class TKPanRecognizer : public TKAbstractGestureRecognizer {
 public:
  explicit TKPanRecognizer(float minPanDistanceCm = 0.5f);

  engine::Vector2 deltaTranslation;  // pixels
  float deltaTranslationCm = 0;
  int minimumNumberOfTouches = 1;
  int maximumNumberOfTouches = 2;
  float minDistanceToPanCm;
  float totalDeltaMovementInCm = 0;
  engine::Vector2 _previousLocation;
  engine::Vector2 _position_Prev;
  engine::Vector2 _startPoint;
  engine::Vector2 _endPoint;
  float _startTime = 0;
  float _endTime = 0;
  float _passTime = 0;

  TKGestureEvent gestureRecognizedEvent;
  TKGestureEvent gestureCompleteEvent;

  engine::Vector2 startPoint() const { return _startPoint; }
  engine::Vector2 endPoint() const { return _endPoint; }
  float passTime() const { return _passTime; }
  std::string ToString() const override;

 protected:
  bool touchesBegan(TKTouchList& touches) override;
  void touchesMoved(TKTouchList& touches) override;
  void touchesEnded(TKTouchList& touches) override;
  void fireRecognizedEvent() override;

 private:
  bool InRange() const { return GetTouchCount() >= minimumNumberOfTouches && GetTouchCount() <= maximumNumberOfTouches; }
};

class TKScreenEdgePan : public TKPanRecognizer {
 public:
  float deviceWidth = 0;
  float deviceHeight = 0;
  float sceneNotchTop = 0;
  float sceneNotchBottom = 0;
  float sceneEdgeOffset = 0;
  engine::Vector2 current;
  engine::Vector2 pLeftBot;
  engine::Vector2 pRightTop;
  bool _isInside = false;

 protected:
  void touchesMoved(TKTouchList& touches) override;
  void fireRecognizedEvent() override;
};
