/*
 * Records debug lines and gizmos in bounded lists and runs the editor's drawers. Lines have a
 * recorder of their own, while the four gizmo kinds share one and so share its limit. A gizmo
 * takes the colour current when it is drawn, so set_color affects only later calls. Readers get
 * copies, oldest record first.
 */
#include "engine/DebugDraw.h"

#include <deque>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace engine {
namespace {

template <class T>
struct Recorder {
  std::deque<T> records;
  void Add(T r) {
    // At 4096 records the oldest goes before the new one is added, so the size stays at 4096.
    if (records.size() == kMaxDrawRecords) records.pop_front();
    records.push_back(std::move(r));
  }
};

Recorder<DebugLineRecord>& Lines() {
  static Recorder<DebugLineRecord> r;
  return r;
}

struct GizmoState {
  Recorder<GizmoRecord> recorder;
  Color color = Color::white();
  std::vector<std::pair<int, std::function<void()>>> drawers;
};

GizmoState& GizmoData() {
  static GizmoState s;
  return s;
}

}  // namespace

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest) {
  ENGINE_ASSERT_MAIN_THREAD();
  Lines().Add({start, end, color, duration, depthTest});
}

void Debug::DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest) {
  DrawLine(start, start + dir, color, duration, depthTest);
}

std::vector<DebugLineRecord> Debug::DrawnLines() { return {Lines().records.begin(), Lines().records.end()}; }

void Debug::ClearDrawnLines() { Lines().records.clear(); }

Color Gizmos::color() { return GizmoData().color; }
void Gizmos::set_color(Color c) { GizmoData().color = c; }

void Gizmos::DrawLine(Vector3 from, Vector3 to) {
  ENGINE_ASSERT_MAIN_THREAD();
  GizmoData().recorder.Add({GizmoKind::Line, from, to, color()});
}
void Gizmos::DrawSphere(Vector3 center, float radius) {
  ENGINE_ASSERT_MAIN_THREAD();
  GizmoData().recorder.Add({GizmoKind::Sphere, center, {radius, 0, 0}, color()});
}
void Gizmos::DrawWireSphere(Vector3 center, float radius) {
  ENGINE_ASSERT_MAIN_THREAD();
  GizmoData().recorder.Add({GizmoKind::WireSphere, center, {radius, 0, 0}, color()});
}
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) {
  ENGINE_ASSERT_MAIN_THREAD();
  GizmoData().recorder.Add({GizmoKind::WireCube, center, size, color()});
}

std::vector<GizmoRecord> Gizmos::Drawn() {
  return {GizmoData().recorder.records.begin(), GizmoData().recorder.records.end()};
}
void Gizmos::Clear() { GizmoData().recorder.records.clear(); }

void Gizmos::AddSceneDrawer(int ownerId, std::function<void()> draw) {
  auto& drawers = GizmoData().drawers;
  for (auto& [id, d] : drawers)
    if (id == ownerId) return void(d = std::move(draw));
  drawers.emplace_back(ownerId, std::move(draw));
}

void Gizmos::RemoveSceneDrawer(int ownerId) {
  auto& drawers = GizmoData().drawers;
  // An id that was never added leaves the list as it is.
  std::erase_if(drawers, [ownerId](const auto& d) { return d.first == ownerId; });
}

void Gizmos::RunScenePass() {
  if (!Application::isEditor()) return;
  // A drawer may add or remove drawers: the pass runs over a copy.
  const auto drawers = GizmoData().drawers;
  // Because of the copy, a drawer removed during the pass still runs this time, and one added
  // during it first runs in the next pass.
  for (const auto& [id, draw] : drawers) {
    try {
      draw();
    } catch (const std::exception& e) {
      // The catch sits inside the loop so that one drawer's exception does not keep the later ones
      // from running.
      Debug::LogException(e.what());
    }
  }
}

// Recorded gizmos and the current colour stay; Clear drops the records.
void Gizmos::ResetSceneDrawers() { GizmoData().drawers.clear(); }

}  // namespace engine
