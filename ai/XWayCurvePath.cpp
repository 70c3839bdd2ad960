/*
 * Turns authored nodes into cubic Bezier curves, samples those into key points and answers lookups
 * by distance along them. A way hands each curve its two nodes, the curve rebuilds its key points
 * and length, and then has the way add up its totals again. Lookups by distance find the key
 * points on either side and interpolate between them, so they are as fine as the sampling. Nodes
 * edited later take effect only once the key points are rebuilt.
 */
#include "ai/XWayCurvePath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Mathf.h"
#include "foundation/XLog.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// ---- key points --------------------------------------------------------------------------------

Quaternion XWayCurveMetaPoint::pointRotation() const {
  // Identity stands for "not computed yet", so the rotation is worked out on first use and then
  // kept; a rotation that really is identity is simply worked out again.
  if (!(_pointRotation == Quaternion::identity())) return _pointRotation;
  const Vector3 up = Quaternion::AngleAxis(pointRoll, Vector3(0, 0, 1)) * pointUp;
  const Vector3 side = Vector3::Cross(up, pointTangent);
  // Crossing twice leaves the part of up that is square to the tangent. Up (0, 1, 0) with tangent
  // (0, 0, 1) gives side (1, 0, 0) and v (0, 1, 0).
  const Vector3 v = Vector3::Cross(pointTangent, side.normalized());
  _pointRotation = Quaternion::LookRotation(pointTangent, v);
  return _pointRotation;
}

// t is clamped, so the result stays between the two points. The curve is taken from a, and the
// blended tangent is not normalised again.
XWayCurveMetaPoint XWayCurveMetaPoint::Lerp(const XWayCurveMetaPoint& a, const XWayCurveMetaPoint& b, float t) {
  t = engine::Mathf::Clamp01(t);
  return XWayCurveMetaPoint(a.bezierCurve, Vector3::Lerp(a.pointPosition, b.pointPosition, t),
                            engine::Mathf::Lerp(a.pointDistance, b.pointDistance, t),
                            engine::Mathf::Lerp(a.pointTime, b.pointTime, t), Vector3::Lerp(a.pointUp, b.pointUp, t),
                            Vector2::Lerp(a.pointScale, b.pointScale, t),
                            engine::Mathf::Lerp(a.pointRoll, b.pointRoll, t),
                            Vector3::Lerp(a.pointTangent, b.pointTangent, t));
}

// ---- curves ------------------------------------------------------------------------------------

