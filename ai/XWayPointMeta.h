#pragma once
// A waypoint graph: a component holding nodes placed in a scene with directed links between
// them. A node's position in the list is its index; links name the indexes they lead to. Every
// node position is read with the graph's offset added. The key map (node key to index) is built
// when the component is created and again whenever InitWayNodeKeyIndexDict runs.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

// One authored node, stored with the scene.
struct XWayPointNode {
  int32_t nodeKey = 0;
  engine::Vector3 nodePosition{};             // before the graph's offset
  std::vector<int32_t> nodeNeighbourIndexes;  // indexes of the nodes this one links to
};

class XWayPointMeta : public engine::MonoBehaviour {
 public:
  std::vector<XWayPointNode> wayNodes;
  engine::Vector3 wayNodePosOffset{};
  std::unordered_map<int32_t, int32_t> wayNodeIndexByKey;

  int32_t Count() const { return static_cast<int32_t>(wayNodes.size()); }

  // Rebuilds the key map in list order. A key met twice keeps its first index and logs the
  // warning "waypoint node key duplicate | {key}".
  void InitWayNodeKeyIndexDict();
  // The node's index, or -1 for an unknown key.
  int32_t FindWayNodeIndex(int32_t key) const;
  engine::Vector3 GetNodePosition(const XWayPointNode& node) const { return node.nodePosition + wayNodePosOffset; }
  // pos is zero, then for a known key the node's position (true); false otherwise. A key whose
  // index the scripts have left outside the list counts as unknown.
  bool FindNodePosByKey(int32_t key, engine::Vector3& pos) const;

  // The node at an index, or null outside the list.
  const XWayPointNode* NodeAt(int32_t index) const {
    return index >= 0 && index < Count() ? &wayNodes[static_cast<size_t>(index)] : nullptr;
  }

 protected:
  void Awake() override { InitWayNodeKeyIndexDict(); }
  std::shared_ptr<engine::Component> Clone() const override;
};
