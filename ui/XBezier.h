#pragma once
// XBezier: a cubic Bezier curve between two 3D points with no, one or two control points and
// the number of vertices to generate along it. The UI layer only constructs it (the tween
// utilities hand it to the scripts); the way-curve code builds on it.

#include "engine/Vector.h"

class XBezier {
 public:
  XBezier(engine::Vector3 start, engine::Vector3 end, float vertexCount)
      : startPoint(start), endPoint(end), controlCount(0), vertexCount(vertexCount) {}
  XBezier(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, float vertexCount)
      : startPoint(start), endPoint(end), point1(p1), controlCount(1), vertexCount(vertexCount) {}
  XBezier(engine::Vector3 start, engine::Vector3 end, engine::Vector3 p1, engine::Vector3 p2, float vertexCount)
      : startPoint(start), endPoint(end), point1(p1), point2(p2), controlCount(2), vertexCount(vertexCount) {}

  engine::Vector3 startPoint;
  engine::Vector3 endPoint;
  engine::Vector3 point1;
  engine::Vector3 point2;
  int controlCount;
  float vertexCount;
};
