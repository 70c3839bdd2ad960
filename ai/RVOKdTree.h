#pragma once
// The two k-d trees of the avoidance simulator: one over the agents, rebuilt every step from a
// copy of the simulator's agent list (leaves of at most 10 agents, split at the middle of the
// wider side of the box), and one over the obstacle edges, rebuilt only when the obstacles change
// (each node an edge whose line splits the rest most evenly; edges crossing it are cut in two).

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/RVOObstacle.h"

namespace RVO {

class Agent;
class Simulator;

class KdTree {
 public:
  static constexpr size_t MAX_LEAF_SIZE = 10;

  struct AgentTreeNode {
    int32_t begin_ = 0;
    int32_t end_ = 0;
    int32_t left_ = 0;
    int32_t right_ = 0;
    float maxX_ = 0.0f;
    float maxY_ = 0.0f;
    float minX_ = 0.0f;
    float minY_ = 0.0f;
  };
  struct ObstacleTreeNode {
    const Obstacle* obstacle_ = nullptr;
    std::unique_ptr<ObstacleTreeNode> left_;
    std::unique_ptr<ObstacleTreeNode> right_;
  };
  // (a, b) compared lexicographically.
  struct FloatPair {
    float a_ = 0.0f;
    float b_ = 0.0f;
    bool operator<(const FloatPair& q) const { return a_ < q.a_ || (!(q.a_ < a_) && b_ < q.b_); }
    bool operator>=(const FloatPair& q) const { return !(*this < q); }
  };

  explicit KdTree(Simulator* simulator) : simulatorInstance(simulator) {}
  ~KdTree();
  KdTree(const KdTree&) = delete;
  KdTree& operator=(const KdTree&) = delete;

  void buildAgentTree();
  // Appends the cut vertices to the simulator's obstacle list.
  void buildObstacleTree();
  // Offers the agents near `agent` to its insertAgentNeighbor, nearer boxes first; rangeSq may
  // shrink on the way.
  void computeAgentNeighbors(Agent* agent, float& rangeSq) const;
  void computeObstacleNeighbors(Agent* agent, float rangeSq) const;

  Simulator* simulatorInstance;
  std::vector<Agent*> agents_;
  std::vector<AgentTreeNode> agentTree_;
  std::unique_ptr<ObstacleTreeNode> obstacleTree_;

 private:
  void buildAgentTreeRecursive(int32_t begin, int32_t end, int32_t node);
  std::unique_ptr<ObstacleTreeNode> buildObstacleTreeRecursive(const std::vector<Obstacle*>& obstacles);
  void queryAgentTreeRecursive(Agent* agent, float& rangeSq, int32_t node) const;
  void queryObstacleTreeRecursive(Agent* agent, float rangeSq, const ObstacleTreeNode* node) const;
};

}  // namespace RVO
