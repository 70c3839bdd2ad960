/*
 * Evaluates Bezier curves by polynomial weights, picking the degree from the control points that
 * are present. Sampling and timed stepping both go through NextPos(float), so an easing curve set
 * on the instance bends both, while the static GetPoint and GetFirstDerivative take the plain
 * parameter. The EvalAll calls load one shared instance, sample it and move the result out,
 * leaving no samples behind for the next call.
 */
#include "ui/XBezier.h"

#include <cmath>
#include <utility>

#include "engine/Time.h"
#include "foundation/XLog.h"
#include "ui/XTweenUtil.h"

using engine::Vector3;

XBezier::XBezier(Vector3 start, Vector3 end, float vertexCount) : start(start), end(end), pointCount(vertexCount) {}

XBezier::XBezier(Vector3 start, Vector3 end, Vector3 p1, float vertexCount)
    : start(start), end(end), p1(p1), pointCount(vertexCount) {}

XBezier::XBezier(Vector3 start, Vector3 end, Vector3 p1, Vector3 p2, float vertexCount)
    : start(start), end(end), p1(p1), p2(p2), pointCount(vertexCount) {}

void XBezier::SetCurve(std::shared_ptr<engine::AnimationCurve> easing) { curve = std::move(easing); }

void XBezier::SetCurve(const std::vector<float>* data) { curve = XTweenUtil::ArrayToCurve(data); }

Vector3 XBezier::NextPos(float p) const {
  if (curve) p = curve->Evaluate(p);
  // p1 is tested before p2, so an instance with just p2 set is still a straight line.
  if (p1 == null_v) return start * (1.0f - p) + end * p;
  if (p2 == null_v) return GetPoint(start, p1, end, p);
  return GetPoint(start, p1, p2, end, p);
}

Vector3 XBezier::NextPos() {
  // The test comes before the step, which also keeps a pointCount of 0 from becoming the divisor.
  // The last step can overshoot: passTime 0.9 of 1 plus a 0.2 frame asks for p = 1.1, past the end
  // point.
  if (passTime >= pointCount) return null_v;
  passTime += engine::Time::deltaTime();
  return NextPos(passTime / pointCount);
}

int32_t XBezier::SampleCount(float pointCount) {
  // Compared as a double so that NaN, huge and negative counts never reach the conversion.
  const double count = pointCount;
  if (!(count >= 1.0)) return 0;
  // The extra 1 admits fractions that truncate to the cap: with a cap of 1048576, 1048576.5 passes
  // and 1048577 fails.
  if (count >= static_cast<double>(gMaxSampleCount) + 1.0) {
    XLog::LogError("XBezier pointCount is past the sample cap | ", pointCount, " > ", gMaxSampleCount);
    return 0;
  }
  return static_cast<int32_t>(count);
}

const XBezier::Points& XBezier::GetVerTexArr() {
  if (vertexs) return *vertexs;
  const int32_t n = SampleCount(pointCount);
  Points points(static_cast<size_t>(n));
  if (n > 0) {
    const float step = 1.0f / static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i) points[static_cast<size_t>(i)] = NextPos(static_cast<float>(i) * step);
  }
  // An empty result is stored too, so a rejected count is not checked and logged again.
  vertexs = std::move(points);
  return *vertexs;
}

Vector3 XBezier::GetPoint(Vector3 p0, Vector3 p1, float t) { return p0 * (1.0f - t) + p1 * t; }

Vector3 XBezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
  const float u = 1.0f - t;
  return p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t);
}

Vector3 XBezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  const float u = 1.0f - t;
  return p0 * std::pow(u, 3.0f) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * std::pow(t, 3.0f);
}

Vector3 XBezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  const float u = 1.0f - t;
  return (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
}

XBezier& XBezier::Instance() {
  static XBezier shared;
  return shared;
}

XBezier::Points XBezier::EvalShared(Vector3 start, Vector3 end, Vector3 p1, Vector3 p2, float count) {
  XBezier& b = Instance();
  // A fresh instance drops the easing curve and any kept samples; with samples left over,
  // GetVerTexArr would answer the old curve.
  b = XBezier{};
  b.start = start;
  b.end = end;
  b.p1 = p1;
  b.p2 = p2;
  b.pointCount = count;
  b.GetVerTexArr();
  Points out = std::move(*b.vertexs);
  b.vertexs.reset();
  return out;
}

XBezier::Points XBezier::EvalAll(Vector3 start, Vector3 end, float count) {
  return EvalShared(start, end, null_v, null_v, count);
}
XBezier::Points XBezier::EvalAll(Vector3 start, Vector3 end, Vector3 p1, float count) {
  return EvalShared(start, end, p1, null_v, count);
}
XBezier::Points XBezier::EvalAll(Vector3 start, Vector3 end, Vector3 p1, Vector3 p2, float count) {
  return EvalShared(start, end, p1, p2, count);
}
