// Pre-built navigation data: any bytes are refused or read, and what is read is added to the
// navigation system and answers nearest-point and path queries across its tiles without fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/nav/NavMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::World* world = new engine::World();  // lives for the whole run
  (void)world;
  auto nav = std::make_shared<engine::NavMeshData>();
  if (!nav->Deserialize(data, size)) return nav->polygonCount() == 0 ? 0 : 1;
  auto instance = engine::NavMesh::AddNavMeshData(nav);
  const engine::Bounds box = nav->sourceBounds();
  const engine::Vector3 lo = box.min(), hi = box.max(), mid = box.center;
  int found = 0;
  engine::NavMeshPath path;
  engine::NavMeshHit hit;
  for (engine::Vector3 p : {lo, hi, mid}) {
    found += engine::NavMesh::SamplePosition(p, hit, 50, engine::NavMesh::AllAreas) ? 1 : 0;
    found += engine::NavMesh::CalculatePath(p, lo + (hi - lo) * 0.75f, engine::NavMesh::AllAreas, path) ? 1 : 0;
  }
  instance.Remove();
  return found > 6 ? 1 : 0;
}
