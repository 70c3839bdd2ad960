/*
 * Implements how inner nodes pick, run and abandon their children. Each step the root evaluates
 * its first child, then either runs it or passes it, and the composites hand these calls down.
 * Progress lives in the nodes themselves, as child indices, status lists and counters, so it
 * carries over from step to step. OnNodePass clears that progress when a branch is given up; a run
 * that finishes clears most of it itself.
 */
#include "ai/XBehavTreeComposite.h"

using S = XBTRunStatus;

// ---- root

void XBehavTreeRoot::DoTreeStepUpdate(XBehavTreeMeta& btMeta) {
  XBehavTreeNode* first = GetFirstSelectorNode();
  if (!first) return;
  // The branch is evaluated again on every step, so a child still Working is passed as soon as its
  // evaluation fails.
  if (first->OnNodeEvaluate(btMeta)) {
    first->OnNodeRun(btMeta);
  } else {
    first->OnNodePass(btMeta);
  }
}

XBehavTreeNode* XBehavTreeRoot::GetFirstSelectorNode() const {
  XBehavTreeNode* first = FindChildNodeByIndex(0);
  return dynamic_cast<XBTSelector*>(first);
}

// ---- selector

void XBTSelector::Reset() {
  nodeInLooping = false;
  nodeCurChildIndex = -1;
  nodePrevChildIndex = -1;
}

bool XBTSelector::OnNodeEvaluate(XBehavTreeMeta& btMeta) {
  if (!XBehavTreeNode::OnNodeEvaluate(btMeta)) return false;
  auto choose = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to && i < ChildNodeCount(); ++i) {
      if (childNodes[static_cast<size_t>(i)]->OnNodeEvaluate(btMeta)) {
        nodeCurChildIndex = i;
        nodeInLooping = true;
        return true;
      }
    }
    return false;
  };
  if (nodeCurChildIndex == -1) return choose(0, ChildNodeCount());
  // From the current child to the last, then round from the first.
  const int32_t current = nodeCurChildIndex;
  // With four children and current 2 the order is 2, 3, 0, 1. After an Error in child 3 the index
  // is 4, so the first scan is empty and the second covers all four.
  return choose(current, ChildNodeCount()) || choose(0, current);
}

int32_t XBTSelector::OnNodeRun(XBehavTreeMeta& btMeta) {
  XBehavTreeNode* child = FindChildNodeByIndex(nodeCurChildIndex);
  if (!child) {
    Reset();
    return S::Error;
  }
  // The child that ran before is passed first, so it drops its progress before another one takes
  // over.
  if (nodeCurChildIndex != nodePrevChildIndex) {
    if (XBehavTreeNode* previous = FindChildNodeByIndex(nodePrevChildIndex)) previous->OnNodePass(btMeta);
    nodePrevChildIndex = nodeCurChildIndex;
  }
  const int32_t result = child->OnNodeRun(btMeta);
  switch (result) {
    case S::Error:
      // Moves on without a reset: the next evaluation scans on from the next child.
      ++nodeCurChildIndex;
      return S::Error;
    case S::Failure:
      // The next child waits for the next step. After the last of three fails, the index goes from
      // 3 to -1 and the scan restarts at 0; nodePrevChildIndex stays 2, so that child is still
      // passed when another runs.
      if (++nodeCurChildIndex >= ChildNodeCount()) {
        nodeInLooping = false;
        nodeCurChildIndex = -1;
      }
      return S::Failure;
    case S::Success:
      Reset();
      return S::Success;
    default:
      return result;
  }
}

void XBTSelector::OnNodePass(XBehavTreeMeta& btMeta) {
  // Passes the child that last ran, not the current one, because an evaluation may have moved the
  // current index without a run.
  if (XBehavTreeNode* previous = FindChildNodeByIndex(nodePrevChildIndex)) previous->OnNodePass(btMeta);
  Reset();
}

// ---- sequence

bool XBTSequence::OnNodeEvaluate(XBehavTreeMeta& btMeta) {
  if (!XBehavTreeNode::OnNodeEvaluate(btMeta)) return false;
  // Reads -1 as child 0 without storing it: evaluation does not start the sequence, the run does.
  XBehavTreeNode* child = FindChildNodeByIndex(nodeCurChildIndex == -1 ? 0 : nodeCurChildIndex);
  return child && child->OnNodeEvaluate(btMeta);
}

int32_t XBTSequence::OnNodeRun(XBehavTreeMeta& btMeta) {
  if (nodeCurChildIndex == -1) nodeCurChildIndex = 0;
  XBehavTreeNode* child = FindChildNodeByIndex(nodeCurChildIndex);
  if (!child) {
    nodeCurChildIndex = -1;
    return S::Error;
  }
  const int32_t result = child->OnNodeRun(btMeta);
  switch (result) {
    case S::Error:
    case S::Failure:
      nodeCurChildIndex = -1;
      return result;
    case S::Success:
      // One child runs per step. Three children that succeed at once give Working, Working,
      // Success over three steps, and each next child is evaluated before it runs.
      if (++nodeCurChildIndex < ChildNodeCount()) return S::Working;
      nodeCurChildIndex = -1;
      return S::Success;
    default:
      return result;
  }
}

void XBTSequence::OnNodePass(XBehavTreeMeta& btMeta) {
  if (XBehavTreeNode* child = FindChildNodeByIndex(nodeCurChildIndex)) child->OnNodePass(btMeta);
  nodeCurChildIndex = -1;
}

