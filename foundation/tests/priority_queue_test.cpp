#include "foundation/XPriorityQueueFast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Node : XPriorityQueueFastNode {
  explicit Node(std::string n = "") : name(std::move(n)) {}
  std::string name;
};

std::string Drain(XPriorityQueueFast<Node>& queue) {
  std::string order;
  while (Node* node = queue.RemoveHead()) order += node->name;
  return order;
}

TEST(PriorityQueueFast, LowestPriorityLeavesFirst) {
  Node a("a"), b("b"), c("c");
  XPriorityQueueFast<Node> queue(8);
  ASSERT_TRUE(queue.Add(&a, 3));
  ASSERT_TRUE(queue.Add(&b, 1));
  ASSERT_TRUE(queue.Add(&c, 2));
  EXPECT_EQ(queue.Count(), 3);
  EXPECT_EQ(Drain(queue), "bca");
  EXPECT_EQ(queue.Count(), 0);
}

TEST(PriorityQueueFast, OneArgumentAddKeepsArrivalOrder) {
  Node a("a"), b("b"), c("c");
  XPriorityQueueFast<Node> queue(3);
  queue.Add(&a);
  queue.Add(&b);
  queue.Add(&c);
  EXPECT_EQ(a.Priority(), 0);
  EXPECT_EQ(c.Priority(), 2);
  EXPECT_EQ(Drain(queue), "abc");
}

