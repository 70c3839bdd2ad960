/*
 * Builds a tree of nodes from a parsed configuration and steps it. The build puts the root into
 * the node map first, then makes, configures and inserts one node per record, and links the
 * children once all nodes exist. The map owns the nodes and treeRootNode is a bare pointer into
 * it, so the two are dropped together. A build that returns false leaves what it had made so far
 * in place until Clear or Destroy.
 */
#include "ai/XBehavTree.h"

#include <array>
#include <utility>

#include "ai/XBehavTreeComposite.h"
#include "ai/XBehavTreeCondition.h"
#include "ai/XBehavTreeConfigJson.h"
#include "ai/XBehavTreeTask.h"
#include "foundation/XLog.h"

namespace {

using Make = std::unique_ptr<XBehavTreeNode> (*)();
template <class T>
std::unique_ptr<XBehavTreeNode> MakeNode() {
  return std::make_unique<T>();
}

// The array size must equal the number of entries. A larger one would fill the rest with an empty
// name and a null maker, which an empty type name would match and call.
constexpr std::array<std::pair<std::string_view, Make>, 24> kNodeKinds = {{
    {"XBehavTreeRoot", &MakeNode<XBehavTreeRoot>},
    {"XBTSelector", &MakeNode<XBTSelector>},
    {"XBTSequence", &MakeNode<XBTSequence>},
    {"XBTParallelAnd", &MakeNode<XBTParallelAnd>},
    {"XBTParallelOr", &MakeNode<XBTParallelOr>},
    {"XBTIfElse", &MakeNode<XBTIfElse>},
    {"XBTRepeat", &MakeNode<XBTRepeat>},
    {"XBTCondAnd", &MakeNode<XBTCondAnd>},
    {"XBTCondOr", &MakeNode<XBTCondOr>},
    {"XBTCondNot", &MakeNode<XBTCondNot>},
    {"XBTHasAITarget", &MakeNode<XBTHasAITarget>},
    {"XBTHasAtkTarget", &MakeNode<XBTHasAtkTarget>},
    {"XBTIsAtkInRange", &MakeNode<XBTIsAtkInRange>},
    {"XBTIsLuaOk", &MakeNode<XBTIsLuaOk>},
    {"XBTIsLuaOkByArgs", &MakeNode<XBTIsLuaOkByArgs>},
    {"XBTTaskAttack", &MakeNode<XBTTaskAttack>},
    {"XBTTaskFindAITarget", &MakeNode<XBTTaskFindAITarget>},
    {"XBTTaskFindAtkTarget", &MakeNode<XBTTaskFindAtkTarget>},
    {"XBTTaskLuaRet", &MakeNode<XBTTaskLuaRet>},
    {"XBTTaskLuaRetByArgs", &MakeNode<XBTTaskLuaRetByArgs>},
    {"XBTTaskLuaVoid", &MakeNode<XBTTaskLuaVoid>},
    {"XBTTaskLuaVoidByArgs", &MakeNode<XBTTaskLuaVoidByArgs>},
    {"XBTTaskMove", &MakeNode<XBTTaskMove>},
    {"XBTTaskWait", &MakeNode<XBTTaskWait>},
}};

}  // namespace

std::unique_ptr<XBehavTreeNode> XBehavTreeClassRef::CreateBTNodeInstance(std::string_view typeName) {
  for (const auto& [name, make] : kNodeKinds) {
    if (name == typeName) return make();
  }
  return nullptr;
}

XBehavTree::XBehavTree() : treeNodesDict(std::make_shared<NodeMap>()) {}
XBehavTree::~XBehavTree() = default;

XBehavTreeNode* XBehavTree::FindBehavTreeNode(int32_t id) const {
  if (!treeNodesDict) return nullptr;
  auto it = treeNodesDict->find(id);
  return it == treeNodesDict->end() ? nullptr : it->second.get();
}

bool XBehavTree::InsertBehavTreeNode(std::unique_ptr<XBehavTreeNode> node) {
  if (!node || !treeNodesDict) return false;
  const int32_t id = node->nodeId;
  // When the id is taken, the stored node stays and the refused one is freed with the parameter.
  return treeNodesDict->try_emplace(id, std::move(node)).second;
}

void XBehavTree::Clear() {
  treeChilds.clear();
  treeRootNode = nullptr;
  if (treeNodesDict) treeNodesDict->clear();
}

void XBehavTree::Destroy() {
  // A step under way keeps its own hold on the nodes until it is over.
  treeRootNode = nullptr;
  // Drops the pointer rather than emptying the map, so a step that shares the map keeps its nodes.
  // A null map also makes later lookups and inserts refuse.
  treeNodesDict.reset();
  treeChilds.clear();
  mDestroyed = true;
}

void XBehavTree::DoTreeStepUpdate(XBehavTreeMeta& btMeta) {
  // This share keeps the nodes alive if a script call destroys the tree during the step. It does
  // not cover Clear, which empties the shared map itself.
  std::shared_ptr<NodeMap> nodes = treeNodesDict;
  XBehavTreeRoot* root = treeRootNode;
  if (!nodes || !root) return;
  root->DoTreeStepUpdate(btMeta);
}

bool XBehavTree::CreateBehavTreeFromConfig(const XBehavTreeConfig_Json& btJson) {
  if (mDestroyed || !btJson.tree) return false;
  const XBehavTreeConfig_Tree& config = *btJson.tree;
  Clear();
  treeVersion = config.treeVersion;
  treeName = config.treeName;
  treeChilds.insert(treeChilds.end(), config.treeChilds.begin(), config.treeChilds.end());

  auto root = std::make_unique<XBehavTreeRoot>();
  XBehavTreeRoot* rootNode = root.get();
  // The root has no record, hence index -1 and null. It goes in before the records, so a record
  // that uses its id is refused as a duplicate.
  root->CreateBTNodeFromConfig(this, -1, btJson, nullptr);
  InsertBehavTreeNode(std::move(root));
  treeRootNode = rootNode;

  // Serves the linking error line below: the id of the last record inserted, or 0 without records.
  int32_t lastId = 0;
  for (size_t k = 0; k < config.treeNodes.size(); ++k) {
    const XBehavTreeConfig_node& record = config.treeNodes[k];
    std::unique_ptr<XBehavTreeNode> node = XBehavTreeClassRef::CreateBTNodeInstance(record.typeName);
    if (!node) {
      XLog::LogError("node create failed | ", record.typeName, " | ", record.id, " | ", treeName);
      return false;
    }
    if (!node->CreateBTNodeFromConfig(this, static_cast<int32_t>(k), btJson, &record)) {
      XLog::LogError("node type args wrong | ", record.id, " | ", treeName);
      return false;
    }
    if (!InsertBehavTreeNode(std::move(node))) {
      XLog::LogError("node id duplicate | ", record.id, " | ", treeName);
      return false;
    }
    lastId = record.id;
  }

  if (!rootNode->ApplyBTNodeChilds(btJson)) {
    XLog::LogError("Apply BTNodeChilds | ", lastId, " | ", treeName);
    return false;
  }
  // The root steps nothing but a selector, so a tree with another first child would build and then
  // stay idle.
  if (!rootNode->GetFirstSelectorNode()) {
    XLog::LogError("Tree first node wrong | ", treeName);
    return false;
  }
  return true;
}
