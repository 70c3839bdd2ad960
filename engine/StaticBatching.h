#pragma once
// Static batching of a root's meshes. Nothing draws here, so combining is a record of what would
// have been combined (the root and its renderers), kept for tests. Main thread only.

#include <string>
#include <vector>

namespace engine {

class GameObject;

class StaticBatchingUtility {
 public:
  struct Record {
    std::string root;
    int renderers = 0;  // renderers below the root, itself included, active ones only
    int frame = 0;
  };
  static void Combine(GameObject* root);
  static const std::vector<Record>& records();
  // A new World starts clean.
  static void Reset();
};

}  // namespace engine
