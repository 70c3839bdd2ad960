#pragma once
// The records of a way: nodes joined by cubic Bezier curves, each curve turned into key points
// with accumulated lengths. Computed in 32-bit floats throughout (the sample counts and spacings
// the road builders rely on are those of float arithmetic). A way owns its nodes and curves; a
// curve points back at its way and shares its two nodes; a key point points at its curve and is
// valid while that curve lives. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

class XWayCurveMetaBezier;
class XWayCurveMetaPath;

struct XWayCurveMetaNode {
  engine::Vector3 nodePosition{};
  engine::Vector3 nodeDirection{};  // the outgoing handle, a point
  int32_t nodeSamplesCount = 0;     // 0 or less: the curve from this node is a straight segment
  engine::Vector3 nodeUp{0, 1, 0};
  engine::Vector2 nodeScale{1, 1};  // x width, y height
  float nodeRoll = 0;               // degrees

  // The incoming handle, the outgoing one mirrored through the node.
  engine::Vector3 NodeInvDirection() const { return nodePosition * 2.0f - nodeDirection; }
};

class XWayCurveMetaPoint {
 public:
  XWayCurveMetaPoint(const XWayCurveMetaBezier* curve, engine::Vector3 pos, float distance, float time,
                     engine::Vector3 up, engine::Vector2 scale, float roll, engine::Vector3 tangent)
      : bezierCurve(curve), pointPosition(pos), pointDistance(distance), pointTime(time), pointUp(up),
        pointScale(scale), pointRoll(roll), pointTangent(tangent) {}

  // The orientation along the tangent with the rolled up vector as close to up as it can be;
  // cached, the identity meaning not yet computed.
  engine::Quaternion pointRotation() const;

  // Each field interpolated from a to b, t clamped to [0, 1], on a's curve; the tangent is not
  // renormalised.
  static XWayCurveMetaPoint Lerp(const XWayCurveMetaPoint& a, const XWayCurveMetaPoint& b, float t);

  const XWayCurveMetaBezier* bezierCurve;
  engine::Vector3 pointPosition;
  float pointDistance;  // from the start of its curve
  float pointTime;      // Bezier parameter
  engine::Vector3 pointUp;
  engine::Vector2 pointScale;
  float pointRoll;
  engine::Vector3 pointTangent;
  mutable engine::Quaternion _pointRotation = engine::Quaternion::identity();
};

class XWayCurveMetaBezier {
 public:
  static constexpr int32_t CurveSamplePointNoEndPoint = 0;
  static constexpr int32_t CurveSamplePointWithEndPoint = 1;
  static constexpr int32_t CurveSamplePointExtraEndPoint = 2;

  // Most steps one curve is sampled with: a node asking for more logs an error and is sampled
  // with this many (a float parameter stepping by less than half its last place never reaches 1).
  static inline int32_t gMaxNodeSamples = 1 << 16;
  // Most points one distance sampling appends before it stops with an error line.
  static inline int32_t gMaxDistanceSamples = 1 << 20;

  void InitCurveNode(XWayCurveMetaPath* path, std::shared_ptr<XWayCurveMetaNode> n1,
                     std::shared_ptr<XWayCurveMetaNode> n2);
  void RebuildKeyPoints();

  // A new point at distance d from the curve's start, interpolated between the first key point at
  // or past d and the one before it; none for d < 0, d past the length or no key points.
  std::optional<XWayCurveMetaPoint> FindPointAndIndexByDistance(float d, int32_t& retIndex) const;
  std::optional<XWayCurveMetaPoint> FindPointByDistance(float d) const {
    int32_t index = -1;
    return FindPointAndIndexByDistance(d, index);
  }
  // Appends the points at disBegin, disBegin + spacing, ... below min(disEnd, length), and in
  // mode CurveSamplePointWithEndPoint the point at the end; answers how far the next sample would
  // lie past the end. A spacing that no longer moves the float sum stops with an error line.
  float GetSamplePointsByDistance(std::vector<XWayCurveMetaPoint>& samplePoints, float spacingDistance,
                                  float disBegin, float disEnd, int32_t curveSampleMode) const;
  // The spacing nearest to spacingDistance that divides the length evenly.
  float GetAverageSpacing(float spacingDistance) const;

  bool IsValidCurve() const { return curveNode1 && curveNode2; }
  int32_t Count() const { return static_cast<int32_t>(curveKeyPoints.size()); }

  engine::Vector3 PointAt(float t) const;
  engine::Vector3 TangentAt(float t) const;

  XWayCurveMetaPath* metaPath = nullptr;
  std::shared_ptr<XWayCurveMetaNode> curveNode1;
  std::shared_ptr<XWayCurveMetaNode> curveNode2;
  std::vector<XWayCurveMetaPoint> curveKeyPoints;
  float curveLength = 0;
  engine::Vector2 curveUvOffset{};

 private:
  void AddKeyPoint(engine::Vector3 pos, float distance, float t);
  // Index of the first key point with pointDistance >= d (key distances never decrease).
  size_t FirstAtOrPast(float d) const;
};

class XWayCurveMetaPath {
 public:
  void InitWayCurvePath();
  void RebuildWayPathLength();
  // The point at way distance d and the curve and key-point indices it lies at; none for d < 0 or
  // past the way's length. A distance equal to a curve's length (approximately) ends that curve.
  std::optional<XWayCurveMetaPoint> FindPointAndIndexByDistance(float d, int32_t& nodeIndex,
                                                                int32_t& pointIndex) const;
  std::optional<XWayCurveMetaPoint> FindPointByDistance(float d) const {
    int32_t node = -1, point = -1;
    return FindPointAndIndexByDistance(d, node, point);
  }
  XWayCurveMetaBezier* FindCurveByIndex(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(wayNodes.size()); }

  // A copy with nodes and curves of its own, the curves linked to the copy's nodes.
  std::shared_ptr<XWayCurveMetaPath> Copy() const;

  std::optional<std::string> wayTag;
  engine::Vector3 pathPosOffset{};
  bool pathCloseRing = false;
  std::vector<std::shared_ptr<XWayCurveMetaNode>> wayNodes;
  std::vector<std::shared_ptr<XWayCurveMetaBezier>> wayCurves;  // curve i starts at node i
  float wayLength = 0;
  int32_t wayPointCount = 0;
};