// Equal priorities leave in the order the heap moves fix, hand-traced from the sift rules.
TEST(PriorityQueueFast, TiesFollowTheHeapMoves) {
  struct Case {
    std::vector<float> priorities;  // node names a, b, c... in adding order
    std::string order;
  };
  const std::vector<Case> cases = {
      {{1, 1, 1}, "acb"},     // the last node moves to the head and never passes an equal child
      {{1, 1, 1, 1}, "adcb"},
      {{0, 1, 1, 2}, "acbd"},  // both children equal and lower: the right one moves up
      {{0, 2, 1, 1}, "acdb"},  // d passes b on the way up, then c (right) wins the tie with d (left)
  };
  for (const Case& item : cases) {
    std::vector<Node> nodes;
    for (size_t i = 0; i < item.priorities.size(); ++i) nodes.emplace_back(std::string(1, char('a' + i)));
    XPriorityQueueFast<Node> queue(static_cast<int32_t>(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i) ASSERT_TRUE(queue.Add(&nodes[i], item.priorities[i]));
    EXPECT_EQ(Drain(queue), item.order) << ::testing::PrintToString(item.priorities);
  }
}

TEST(PriorityQueueFast, UpdatePriorityMovesTheNode) {
  Node a("a"), b("b"), c("c"), d("d");
  XPriorityQueueFast<Node> queue(4);
  queue.Add(&a, 1);
  queue.Add(&b, 2);
  queue.Add(&c, 3);
  queue.Add(&d, 4);
  ASSERT_TRUE(queue.UpdatePriority(&d, 0.5f));  // below the head: becomes the head
  EXPECT_EQ(queue.First(), &d);
  EXPECT_EQ(d.QueueIndex(), 1);
  ASSERT_TRUE(queue.UpdatePriority(&d, 9));  // and back down to the end
  EXPECT_EQ(Drain(queue), "abcd");
}

TEST(PriorityQueueFast, EmptyAndCleared) {
  XPriorityQueueFast<Node> queue(2);
  EXPECT_EQ(queue.RemoveHead(), nullptr);
  EXPECT_EQ(queue.Count(), 0);
  Node a("a"), b("b");
  queue.Add(&a, 1);
  queue.Add(&b, 2);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_EQ(queue.RemoveHead(), nullptr);
  EXPECT_FALSE(queue.Contains(&a));  // a stale position does not count as queued
  EXPECT_TRUE(queue.Add(&a, 1));     // and the capacity is still there
  EXPECT_TRUE(queue.Add(&b, 2));
}

// Caller errors are refused instead of corrupting the heap or writing past the capacity.
TEST(PriorityQueueFast, CallerErrorsAreRefused) {
  Node a("a"), b("b"), c("c");
  XPriorityQueueFast<Node> queue(2);
  EXPECT_TRUE(queue.Add(&a, 1));
  EXPECT_FALSE(queue.Add(&a, 0));  // already queued
  EXPECT_TRUE(queue.Add(&b));
  EXPECT_FALSE(queue.Add(&c, 0));  // past the capacity
  EXPECT_FALSE(queue.Add(&c));
  EXPECT_FALSE(queue.Add(nullptr, 0));
  EXPECT_FALSE(queue.UpdatePriority(&c, 0));  // not queued
  EXPECT_EQ(queue.Count(), 2);
  EXPECT_EQ(Drain(queue), "ab");

  XPriorityQueueFast<Node> none(0);
  EXPECT_FALSE(none.Add(&c));
  XPriorityQueueFast<Node> negative(-5);
  EXPECT_EQ(negative.MaxNodeCount(), 0);
  EXPECT_FALSE(negative.Add(&c, 1));

  // A node queued in another queue is not "queued here" and its stale slot index is ignored.
  XPriorityQueueFast<Node> other(4);
  Node x("x");
  other.Add(&x, 1);
  EXPECT_FALSE(queue.Contains(&x));
  EXPECT_FALSE(queue.UpdatePriority(&x, 0));
}

// A queue raised past its capacity mid-use hands nodes out exactly as one made large at the
// start, ties included; a lower capacity is ignored.
TEST(PriorityQueueFast, ReserveKeepsEveryPosition) {
  const std::vector<float> priorities = {1, 1, 0, 2, 1, 1, 0, 1, 2, 1};
  std::vector<Node> grown, large;
  for (size_t i = 0; i < priorities.size(); ++i) {
    grown.emplace_back(std::string(1, char('a' + i)));
    large.emplace_back(std::string(1, char('a' + i)));
  }
  XPriorityQueueFast<Node> small(3), big(static_cast<int32_t>(priorities.size()));
  for (size_t i = 0; i < priorities.size(); ++i) {
    if (small.Count() == small.MaxNodeCount()) small.Reserve(small.MaxNodeCount() * 2);
    ASSERT_TRUE(small.Add(&grown[i], priorities[i]));
    ASSERT_TRUE(big.Add(&large[i], priorities[i]));
    if (i == 5) {
      EXPECT_EQ(small.RemoveHead()->name, big.RemoveHead()->name);
    }
  }
  EXPECT_EQ(small.MaxNodeCount(), 12);
  small.Reserve(4);
  EXPECT_EQ(small.MaxNodeCount(), 12);
  EXPECT_EQ(Drain(small), Drain(big));

  XPriorityQueueFast<Node> unused(0);  // raised before its heap exists
  unused.Reserve(2);
  EXPECT_TRUE(unused.Add(&grown[0], 1));
  EXPECT_TRUE(unused.Add(&grown[1], 0));
  EXPECT_EQ(Drain(unused), "ba");
}

// Random adds, updates and removals against a sorted model: the heap always hands out a minimum.
TEST(PriorityQueueFast, MatchesASortedModel) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> value(0, 20);  // small range: plenty of ties
  constexpr int kCapacity = 64;
  std::vector<Node> nodes(kCapacity);
  XPriorityQueueFast<Node> queue(kCapacity);
  std::vector<Node*> queued;
  for (int step = 0; step < 5000; ++step) {
    const int action = value(random) % 3;
    if (action == 0 && queued.size() < kCapacity) {
      Node* node = nullptr;
      for (Node& candidate : nodes) {
        if (!queue.Contains(&candidate)) {
          node = &candidate;
          break;
        }
      }
      ASSERT_TRUE(queue.Add(node, static_cast<float>(value(random))));
      queued.push_back(node);
    } else if (action == 1 && !queued.empty()) {
      Node* node = queued[static_cast<size_t>(value(random)) % queued.size()];
      ASSERT_TRUE(queue.UpdatePriority(node, static_cast<float>(value(random))));
    } else if (!queued.empty()) {
      const float lowest = (*std::min_element(queued.begin(), queued.end(), [](Node* l, Node* r) {
                             return l->Priority() < r->Priority();
                           }))->Priority();
      Node* head = queue.RemoveHead();
      ASSERT_NE(head, nullptr);
      EXPECT_EQ(head->Priority(), lowest);
      queued.erase(std::find(queued.begin(), queued.end(), head));
    }
    ASSERT_EQ(queue.Count(), static_cast<int32_t>(queued.size()));
  }
}

}  // namespace
