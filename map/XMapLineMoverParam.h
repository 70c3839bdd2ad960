#pragma once
// The line of a march and its crossings: the whole line, up to two crossing points ((0, 0, 0)
// means none), which side the march starts on, and the durations of its stretches.

#include <vector>

#include "engine/Vector.h"

struct XMapLineMoverParam {
  engine::Vector3 moveBeginPos;
  engine::Vector3 moveEndPos;
  bool startFormLand = false;
  engine::Vector3 moveCoress1;
  engine::Vector3 moveCoress2;
  bool isAllCorssed = false;
  float preCorssDistance = 0.01f;
  // Stretch durations: two entries for one crossing, three for two.
  std::vector<float> corssLeftTime;
  float lineDistance = 0;
  float lineCorssEnter = 0;
  float lineCorssArea = 0;

  // Forgets the line and its crossings; the lengths and the time split stay.
  void Clean();
  void SetLine(engine::Vector3 begin, engine::Vector3 end);
  // A single crossing (the other point zero) always lands in moveCoress1 and clears the
  // distance between crossings, so it cannot inherit a slow middle stretch of an earlier march.
  void SetCorss(engine::Vector3 coress1, engine::Vector3 coress2, bool bStartFormLand);

  // Any component is not 0.
  static bool IsCorssVisible(engine::Vector3 v) { return v.x != 0 || v.y != 0 || v.z != 0; }
  // Component by component, exactly.
  static bool IsCorssEqule(engine::Vector3 a, engine::Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};
