#pragma once
// One behaviour-tree instance, built from a parsed configuration and used by one agent at a
// time. It owns its nodes; a step holds them for its whole length, so a tree destroyed from
// inside a node's script call keeps its nodes until the step is over. A destroyed tree steps
// nothing and is never pooled again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ai/XBehavTreeNode.h"

class XBehavTreeRoot;
struct XBehavTreeConfig_Json;

// The node kinds by their configuration names.
class XBehavTreeClassRef {
 public:
  // A new node of the class of that name (exact, case-sensitive), or null for any other name.
  static std::unique_ptr<XBehavTreeNode> CreateBTNodeInstance(std::string_view typeName);
};

class XBehavTree {
 public:
  using NodeMap = std::unordered_map<int32_t, std::unique_ptr<XBehavTreeNode>>;

  XBehavTree();
  ~XBehavTree();
  XBehavTree(const XBehavTree&) = delete;
  XBehavTree& operator=(const XBehavTree&) = delete;

  int32_t treeVersion = 0;
  std::string treeName;
  std::vector<int32_t> treeChilds;
  XBehavTreeRoot* treeRootNode = nullptr;  // in the node map

  // Builds the tree; false, with error lines, when the configuration cannot make one.
  bool CreateBehavTreeFromConfig(const XBehavTreeConfig_Json& btJson);
  XBehavTreeNode* FindBehavTreeNode(int32_t id) const;
  // Adds the node under its id; false, with no change, when the id is taken.
  bool InsertBehavTreeNode(std::unique_ptr<XBehavTreeNode> node);
  int32_t NodeCount() const { return treeNodesDict ? static_cast<int32_t>(treeNodesDict->size()) : 0; }
  // One step of the root; nothing once destroyed.
  void DoTreeStepUpdate(XBehavTreeMeta& btMeta);
  void Clear();
  void Destroy();
  bool IsDestroyed() const { return mDestroyed; }

  // Pool bookkeeping of the configuration store: the tree sits in a pool.
  bool isInTreePool = false;

 private:
  std::shared_ptr<NodeMap> treeNodesDict;
  bool mDestroyed = false;
};
