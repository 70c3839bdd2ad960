#pragma once
// The base of every behaviour-tree node: its configuration (id, type name and arguments, child
// and condition ids), its links inside its tree, and the run operations that the node kinds
// override. A tree owns its nodes; the links between them are plain pointers inside the tree.
//
// Building: CreateBTNodeFromConfig copies a node record in; ApplyBTNodeChilds links the root's
// children and conditions recursively. Each node is linked once: a node listed by two parents
// (a shared sub-tree) is attached under both but its own lists are linked only the first time;
// a cycle and a chain deeper than btNodeDepthMax are refused, so neither linking nor running can
// recurse without bound.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/XBehavTreeConst.h"

class XBehavTree;
class XBehavTreeMeta;
struct XBehavTreeConfig_Json;
struct XBehavTreeConfig_node;

class XBehavTreeNode {
 public:
  // Deepest chain of child and condition links a tree may have below its root.
  static inline int32_t btNodeDepthMax = 200;

  XBehavTreeNode() = default;
  XBehavTreeNode(const XBehavTreeNode&) = delete;
  XBehavTreeNode& operator=(const XBehavTreeNode&) = delete;
  virtual ~XBehavTreeNode() = default;

  int32_t nodeId = -1;
  std::optional<std::string> nodeTypeName;
  std::vector<std::string> nodeTypeArgs;
  std::vector<int32_t> nodeChildIds;
  std::vector<int32_t> nodeCondIds;
  XBehavTree* behavTree = nullptr;
  int32_t nodeConfigIndex = -1;
  XBehavTreeNode* parentNode = nullptr;  // for a condition node: the node whose conditions it is
  std::vector<XBehavTreeNode*> childNodes;
  std::vector<XBehavTreeNode*> childConds;
  int32_t nodeStatus = 0;

  // ---- run operations
  // Called once after the configuration is copied in.
  virtual void OnNodeSetTypeArgs() {}
  // Every condition in order answers true (stopping at the first false); true without any.
  virtual bool OnNodeEvaluate(XBehavTreeMeta& btMeta);
  // The tree went another way: the node drops its running state.
  virtual void OnNodePass(XBehavTreeMeta& btMeta);
  virtual int32_t OnNodeRun(XBehavTreeMeta& btMeta);
  virtual void OnNodeRunEnd(XBehavTreeMeta& btMeta, int32_t runStatus);
  virtual bool OnNodeCondition(XBehavTreeMeta& btMeta);
  virtual bool OnNodeEnter(XBehavTreeMeta& btMeta);
  virtual void OnNodeExit(XBehavTreeMeta& btMeta, int32_t runStatus);
  virtual int32_t OnNodeExecute(XBehavTreeMeta& btMeta);

  int32_t ChildNodeCount() const { return static_cast<int32_t>(childNodes.size()); }
  XBehavTreeNode* FindChildNodeByIndex(int32_t index) const {
    return index >= 0 && index < ChildNodeCount() ? childNodes[static_cast<size_t>(index)] : nullptr;
  }
  // The argument at that position, else sDefault, else "".
  std::string GetNodeTypeArgString(int32_t index, const std::optional<std::string>& sDefault) const;
  // The argument at that position read as a decimal int32; iDefault when there is none. An
  // argument that is not one marks the node's arguments wrong (the build refuses the tree).
  int32_t GetNodeTypeArgInt(int32_t index, int32_t iDefault);
  bool IsTreeRootNode() const { return nodeId == 0 || parentNode == nullptr; }
  void Clear();

  // ---- building
  // Copies the record in (or, without one, makes the node the root of `btTree`), then reads the
  // type arguments; false when they are wrong.
  bool CreateBTNodeFromConfig(XBehavTree* btTree, int32_t configIndex,
                              const XBehavTreeConfig_Json& configJson,
                              const XBehavTreeConfig_node* configNode);
  bool ApplyBTNodeChilds(const XBehavTreeConfig_Json& btJson) { return LinkChilds(btJson, 0); }
  bool IsNodeTypeArgsWrong() const { return mTypeArgsWrong; }

 protected:
  // Script-bound nodes: the function name from argument 0, its five string arguments from 1 to 5.
  template <class Node>
  static void ReadScriptArgs(Node& node) {
    node.luaFuncName = node.GetNodeTypeArgString(0, std::nullopt);
    for (int32_t i = 0; i < 5; ++i)
      node.funArgs[static_cast<size_t>(i)] = node.GetNodeTypeArgString(i + 1, std::nullopt);
  }

  // The node's lists are linked; kinds that keep per-child state size it here.
  virtual void OnNodeChildsLinked() {}

 private:
  enum class LinkState : uint8_t { Unlinked, Linking, Linked };
  bool LinkChilds(const XBehavTreeConfig_Json& btJson, int32_t depth);
  bool LinkList(const XBehavTreeConfig_Json& btJson, const std::vector<int32_t>& ids,
                std::vector<XBehavTreeNode*>& into, int32_t depth);

  LinkState mLinkState = LinkState::Unlinked;
  bool mTypeArgsWrong = false;
};
