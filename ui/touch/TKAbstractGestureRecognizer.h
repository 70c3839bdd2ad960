#pragma once
// The base of every gesture recognizer: offered the frame's live touches by the gesture core once
// per frame, it hands beginnings, moves and ends to its subclass, which decides when the gesture
// begins, goes on and ends and raises its events with the gesture record.
//
// A recognizer is shared: by the core's list, the scripts' handles and a long press's wait. It
// owns its record (touchGesture), which points back weakly. Make<T>() creates one with that link;
// every recognizer the system hands out is made so. Distances ending in "Cm" are centimetres
// (pixels / TouchKit::ScreenPixelsPerCm()); times are the engine's scaled clock unless a
// recognizer says otherwise. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/XLog.h"
#include "ui/touch/TKTypes.h"
#include "ui/touch/XTouchGesture.h"

class TKAbstractGestureRecognizer : public std::enable_shared_from_this<TKAbstractGestureRecognizer> {
 public:
  TKAbstractGestureRecognizer();
  virtual ~TKAbstractGestureRecognizer();
  TKAbstractGestureRecognizer(const TKAbstractGestureRecognizer&) = delete;
  TKAbstractGestureRecognizer& operator=(const TKAbstractGestureRecognizer&) = delete;

  template <class T, class... A>
  static std::shared_ptr<T> Make(A&&... args) {
    auto r = std::make_shared<T>(std::forward<A>(args)...);
    r->touchGesture->mRecognizer = r;
    return r;
  }

  std::shared_ptr<XTouchGesture> touchGesture;
  std::string _touchClassName = "TKBaseRecognizer";
  bool enabled = true;
  // Touches that begin outside it are not offered.
  std::optional<TKRect> boundaryFrame;
  std::uint32_t zIndex = 0;
  TKGestureRecognizerState _state = TKGestureRecognizerState::Possible;
  bool alwaysSendTouchesMoved = false;
  TKTouchList _trackingTouches;
  TKTouchList _trackTouchesByRecognizer;
  bool _sentTouchesBegan = false;
  bool _sentTouchesMoved = false;
  bool _sentTouchesEnded = false;
  bool _useLimitFrame = false;
  bool _triggerInFrame = false;
  std::optional<TKRect> _limitFrameRect;

  const std::string& touchTag() const { return touchGesture->touchTag; }
  const std::string& touchClassName() const { return _touchClassName; }
  void set_touchClassName(std::string name) { _touchClassName = std::move(name); }
  TKGestureRecognizerState state() const { return _state; }
  // Stores the state; a recognized state fires the recognized event, and a state that reads
  // Recognized or FailedOrEnded afterwards resets the recognizer.
  void set_state(TKGestureRecognizerState state);

  virtual std::string ToString() const;
  int CompareTo(const TKAbstractGestureRecognizer& other) const;

  // Moves t to the end of the tracked list; always true.
  bool tryAddTrackingTouch(const std::shared_ptr<TKTouch>& t);
  int GetTouchCount() const { return static_cast<int>(_trackingTouches.size()); }
  // The rectangle has its lower-left corner at (centerX, centerY). With bTriggerInFrame it also
  // bounds where touches may begin (boundaryFrame), else it is only the limit frame.
  void SetLimitFrameRect(bool b, bool bTriggerInFrame, float centerX, float centerY, float width, float height);
  bool IsValidLimitFrame(engine::Vector2 point) const;
  // Mean position (start position) of the tracked touches; (0, 0) when none is tracked.
  engine::Vector2 touchLocation() const;
  engine::Vector2 startTouchLocation() const;

  // Called by the gesture core with the frame's live list, which a recognizer with a non-zero
  // zIndex may shorten (consumed beginnings are hidden from later recognizers).
  void recognizeTouches(TKTouchList& touches);
  // State Possible and nothing tracked.
  void reset();

 protected:
  virtual bool touchesBegan(TKTouchList& touches);
  virtual void touchesMoved(TKTouchList& touches);
  virtual void touchesEnded(TKTouchList& touches);
  virtual void fireRecognizedEvent() = 0;

  // Every touchesBegan starts with it: the record learns whether a just-begun touch is over the UI.
  void OnTouchesBegan(const TKTouchList& touches);
  bool IsTracking(const TKTouch* t) const;
  // Removes the touches of `touches` that are in phase Ended from the tracked list.
  void UntrackEnded(const TKTouchList& touches);
  static float PixelsPerCm();
  static bool PrintLog();
  template <class... Parts>
  static void Debug(const Parts&... parts) {
    if (PrintLog()) XLog::LogWarning(xlog_detail::Concat(parts...));
  }

 private:
  int OfferBegan(TKTouchList& touches, int index);
  bool FillTrackedSubset(const TKTouchList& touches);
};
