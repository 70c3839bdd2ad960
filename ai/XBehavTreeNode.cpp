/*
 * Supplies the base behaviour of a tree node: default run operations, typed access to its
 * arguments, and the two building stages. CreateBTNodeFromConfig first copies ids and arguments
 * from the configuration; LinkChilds then turns the ids into node pointers, depth first, by asking
 * the tree for each one. The tree must therefore be able to find its nodes by id before linking
 * starts. mLinkState records how far each node has come and stops both repeated and circular
 * linking.
 */
#include "ai/XBehavTreeNode.h"

#include <cctype>
#include <charconv>

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeConfigJson.h"
#include "foundation/XLog.h"

bool XBehavTreeNode::OnNodeEvaluate(XBehavTreeMeta& btMeta) {
  // Conditions are tested in configuration order and the first refusal ends the test, so later
  // ones do not run. A node without conditions passes.
  for (XBehavTreeNode* cond : childConds) {
    if (!cond->OnNodeCondition(btMeta)) return false;
  }
  return true;
}

void XBehavTreeNode::OnNodePass(XBehavTreeMeta& btMeta) { (void)btMeta; }
int32_t XBehavTreeNode::OnNodeRun(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  return XBTRunStatus::Failure;
}
void XBehavTreeNode::OnNodeRunEnd(XBehavTreeMeta& btMeta, int32_t runStatus) {
  (void)btMeta;
  (void)runStatus;
}
bool XBehavTreeNode::OnNodeCondition(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  return true;
}
bool XBehavTreeNode::OnNodeEnter(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  return true;
}
void XBehavTreeNode::OnNodeExit(XBehavTreeMeta& btMeta, int32_t runStatus) {
  (void)btMeta;
  (void)runStatus;
}
int32_t XBehavTreeNode::OnNodeExecute(XBehavTreeMeta& btMeta) {
  (void)btMeta;
  return XBTRunStatus::Failure;
}

std::string XBehavTreeNode::GetNodeTypeArgString(int32_t index,
                                                 const std::optional<std::string>& sDefault) const {
  if (index >= 0 && static_cast<size_t>(index) < nodeTypeArgs.size())
    return nodeTypeArgs[static_cast<size_t>(index)];
  return sDefault.value_or(std::string());
}

int32_t XBehavTreeNode::GetNodeTypeArgInt(int32_t index, int32_t iDefault) {
  // A missing argument quietly gives the default; only text that is present but malformed marks
  // the node as wrong.
  if (index < 0 || static_cast<size_t>(index) >= nodeTypeArgs.size()) return iDefault;
  const std::string& text = nodeTypeArgs[static_cast<size_t>(index)];
  // A decimal int32 with an optional sign; blanks around it are allowed.
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // std::from_chars takes a minus sign but no plus, so the plus is skipped by hand and "+-3" has
  // to be refused separately below. " +12 " gives 12, while "12x", "+" and 3000000000 give the
  // default and set the flag.
  const bool plus = begin < end && text[begin] == '+';
  if (plus) ++begin;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value, 10);
  if (begin == end || (plus && text[begin] == '-') || ec != std::errc() || ptr != text.data() + end) {
    mTypeArgsWrong = true;
    return iDefault;
  }
  return value;
}

// The links are plain pointers, so the nodes they lead to are forgotten here and not destroyed.
void XBehavTreeNode::Clear() {
  nodeId = -1;
  nodeTypeName.reset();
  nodeTypeArgs.clear();
  nodeChildIds.clear();
  nodeCondIds.clear();
  behavTree = nullptr;
  nodeConfigIndex = -1;
  parentNode = nullptr;
  childNodes.clear();
  childConds.clear();
  nodeStatus = 0;
  mLinkState = LinkState::Unlinked;
  mTypeArgsWrong = false;
}

bool XBehavTreeNode::CreateBTNodeFromConfig(XBehavTree* btTree, int32_t configIndex,
                                            const XBehavTreeConfig_Json& configJson,
                                            const XBehavTreeConfig_node* configNode) {
  (void)configJson;
  // Has to come first: it resets the flag that decides the return value, and the lists below are
  // appended to.
  Clear();
  behavTree = btTree;
  nodeConfigIndex = configIndex;
  if (configNode) {
    nodeId = configNode->id;
    nodeTypeName = configNode->typeName;
    nodeTypeArgs.insert(nodeTypeArgs.end(), configNode->typeArgs.begin(), configNode->typeArgs.end());
    nodeChildIds.insert(nodeChildIds.end(), configNode->childs.begin(), configNode->childs.end());
    nodeCondIds.insert(nodeCondIds.end(), configNode->conds.begin(), configNode->conds.end());
  } else {
    // Without a configuration record this is the root: it takes id 0 and the tree's own child ids,
    // which must be filled in by then.
    nodeId = 0;
    if (btTree) nodeChildIds = btTree->treeChilds;
  }
  // Called once the arguments are in place; a malformed integer read during this call makes the
  // creation fail.
  OnNodeSetTypeArgs();
  return !mTypeArgsWrong;
}

bool XBehavTreeNode::LinkList(const XBehavTreeConfig_Json& btJson, const std::vector<int32_t>& ids,
                              std::vector<XBehavTreeNode*>& into, int32_t depth) {
  const std::string& treeName = behavTree->treeName;
  for (int32_t id : ids) {
    XBehavTreeNode* node = behavTree->FindBehavTreeNode(id);
    if (!node) {
      XLog::LogError("node id not find | ", id, " | ", treeName);
      return false;
    }
    // A node still in Linking is an ancestor of this one. With 1 listing 2 and 2 listing 1, node 2
    // finds node 1 in that state and the link fails instead of recursing without end.
    if (node->mLinkState == LinkState::Linking) {
      XLog::LogError("node link cycle | ", id, " | ", treeName);
      return false;
    }
    into.push_back(node);
    node->parentNode = this;  // a node under two parents keeps the last
    // A node already linked under another parent is shared as it is, without a second descent.
    if (node->mLinkState == LinkState::Unlinked && !node->LinkChilds(btJson, depth + 1)) {
      XLog::LogError("Apply BTNodeChilds | ", id, " | ", treeName);
      return false;
    }
  }
  return true;
}

bool XBehavTreeNode::LinkChilds(const XBehavTreeConfig_Json& btJson, int32_t depth) {
  if (!behavTree) return false;
  if (mLinkState == LinkState::Linked) return true;
  // Bounds the recursion for long chains, which the cycle check does not catch.
  if (depth > btNodeDepthMax) {
    XLog::LogError("node link too deep | ", nodeId, " | ", behavTree->treeName);
    return false;
  }
  // Set before the descent, because LinkList recognises a cycle by it.
  mLinkState = LinkState::Linking;
  const bool root = IsTreeRootNode();
  if (!LinkList(btJson, root ? behavTree->treeChilds : nodeChildIds, childNodes, depth)) return false;
  // Conditions are linked by the same walk and so count for depth and cycles; the root has none
  // linked.
  if (!root && !LinkList(btJson, nodeCondIds, childConds, depth)) return false;
  mLinkState = LinkState::Linked;
  // Runs after the whole subtree is linked, so the hooks of nodes below have run before this one.
  OnNodeChildsLinked();
  return true;
}
