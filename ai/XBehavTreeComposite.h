#pragma once
// The inner node kinds: the tree's root, the composites that choose or combine children, and the
// repeat decorator.

#include <cstdint>
#include <vector>

#include "ai/XBehavTreeNode.h"

// The tree's implicit root (id 0): it steps only a selector first child.
class XBehavTreeRoot : public XBehavTreeNode {
 public:
  // Evaluates the first child; runs it when that holds, passes it otherwise.
  void DoTreeStepUpdate(XBehavTreeMeta& btMeta);
  XBehavTreeNode* GetFirstSelectorNode() const;
};

class XBehavTreeComposite : public XBehavTreeNode {};

// Tries its children in order and keeps to the one that holds.
class XBTSelector : public XBehavTreeComposite {
 public:
  bool nodeInLooping = false;
  int32_t nodeCurChildIndex = -1;
  int32_t nodePrevChildIndex = -1;

  bool OnNodeEvaluate(XBehavTreeMeta& btMeta) override;
  int32_t OnNodeRun(XBehavTreeMeta& btMeta) override;
  void OnNodePass(XBehavTreeMeta& btMeta) override;

 private:
  void Reset();
};

// Runs its children one after the other.
class XBTSequence : public XBehavTreeComposite {
 public:
  int32_t nodeCurChildIndex = -1;

  bool OnNodeEvaluate(XBehavTreeMeta& btMeta) override;
  int32_t OnNodeRun(XBehavTreeMeta& btMeta) override;
  void OnNodePass(XBehavTreeMeta& btMeta) override;
};

// Its own conditions choose between its two children.
class XBTIfElse : public XBehavTreeComposite {
 public:
  int32_t nodeCurChildIndex = -1;

  bool OnNodeEvaluate(XBehavTreeMeta& btMeta) override;
  int32_t OnNodeRun(XBehavTreeMeta& btMeta) override;
  void OnNodePass(XBehavTreeMeta& btMeta) override;
};

// Runs every child side by side; each child's entry stays Working while it still runs. The list
// is made when the node is linked, one Working entry per child, so a parallel that is passed or
// run before it was ever evaluated has one.
class XBTParallel : public XBehavTreeComposite {
 public:
  std::vector<int32_t> nodeChildRunStatusList;

  bool OnNodeEvaluate(XBehavTreeMeta& btMeta) override;
  void OnNodePass(XBehavTreeMeta& btMeta) override;

 protected:
  void OnNodeChildsLinked() override { ResetRunStatus(); }
  void ResetRunStatus() { nodeChildRunStatusList.assign(childNodes.size(), XBTRunStatus::Working); }
};

// Finishes when every child has finished: Failure when one failed or erred (None counts as success).
class XBTParallelAnd : public XBTParallel {
 public:
  int32_t OnNodeRun(XBehavTreeMeta& btMeta) override;
};

// Succeeds at the first child that succeeds; fails when every child finished otherwise.
class XBTParallelOr : public XBTParallel {
 public:
  int32_t OnNodeRun(XBehavTreeMeta& btMeta) override;
};

class XBehavTreeDecorator : public XBehavTreeNode {};

// Runs its single child repeatCount times, counting completions.
class XBTRepeat : public XBehavTreeDecorator {
 public:
  int32_t repeatCount = 1;
  int32_t repeatPassCount = 0;

  void OnNodeSetTypeArgs() override { repeatCount = GetNodeTypeArgInt(0, 1); }
  bool OnNodeEvaluate(XBehavTreeMeta& btMeta) override;
  int32_t OnNodeRun(XBehavTreeMeta& btMeta) override;
  void OnNodePass(XBehavTreeMeta& btMeta) override;
};
