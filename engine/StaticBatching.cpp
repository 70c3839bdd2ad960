/*
 * Adds a record to one static list for each Combine call on a live root; the meshes are left
 * untouched.
 */
#include "engine/StaticBatching.h"

#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Renderer.h"
#include "engine/Time.h"

namespace engine {
namespace {
std::vector<StaticBatchingUtility::Record>& Records() {
  static std::vector<StaticBatchingUtility::Record> records;
  return records;
}
}  // namespace

void StaticBatchingUtility::Combine(GameObject* root) {
  ENGINE_ASSERT_MAIN_THREAD();
  // A null or destroyed root adds no record.
  if (!IsAlive(root)) return;
  // The name and count are taken now, so later changes below the root don't alter the record.
  Records().push_back(
      {root->name(), static_cast<int>(root->GetComponentsInChildren<Renderer>().size()), Time::frameCount()});
}

const std::vector<StaticBatchingUtility::Record>& StaticBatchingUtility::records() { return Records(); }

void StaticBatchingUtility::Reset() { Records().clear(); }

}  // namespace engine