// Control points: P0 the start node, P1 its outgoing handle, P2 the end node's incoming handle,
// P3 the end node.
Vector3 XWayCurveMetaBezier::PointAt(float t) const {
  const Vector3 p0 = curveNode1->nodePosition, p1 = curveNode1->nodeDirection;
  const Vector3 p2 = curveNode2->NodeInvDirection(), p3 = curveNode2->nodePosition;
  const float u = 1.0f - t;
  return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

// The derivative divided by 3, normalised.
Vector3 XWayCurveMetaBezier::TangentAt(float t) const {
  const Vector3 p0 = curveNode1->nodePosition, p1 = curveNode1->nodeDirection;
  const Vector3 p2 = curveNode2->NodeInvDirection(), p3 = curveNode2->nodePosition;
  const float u = 1.0f - t;
  // At t = 0 the weights are -1, 1, 0, 0, so the tangent points from P0 to P1; at t = 1 they are
  // 0, 0, -1, 1, from P2 to P3. Normalising makes the dropped factor of 3 irrelevant.
  const Vector3 d = p0 * -(u * u) + p1 * (3.0f * u * u - 2.0f * u) + p2 * (2.0f * t - 3.0f * t * t) + p3 * (t * t);
  return d.normalized();
}

void XWayCurveMetaBezier::InitCurveNode(XWayCurveMetaPath* path, std::shared_ptr<XWayCurveMetaNode> n1,
                                        std::shared_ptr<XWayCurveMetaNode> n2) {
  metaPath = path;
  curveNode1 = std::move(n1);
  curveNode2 = std::move(n2);
  RebuildKeyPoints();
}

void XWayCurveMetaBezier::AddKeyPoint(Vector3 pos, float distance, float t) {
  // Only the blend of the node values uses the clamped k; the point itself keeps t as given.
  const float k = engine::Mathf::Clamp01(t);
  const XWayCurveMetaNode& a = *curveNode1;
  const XWayCurveMetaNode& b = *curveNode2;
  curveKeyPoints.emplace_back(this, pos, distance, t, Vector3::Lerp(a.nodeUp, b.nodeUp, k),
                              Vector2::Lerp(a.nodeScale, b.nodeScale, k), engine::Mathf::Lerp(a.nodeRoll, b.nodeRoll, k),
                              TangentAt(t));
}

// A sample count of 0 or less makes a straight piece with two key points. Otherwise the curve is
// sampled at even steps of t, and its length is the sum of the straight distances between samples,
// slightly under the true arc on a bend. A count of 4 samples t = 0, 0.25, 0.5 and 0.75, and the
// end is added after the loop, giving 5 points.
void XWayCurveMetaBezier::RebuildKeyPoints() {
  curveLength = 0;
  curveKeyPoints.clear();
  if (!IsValidCurve()) return;
  int32_t n = curveNode1->nodeSamplesCount;
  if (n <= 0) {
    curveLength = Vector3::Distance(curveNode1->nodePosition, curveNode2->nodePosition);
    AddKeyPoint(curveNode1->nodePosition, 0.0f, 0.0f);
    AddKeyPoint(curveNode2->nodePosition, curveLength, 1.0f);
  } else {
    if (n > gMaxNodeSamples) {
      XLog::LogError("nodeSamplesCount is past the sample cap | ", n, " > ", gMaxNodeSamples);
      // The cap can be changed, so at least 1 is kept to keep the division below valid.
      n = std::max(gMaxNodeSamples, 1);
    }
    // One slot more than n + 1, because rounding in the running sum can leave an extra t just
    // below 1.
    curveKeyPoints.reserve(static_cast<size_t>(n) + 2);
    const float step = 1.0f / static_cast<float>(n);
    Vector3 last{};
    for (float t = 0.0f; t < 1.0f;) {
      const Vector3 p = PointAt(t);
      if (t > 0.0f) curveLength += Vector3::Distance(last, p);
      AddKeyPoint(p, curveLength, t);
      last = p;
      const float next = t + step;
      if (!(next > t)) break;  // the step no longer moves t (a cap set too high)
      t = next;
    }
    // The end is evaluated at exactly 1, so the last key point does not depend on how the steps
    // rounded.
    const Vector3 p = PointAt(1.0f);
    curveLength += Vector3::Distance(last, p);
    AddKeyPoint(p, curveLength, 1.0f);
  }
  if (metaPath) metaPath->RebuildWayPathLength();
}

// The binary search needs pointDistance never to fall along the list, which holds because each key
// point adds a distance of 0 or more. For distances 0, 2, 5, a d of 2 gives index 1 and a d of 3
// gives index 2.
size_t XWayCurveMetaBezier::FirstAtOrPast(float d) const {
  return static_cast<size_t>(
      std::partition_point(curveKeyPoints.begin(), curveKeyPoints.end(),
                           [d](const XWayCurveMetaPoint& p) { return p.pointDistance < d; }) -
      curveKeyPoints.begin());
}

std::optional<XWayCurveMetaPoint> XWayCurveMetaBezier::FindPointAndIndexByDistance(float d,
                                                                                  int32_t& retIndex) const {
  retIndex = -1;
  // NaN fails the first test: it would otherwise land on the first key point
  if (!(d >= 0) || curveKeyPoints.empty() || curveLength < d) return std::nullopt;
  const size_t i = FirstAtOrPast(d);
  if (i == curveKeyPoints.size()) return std::nullopt;
  retIndex = static_cast<int32_t>(i);
  if (i == 0) {
    XWayCurveMetaPoint copy = curveKeyPoints[0];
    // The copy drops the cached rotation, so it is worked out afresh from the copy's own fields.
    copy._pointRotation = Quaternion::identity();
    return copy;
  }
  const XWayCurveMetaPoint& a = curveKeyPoints[i - 1];
  const XWayCurveMetaPoint& b = curveKeyPoints[i];
  // a lies strictly before d and b at or past it, so the divisor is above 0. With key points at 2
  // and 5, d = 3 blends by 1/3.
  return XWayCurveMetaPoint::Lerp(a, b, (d - a.pointDistance) / (b.pointDistance - a.pointDistance));
}

// Samples from disBegin up to but not including disEnd and returns how far the next sample would
// land past the end, which can serve as the start on a following curve. A length of 10 with
// spacing 4 samples 0, 4 and 8 and returns 2. If the loop stops early, the result is the stretch
// left unsampled instead.
float XWayCurveMetaBezier::GetSamplePointsByDistance(std::vector<XWayCurveMetaPoint>& samplePoints,
                                                     float spacingDistance, float disBegin, float disEnd,
                                                     int32_t curveSampleMode) const {
  disEnd = std::min(disEnd, curveLength);
  int32_t taken = 0;
  while (disBegin < disEnd) {
    auto p = FindPointByDistance(disBegin);
    if (!p) break;
    samplePoints.push_back(*p);
    const float next = disBegin + spacingDistance;
    // Catches a spacing that is zero, negative, NaN or too small to change the float; the sample
    // already taken stays in the list.
    if (!(next > disBegin)) {
      XLog::LogError("way sampling spacing does not advance | spacing ", spacingDistance, " at ", disBegin);
      break;
    }
    if (++taken >= gMaxDistanceSamples) {
      XLog::LogError("way sampling is past the sample cap | ", gMaxDistanceSamples);
      break;
    }
    disBegin = next;
  }
  if (curveSampleMode == CurveSamplePointWithEndPoint) {
    // This point comes on top of the sample cap.
    if (auto end = FindPointByDistance(disEnd)) samplePoints.push_back(*end);
  }
  return std::fabs(disBegin - disEnd);
}

// For a spacing above 0 and up to the curve length, widens it so that a whole number of steps
// fills the curve: length 10 with spacing 3 gives 3 steps of about 3.33.
float XWayCurveMetaBezier::GetAverageSpacing(float spacingDistance) const {
  if (curveLength <= 0) return 0;
  if (std::fmod(curveLength, spacingDistance) == 0.0f) return spacingDistance;
  const float k = std::trunc(curveLength / spacingDistance);
  return curveLength / k;
}

// ---- ways --------------------------------------------------------------------------------------

void XWayCurveMetaPath::InitWayCurvePath() {
  const size_t n = wayCurves.size();
  for (size_t i = 0; i < n; ++i) {
    if (!wayCurves[i]) wayCurves[i] = std::make_shared<XWayCurveMetaBezier>();
    std::shared_ptr<XWayCurveMetaNode> start = i < wayNodes.size() ? wayNodes[i] : nullptr;
    std::shared_ptr<XWayCurveMetaNode> end;
    if (i + 1 < n)
      end = i + 1 < wayNodes.size() ? wayNodes[i + 1] : nullptr;
    else if (pathCloseRing && !wayNodes.empty())
      end = wayNodes[0];
    wayCurves[i]->InitCurveNode(this, std::move(start), std::move(end));
  }
}

void XWayCurveMetaPath::RebuildWayPathLength() {
  wayLength = 0;
  wayPointCount = 0;
  for (const auto& c : wayCurves) {
    // Curves call this while InitWayCurvePath is still filling the list, so later slots can still
    // be null.
    if (!c) continue;
    wayLength += c->curveLength;
    wayPointCount += c->Count();
  }
}

// Walks the curves, taking each passed length off d, so pointIndex counts within the curve named
// by nodeIndex. With lengths 5 and 7, a d of 8 is 3 along curve 1.
std::optional<XWayCurveMetaPoint> XWayCurveMetaPath::FindPointAndIndexByDistance(float d, int32_t& nodeIndex,
                                                                                int32_t& pointIndex) const {
  nodeIndex = -1;
  pointIndex = -1;
  if (d < 0 || d > wayLength) return std::nullopt;
  for (size_t i = 0; i < wayCurves.size(); ++i) {
    const XWayCurveMetaBezier* c = wayCurves[i].get();
    if (!c) continue;
    std::optional<XWayCurveMetaPoint> found;
    // A distance that matches the curve's length up to rounding is answered with that curve's end
    // point instead of moving on to the next curve; for lengths 5 and 7, a d of 5 stays on curve
    // 0.
    if (engine::Mathf::Approximately(c->curveLength, d)) {
      found = c->FindPointAndIndexByDistance(c->curveLength, pointIndex);
    } else if (d > c->curveLength) {
      d -= c->curveLength;
      continue;
    } else {
      found = c->FindPointAndIndexByDistance(d, pointIndex);
    }
    nodeIndex = static_cast<int32_t>(i);
    return found;
  }
  return std::nullopt;
}

// The way keeps ownership; the pointer is good only while the curve stays in wayCurves.
XWayCurveMetaBezier* XWayCurveMetaPath::FindCurveByIndex(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= wayCurves.size()) return nullptr;
  return wayCurves[static_cast<size_t>(index)].get();
}

// Nodes and curves are new objects, so editing the copy leaves this way alone. Lengths and key
// points are not carried over, so InitWayCurvePath must run on the copy before it is queried by
// distance.
std::shared_ptr<XWayCurveMetaPath> XWayCurveMetaPath::Copy() const {
  auto copy = std::make_shared<XWayCurveMetaPath>();
  copy->wayTag = wayTag;
  copy->pathPosOffset = pathPosOffset;
  copy->pathCloseRing = pathCloseRing;
  for (const auto& n : wayNodes) copy->wayNodes.push_back(n ? std::make_shared<XWayCurveMetaNode>(*n) : nullptr);
  for (const auto& c : wayCurves) {
    auto curve = std::make_shared<XWayCurveMetaBezier>();
    if (c) curve->curveUvOffset = c->curveUvOffset;
    copy->wayCurves.push_back(std::move(curve));
  }
  return copy;
}
