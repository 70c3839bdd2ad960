/*
 * Answers which agents and obstacle edges lie near an agent without testing them all. The agent
 * tree reorders its own array of plain pointers in place and stores its nodes in one flat array,
 * while the obstacle tree is linked nodes that divide the plane along edges. Both trees must be
 * built before they are queried, and the agent tree goes stale once agents move. Queries hand
 * candidates back to the agent's insert methods, and for agents these shrink the shared range,
 * which prunes the rest of the walk. Building the obstacle tree also changes the simulator's
 * obstacles, since crossing edges are split there.
 */
#include "ai/RVOKdTree.h"

#include <algorithm>
#include <utility>

#include "ai/RVOAgent.h"
#include "ai/RVOSimulator.h"

namespace RVO {

namespace {
using M = RVOMath;

// The squared distance from p to the box of a node (0 inside it).
float BoxDistSq(const KdTree::AgentTreeNode& n, const Vector2& p) {
  // At most one of the two terms per axis is above zero. For a box from 0 to 2 on both axes and p
  // = (5, 1), the result is 9.
  return M::sqr(std::max(0.0f, n.minX_ - p.x())) + M::sqr(std::max(0.0f, p.x() - n.maxX_)) +
         M::sqr(std::max(0.0f, n.minY_ - p.y())) + M::sqr(std::max(0.0f, p.y() - n.maxY_));
}

// Putting the larger side first makes balance count before the total: (3, 1) beats (3, 3), which
// cut more edges, and both beat (4, 0).
KdTree::FloatPair SidePair(size_t leftSize, size_t rightSize) {
  return {static_cast<float>(std::max(leftSize, rightSize)), static_cast<float>(std::min(leftSize, rightSize))};
}
}  // namespace

// Frees the obstacle tree's nodes through their owning pointers. Agents and obstacles are held by
// plain pointers and are not freed here.
KdTree::~KdTree() = default;

void KdTree::buildAgentTree() {
  const auto& source = simulatorInstance->agents_;
  if (agents_.size() != source.size()) {
    agents_.resize(source.size());
    // Two slots per agent are enough, because a subtree over k agents uses at most 2k - 1 nodes.
    agentTree_.resize(2 * source.size());
  }
  // Copied even when the count is unchanged, as the last build shuffled this array and the agents
  // behind it may be different ones.
  for (size_t i = 0; i < source.size(); ++i) agents_[i] = source[i].get();
  if (!agents_.empty()) buildAgentTreeRecursive(0, static_cast<int32_t>(agents_.size()), 0);
}

// Covers the agents from begin up to, but not including, end, and needs at least one. The
// reference to the node stays valid through the recursion because agentTree_ is not resized during
// a build.
void KdTree::buildAgentTreeRecursive(int32_t begin, int32_t end, int32_t node) {
  AgentTreeNode& n = agentTree_[node];
  n.begin_ = begin;
  n.end_ = end;
  n.minX_ = n.maxX_ = agents_[begin]->position_.x();
  n.minY_ = n.maxY_ = agents_[begin]->position_.y();
  for (int32_t i = begin + 1; i < end; ++i) {
    const Vector2& p = agents_[i]->position_;
    n.maxX_ = std::max(n.maxX_, p.x());
    n.minX_ = std::min(n.minX_, p.x());
    n.maxY_ = std::max(n.maxY_, p.y());
    n.minY_ = std::min(n.minY_, p.y());
  }
  if (static_cast<size_t>(end - begin) <= MAX_LEAF_SIZE) return;

  const bool isVertical = n.maxX_ - n.minX_ > n.maxY_ - n.minY_;
  const float splitValue = isVertical ? 0.5f * (n.maxX_ + n.minX_) : 0.5f * (n.maxY_ + n.minY_);
  auto coord = [isVertical](const Agent* a) { return isVertical ? a->position_.x() : a->position_.y(); };
  int32_t left = begin;
  int32_t right = end;
  // Partitions in place: agents below the split value go to the front, the rest to the back. When
  // both scans stop early, the two agents found are each on the wrong side, so one swap settles
  // both.
  while (left < right) {
    while (left < right && coord(agents_[left]) < splitValue) ++left;
    while (right > left && coord(agents_[right - 1]) >= splitValue) --right;
    if (left < right) {
      std::swap(agents_[left], agents_[right - 1]);
      ++left;
      --right;
    }
  }
  // Happens when all agents stand on one point, as none is then below the split value. Without
  // this step the right side would be the same range again and the recursion would not end.
  if (left == begin) ++left;  // an empty left side takes one agent

  n.left_ = node + 1;
  // Skips the most nodes the left subtree can need. With 12 of 30 agents on the left of node 0,
  // the left subtree starts at 1 and may use up to 23, so the right one starts at 24.
  n.right_ = node + 2 * (left - begin);
  const int32_t leftNode = n.left_;
  const int32_t rightNode = n.right_;
  buildAgentTreeRecursive(begin, left, leftNode);
  buildAgentTreeRecursive(left, end, rightNode);
}

void KdTree::computeAgentNeighbors(Agent* agent, float& rangeSq) const {
  if (!agents_.empty()) queryAgentTreeRecursive(agent, rangeSq, 0);
}

void KdTree::queryAgentTreeRecursive(Agent* agent, float& rangeSq, int32_t node) const {
  const AgentTreeNode& n = agentTree_[node];
  if (static_cast<size_t>(n.end_ - n.begin_) <= MAX_LEAF_SIZE) {
    for (int32_t i = n.begin_; i < n.end_; ++i) agent->insertAgentNeighbor(agents_[i], rangeSq);
    return;
  }
  // No agent in a box can be nearer than the box itself, so a box at or beyond the range can be
  // skipped whole.
  const float distSqLeft = BoxDistSq(agentTree_[n.left_], agent->position_);
  const float distSqRight = BoxDistSq(agentTree_[n.right_], agent->position_);
  if (distSqLeft < distSqRight) {
    if (distSqLeft < rangeSq) {
      queryAgentTreeRecursive(agent, rangeSq, n.left_);
      // Compared after the nearer side has been searched, because that search may have lowered
      // rangeSq enough to rule this side out.
      if (distSqRight < rangeSq) queryAgentTreeRecursive(agent, rangeSq, n.right_);
    }
  } else if (distSqRight < rangeSq) {
    queryAgentTreeRecursive(agent, rangeSq, n.right_);
    if (distSqLeft < rangeSq) queryAgentTreeRecursive(agent, rangeSq, n.left_);
  }
}

void KdTree::buildObstacleTree() {
  // A snapshot, because the build appends cut vertices to the simulator's list and would
  // invalidate a loop running over it. The obstacles are owned through pointers, so their
  // addresses survive the list's growth.
  std::vector<Obstacle*> obstacles;
  obstacles.reserve(simulatorInstance->obstacles_.size());
  for (const auto& obstacle : simulatorInstance->obstacles_) obstacles.push_back(obstacle.get());
  obstacleTree_ = buildObstacleTreeRecursive(obstacles);
}

std::unique_ptr<KdTree::ObstacleTreeNode> KdTree::buildObstacleTreeRecursive(
    const std::vector<Obstacle*>& obstacles) {
  if (obstacles.empty()) return nullptr;
  auto node = std::make_unique<ObstacleTreeNode>();

  // The splitter: the edge whose line leaves the smallest (larger side, smaller side).
  size_t optimalSplit = 0;
  // Worse than any real candidate, whose sides hold at most size - 1 edges, so the first edge
  // tried always replaces it.
  size_t minLeft = obstacles.size();
  size_t minRight = obstacles.size();
  for (size_t i = 0; i < obstacles.size(); ++i) {
    size_t leftSize = 0;
    size_t rightSize = 0;
    const Obstacle* obstacleI1 = obstacles[i];
    const Obstacle* obstacleI2 = obstacleI1->next_;
    for (size_t j = 0; j < obstacles.size(); ++j) {
      if (i == j) continue;
      const Obstacle* obstacleJ1 = obstacles[j];
      const Obstacle* obstacleJ2 = obstacleJ1->next_;
      const float j1LeftOfI = M::leftOf(obstacleI1->point_, obstacleI2->point_, obstacleJ1->point_);
      const float j2LeftOfI = M::leftOf(obstacleI1->point_, obstacleI2->point_, obstacleJ2->point_);
      // Edges within the tolerance of the line go left because this test comes first. The second
      // pass below repeats the same tests and has to stay identical for the counts to hold.
      if (j1LeftOfI >= -RVO_EPSILON && j2LeftOfI >= -RVO_EPSILON) {
        ++leftSize;
      } else if (j1LeftOfI <= RVO_EPSILON && j2LeftOfI <= RVO_EPSILON) {
        ++rightSize;
      } else {
        ++leftSize;
        ++rightSize;
      }
      // The counts only grow, so a candidate that is no better now cannot become better.
      if (SidePair(leftSize, rightSize) >= SidePair(minLeft, minRight)) break;
    }
    if (SidePair(leftSize, rightSize) < SidePair(minLeft, minRight)) {
      minLeft = leftSize;
      minRight = rightSize;
      optimalSplit = i;
    }
  }

  std::vector<Obstacle*> leftObstacles;
  std::vector<Obstacle*> rightObstacles;
  leftObstacles.reserve(minLeft);
  rightObstacles.reserve(minRight);
  Obstacle* obstacleI1 = obstacles[optimalSplit];
  const Obstacle* obstacleI2 = obstacleI1->next_;
  auto& simulatorObstacles = simulatorInstance->obstacles_;
  for (size_t j = 0; j < obstacles.size(); ++j) {
    if (j == optimalSplit) continue;
    Obstacle* obstacleJ1 = obstacles[j];
    Obstacle* obstacleJ2 = obstacleJ1->next_;
    const float j1LeftOfI = M::leftOf(obstacleI1->point_, obstacleI2->point_, obstacleJ1->point_);
    const float j2LeftOfI = M::leftOf(obstacleI1->point_, obstacleI2->point_, obstacleJ2->point_);
    if (j1LeftOfI >= -RVO_EPSILON && j2LeftOfI >= -RVO_EPSILON) {
      leftObstacles.push_back(obstacleJ1);
    } else if (j1LeftOfI <= RVO_EPSILON && j2LeftOfI <= RVO_EPSILON) {
      rightObstacles.push_back(obstacleJ1);
    } else {
      // Edge j crosses the splitter's line: cut it there with a new convex vertex.
      const Vector2 splitterDir = obstacleI2->point_ - obstacleI1->point_;
      // How far along edge j the line is met. With the splitter along the x axis and edge j from
      // (0, 2) to (0, -2), this is 2 / 4 = 0.5, a cut at (0, 0). The ends lie on opposite sides,
      // so the divisor is not zero.
      const float t = M::det(splitterDir, obstacleJ1->point_ - obstacleI1->point_) /
                      M::det(splitterDir, obstacleJ1->point_ - obstacleJ2->point_);
      auto cut = std::make_unique<Obstacle>();
      cut->point_ = obstacleJ1->point_ + t * (obstacleJ2->point_ - obstacleJ1->point_);
      cut->previous_ = obstacleJ1;
      cut->next_ = obstacleJ2;
      cut->convex_ = true;
      cut->direction_ = obstacleJ1->direction_;
      // The id equals the index the vertex gets in the list, so it must be read before the push.
      cut->id_ = static_cast<int32_t>(simulatorObstacles.size());
      Obstacle* newObstacle = cut.get();
      simulatorObstacles.push_back(std::move(cut));
      // Edges end at their next_ vertex, so relinking shortens edge j to its first half, and the
      // new vertex carries the second half. Each half then goes to its own side.
      obstacleJ1->next_ = newObstacle;
      obstacleJ2->previous_ = newObstacle;
      if (j1LeftOfI > 0.0f) {
        leftObstacles.push_back(obstacleJ1);
        rightObstacles.push_back(newObstacle);
      } else {
        rightObstacles.push_back(obstacleJ1);
        leftObstacles.push_back(newObstacle);
      }
    }
  }

  node->obstacle_ = obstacleI1;
  node->left_ = buildObstacleTreeRecursive(leftObstacles);
  node->right_ = buildObstacleTreeRecursive(rightObstacles);
  return node;
}

void KdTree::computeObstacleNeighbors(Agent* agent, float rangeSq) const {
  queryObstacleTreeRecursive(agent, rangeSq, obstacleTree_.get());
}

void KdTree::queryObstacleTreeRecursive(Agent* agent, float rangeSq, const ObstacleTreeNode* node) const {
  if (!node) return;
  const Obstacle* obstacle1 = node->obstacle_;
  const Obstacle* obstacle2 = obstacle1->next_;
  const float agentLeftOfLine = M::leftOf(obstacle1->point_, obstacle2->point_, agent->position_);
  // Searches the agent's own side first. The range is passed by value and stays fixed, so the
  // order affects only the work, not which edges are in range.
  queryObstacleTreeRecursive(agent, rangeSq, agentLeftOfLine >= 0.0f ? node->left_.get() : node->right_.get());
  // leftOf gives the signed distance times the edge's length, so its square is divided by the
  // squared length. For an edge from (0, 0) to (4, 0) and an agent at (1, -2), 64 / 16 = 4.
  const float distSqLine = M::sqr(agentLeftOfLine) / M::absSq(obstacle2->point_ - obstacle1->point_);
  if (distSqLine < rangeSq) {
    // Only an agent on the edge's right side faces it.
    if (agentLeftOfLine < 0.0f) agent->insertObstacleNeighbor(obstacle1, rangeSq);
    // The far side is worth searching only when the dividing line is within range, since whatever
    // lies behind it is at least that far away.
    queryObstacleTreeRecursive(agent, rangeSq, agentLeftOfLine >= 0.0f ? node->right_.get() : node->left_.get());
  }
}

}  // namespace RVO
