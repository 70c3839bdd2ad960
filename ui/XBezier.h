#pragma once
// XBezier: a linear, quadratic or cubic Bezier curve in 3D, chosen by which of its two control
// points are set (a control point equal to the marker `null_v` is absent). It evaluates points
// and the cubic's first derivative, samples the curve into points (the end point excluded) and
// steps a point along the curve in real time, optionally through an easing curve that remaps
// the parameter. The tween utility makes instances for its Bezier tweens; scripts use it too.
// Main thread only: `NextPos()` reads the frame's delta time and `EvalAll` shares one instance.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Vector.h"

class XBezier {
 public:
  using Points = std::vector<engine::Vector3>;

  // The marker of an absent control point; scripts may replace it, and every instance sees the
  // new value from then on.
  static inline engine::Vector3 null_v{-99999.0f, -99999.0f, -99999.0f};
  // Most samples one curve may be asked for (a script or scene count past it logs an error and
  // samples nothing rather than allocating without bound).
  static inline int32_t gMaxSampleCount = 1 << 20;

  XBezier() = default;
  XBezier(engine::Vector3 start, engine::Vector3 end, float vertexCount);
  XBezier(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, float vertexCount);
  XBezier(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, engine::Vector3 p2, float vertexCount);

  // Sets or clears (nullptr) the easing curve.
  void SetCurve(std::shared_ptr<engine::AnimationCurve> easing);
  // The easing curve the tween utility builds from its curve-array form; none or too short an
  // array gives the linear curve from (0, 0) to (1, 1).
  void SetCurve(const std::vector<float>* data);

  // The point at parameter p (through the easing curve when one is set), not clamped.
  engine::Vector3 NextPos(float p) const;
  // Advances passTime by the frame's delta time and answers the point for the new time;
  // `null_v` once passTime has reached pointCount (the run's length in seconds).
  engine::Vector3 NextPos();
  // The samples at 0, 1/n, ..., (n - 1)/n for n = pointCount truncated, built on first use and
  // kept: later changes of the points or the easing curve are not seen.
  const Points& GetVerTexArr();

  static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, float t);
  static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
  static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                                  float t);
  static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                            engine::Vector3 p3, float t);

  // Samples a curve with the shared instance; every call answers a new array.
  static Points EvalAll(engine::Vector3 start, engine::Vector3 end, float count);
  static Points EvalAll(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, float count);
  static Points EvalAll(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, engine::Vector3 p2,
                        float count);

  // The sample count pointCount asks for: 0 for NaN and counts below 1, and 0 with an error line
  // past gMaxSampleCount.
  static int32_t SampleCount(float pointCount);

  std::optional<Points> vertexs;
  engine::Vector3 start{};
  engine::Vector3 end{};
  engine::Vector3 p1 = null_v;
  engine::Vector3 p2 = null_v;
  float pointCount = 0;
  float passTime = 0;
  std::shared_ptr<engine::AnimationCurve> curve;

 private:
  static XBezier& Instance();
  static Points EvalShared(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, engine::Vector3 p2,
                           float count);
};
