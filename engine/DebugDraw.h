#pragma once
// Debug lines and editor gizmos. Nothing is shown headless; every call is recorded so that
// tests (and a future viewer) can read what was drawn. The records keep the latest kMaxRecords
// of each kind, so a long run cannot grow them without bound.

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector.h"

namespace engine {

constexpr std::size_t kMaxDrawRecords = 4096;

struct DebugLineRecord {
  Vector3 start;
  Vector3 end;
  Color color;
  float duration = 0;
  bool depthTest = true;
};

namespace Debug {
void DrawLine(Vector3 start, Vector3 end, Color color = Color::white(), float duration = 0,
              bool depthTest = true);
// A line from start to start + dir.
void DrawRay(Vector3 start, Vector3 dir, Color color = Color::white(), float duration = 0,
             bool depthTest = true);
std::vector<DebugLineRecord> DrawnLines();
void ClearDrawnLines();
}  // namespace Debug

enum class GizmoKind { Line, Sphere, WireSphere, WireCube };

struct GizmoRecord {
  GizmoKind kind;
  Vector3 a;  // line start, or centre
  Vector3 b;  // line end, or size (cube) / (radius, 0, 0) (sphere)
  Color color;
};

class Gizmos {
 public:
  static Color color();
  static void set_color(Color c);
  static void DrawLine(Vector3 from, Vector3 to);
  static void DrawSphere(Vector3 center, float radius);
  static void DrawWireSphere(Vector3 center, float radius);
  static void DrawWireCube(Vector3 center, Vector3 size);
  static std::vector<GizmoRecord> Drawn();
  static void Clear();

  // The editor's scene-view pass: drawers added by their owner's instance id run once a frame
  // after the cameras, in the order they were added, on the editor profiles only. Adding again
  // under the same id replaces the drawer.
  static void AddSceneDrawer(int ownerId, std::function<void()> draw);
  static void RemoveSceneDrawer(int ownerId);
  static void RunScenePass();
  static void ResetSceneDrawers();
};

}  // namespace engine