// ---- if-else

bool XBTIfElse::OnNodeEvaluate(XBehavTreeMeta& btMeta) {
  // The choice is made anew at every evaluation. A failed check leads to child 1 instead of
  // refusing the node, which refuses when the chosen child is missing or does not hold.
  nodeCurChildIndex = XBehavTreeNode::OnNodeEvaluate(btMeta) ? 0 : 1;
  XBehavTreeNode* child = FindChildNodeByIndex(nodeCurChildIndex);
  return child && child->OnNodeEvaluate(btMeta);
}

int32_t XBTIfElse::OnNodeRun(XBehavTreeMeta& btMeta) {
  XBehavTreeNode* child = FindChildNodeByIndex(nodeCurChildIndex);
  const int32_t result = child ? child->OnNodeRun(btMeta) : S::Error;
  if (result == S::Error) nodeCurChildIndex = -1;
  return result;
}

void XBTIfElse::OnNodePass(XBehavTreeMeta& btMeta) {
  if (XBehavTreeNode* child = FindChildNodeByIndex(nodeCurChildIndex)) child->OnNodePass(btMeta);
  nodeCurChildIndex = -1;
}

// ---- parallels

bool XBTParallel::OnNodeEvaluate(XBehavTreeMeta& btMeta) {
  if (!XBehavTreeNode::OnNodeEvaluate(btMeta)) return false;
  if (nodeChildRunStatusList.size() != childNodes.size()) ResetRunStatus();
  for (size_t i = 0; i < childNodes.size(); ++i) {
    // Finished children are not asked again, but a single Working child that refuses makes the
    // whole node refuse.
    if (nodeChildRunStatusList[i] == S::Working && !childNodes[i]->OnNodeEvaluate(btMeta)) return false;
  }
  return true;
}

void XBTParallel::OnNodePass(XBehavTreeMeta& btMeta) {
  if (nodeChildRunStatusList.size() != childNodes.size()) ResetRunStatus();
  for (size_t i = 0; i < childNodes.size(); ++i) {
    nodeChildRunStatusList[i] = S::Working;
    childNodes[i]->OnNodePass(btMeta);
  }
}

int32_t XBTParallelAnd::OnNodeRun(XBehavTreeMeta& btMeta) {
  if (nodeChildRunStatusList.size() != childNodes.size()) ResetRunStatus();
  bool failed = false;
  bool finished = true;
  for (size_t i = 0; i < childNodes.size(); ++i) {
    int32_t& entry = nodeChildRunStatusList[i];
    // A finished child keeps its result and is not run again while others work. If child 0 fails
    // in step one and child 1 succeeds in step three, the node returns Working, Working, Failure.
    if (entry == S::Working) entry = childNodes[i]->OnNodeRun(btMeta);
    if (entry == S::Working) {
      finished = false;
    } else if (entry == S::Failure || entry == S::Error) {
      failed = true;
    }
  }
  if (!finished) return S::Working;
  // Sets the entries back to Working so the next run starts every child afresh. Without children
  // this point is reached at once and the result is Success.
  ResetRunStatus();
  return failed ? S::Failure : S::Success;
}

int32_t XBTParallelOr::OnNodeRun(XBehavTreeMeta& btMeta) {
  if (nodeChildRunStatusList.size() != childNodes.size()) ResetRunStatus();
  bool working = false;
  for (size_t i = 0; i < childNodes.size(); ++i) {
    int32_t& entry = nodeChildRunStatusList[i];
    if (entry == S::Working) entry = childNodes[i]->OnNodeRun(btMeta);
    if (entry == S::Success) {
      ResetRunStatus();
      return S::Success;  // the later children do not run in this step
    }
    working = working || entry == S::Working;
  }
  // Here no child has succeeded. Failure, Error and None count alike, and a node without children
  // fails.
  if (working) return S::Working;
  ResetRunStatus();
  return S::Failure;
}

// ---- repeat

bool XBTRepeat::OnNodeEvaluate(XBehavTreeMeta& btMeta) {
  if (!XBehavTreeNode::OnNodeEvaluate(btMeta)) return false;
  if (repeatCount < 1 || repeatPassCount >= repeatCount) return false;
  XBehavTreeNode* child = FindChildNodeByIndex(0);
  return child && child->OnNodeEvaluate(btMeta);
}

int32_t XBTRepeat::OnNodeRun(XBehavTreeMeta& btMeta) {
  XBehavTreeNode* child = FindChildNodeByIndex(0);
  const int32_t result = child ? child->OnNodeRun(btMeta) : S::Error;
  switch (result) {
    case S::Success:
    case S::Failure:
      // Success and Failure both count as a completion, and the last one gives the result. With
      // repeatCount 3, two completions return Working and the third returns its own result.
      if (++repeatPassCount < repeatCount) return S::Working;
      repeatPassCount = 0;
      return result;
    case S::Error:
      // An Error ends the repetition early, and the count starts from zero next time.
      repeatPassCount = 0;
      return S::Error;
    default:
      return result;
  }
}

void XBTRepeat::OnNodePass(XBehavTreeMeta& btMeta) {
  if (XBehavTreeNode* child = FindChildNodeByIndex(0)) child->OnNodePass(btMeta);
  repeatPassCount = 0;
}
