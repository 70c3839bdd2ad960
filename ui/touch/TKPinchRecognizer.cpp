/*
 * Measures the gap between two tracked fingers and reports its change relative to the gap at the
 * start of the pinch. touchesBegan stores the gap when the second finger lands, touchesMoved waits
 * for the minimum change and then hands successive gaps to DecimalScaleDelta, and touchesEnded
 * returns to waiting when one finger stays down. The arithmetic is decimal, which keeps binary
 * rounding residue out of the small differences.
 */
#include "ui/touch/TKPinchRecognizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

using State = TKGestureRecognizerState;

namespace {

// A decimal value mantissa * 10^exponent, |mantissa| < 10^7.
struct Decimal7 {
  std::int64_t mantissa = 0;
  int exponent = 0;
};

// The float rounded to 7 significant digits (its shortest exact decimal rounded, half to even).
Decimal7 ToDecimal7(float f) {
  if (f == 0 || !std::isfinite(f)) return {};
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific, 6);
  if (ec != std::errc()) return {};
  // "[-]d.dddddde[+-]xx"
  const char* p = buf;
  bool negative = *p == '-';
  if (negative) ++p;
  std::int64_t m = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') m = m * 10 + (*p - '0');
  int exp = 0;
  // std::from_chars does not accept a leading plus sign, so it is stepped over; a minus is parsed.
  if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, exp);
  return {negative ? -m : m, exp - 6};
}

// The caller keeps n at 30 or below: a 7-digit mantissa times 10^30 stays under 10^37, within the
// range of __int128.
__int128 Pow10(int n) {
  __int128 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

}  // namespace

namespace tk {

// With distance 2.5, previous 2.4 and initial 2, the numerator is 2500000 - 2400000 = 100000 and
// the divisor 2000000, both at exponent -6, giving 0.05. Subtracting the floats directly would
// give slightly less than 0.1 before the division.
float DecimalScaleDelta(float distance, float previous, float initial) {
  Decimal7 a = ToDecimal7(distance), b = ToDecimal7(previous), c = ToDecimal7(initial);
  if (c.mantissa == 0) return 0;
  // a - b exactly, at the finer of the two exponents; a term more than 30 decades below the
  // other cannot reach a float's 24 bits, so it is dropped rather than overflow.
  __int128 numerator;
  int exponent;
  if (a.mantissa == 0 || b.mantissa == 0) {
    numerator = a.mantissa != 0 ? a.mantissa : -static_cast<__int128>(b.mantissa);
    exponent = a.mantissa != 0 ? a.exponent : b.exponent;
  } else if (std::abs(a.exponent - b.exponent) > 30) {
    bool aLarger = a.exponent > b.exponent;
    numerator = aLarger ? a.mantissa : -static_cast<__int128>(b.mantissa);
    exponent = aLarger ? a.exponent : b.exponent;
  } else {
    exponent = std::min(a.exponent, b.exponent);
    numerator = a.mantissa * Pow10(a.exponent - exponent) - b.mantissa * Pow10(b.exponent - exponent);
  }
  if (numerator == 0) return 0;
  long double q = static_cast<long double>(numerator) / static_cast<long double>(c.mantissa);
  int scale = exponent - c.exponent;
  // powers of ten up to 10^27 are exact in a long double
  while (scale > 27) {
    q *= 1e27L;
    scale -= 27;
  }
  while (scale < -27) {
    q /= 1e27L;
    scale += 27;
  }
  long double p = 1;
  for (int i = 0; i < std::abs(scale); ++i) p *= 10;
  // A negative scale divides by the exact power, since powers such as 0.1 have no exact binary
  // form.
  q = scale >= 0 ? q * p : q / p;
  return static_cast<float>(q);
}

}  // namespace tk

TKPinchRecognizer::TKPinchRecognizer() { _touchClassName = "TKPinchRecognizer"; }

std::string TKPinchRecognizer::ToString() const {
  return "[" + _touchClassName + "] state: " + tk::StateName(_state) + ", deltaScale: " + tk::Text(deltaScale);
}

// Needs two tracked touches, which its callers check first. The floor keeps the result above zero
// when both fingers share a point, so it can serve as a divisor.
float TKPinchRecognizer::distanceBetweenTrackedTouches() const {
  float pixels = engine::Vector2::Distance(_trackingTouches[0]->position, _trackingTouches[1]->position);
  return std::max(0.0001f, pixels) / PixelsPerCm();
}

float TKPinchRecognizer::accumulatedScale() const {
  if (GetTouchCount() < 2 || _intialDistance == 0) return 0;
  return distanceBetweenTrackedTouches() / _intialDistance;
}

bool TKPinchRecognizer::touchesBegan(TKTouchList& touches) {
  OnTouchesBegan(touches);
  if (_state != State::Possible) return false;
  // After one finger of a pinch lifts, the other is still tracked, so a single new touch completes
  // the pair here.
  for (std::size_t i = 0; i < touches.size() && GetTouchCount() < 2; ++i)
    if (touches[i]->phase == engine::TouchPhase::Began) tryAddTrackingTouch(touches[i]);
  if (GetTouchCount() == 2) _firstDistance = distanceBetweenTrackedTouches();
  return false;
}

void TKPinchRecognizer::touchesMoved(TKTouchList& touches) {
  (void)touches;
  if (GetTouchCount() != 2) return;
  const float distance = distanceBetweenTrackedTouches();
  if (_state == State::Possible) {
    if (std::fabs(distance - _firstDistance) >= minimumScaleDistanceToRecognize) {
      deltaScale = 0;
      // The reference is the gap at this move, not the one at touch-down, so the movement spent
      // reaching the minimum causes no jump in scale. With a first gap of 3 cm and a minimum of
      // 0.5, a move to 3.6 begins the pinch; the next, to 3.96, yields 0.36 / 3.6 = 0.1.
      _intialDistance = _previousDistance = distance;
      _state = State::Began;
    }
  } else if (_state == State::Began || _state == State::RecognizedAndStillRecognizing) {
    deltaScale = tk::DecimalScaleDelta(distance, _previousDistance, _intialDistance);
    _previousDistance = distance;
    set_state(State::RecognizedAndStillRecognizing);
  }
}

void TKPinchRecognizer::touchesEnded(TKTouchList& touches) {
  UntrackEnded(touches);
  // Tested before the state changes below. A pinch that began but had no later move gets no
  // complete event.
  if (_state == State::RecognizedAndStillRecognizing) tk::Raise(gestureCompleteEvent, touchGesture);
  if (GetTouchCount() == 1) {
    _state = State::Possible;
    deltaScale = 0;
  } else {
    set_state(State::FailedOrEnded);
  }
}

void TKPinchRecognizer::fireRecognizedEvent() {
  touchGesture->pinchDelta = deltaScale;
  tk::Raise(gestureRecognizedEvent, touchGesture);
}
