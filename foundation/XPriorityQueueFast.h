#pragma once
// Fixed-capacity minimum-priority queue over intrusive nodes (array binary heap, positions 1..n).
// Nodes carry their own priority and heap position, so an update needs no search. The queue does
// not own its nodes and has no lock of its own: callers lock it.
//
// Equal priorities: a node never passes a parent of equal priority on the way up; on the way down
// the right child moves up when both children are lower than the node and equal to each other.
// Equal-priority nodes therefore leave in an order fixed by those moves, not first-in first-out.

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>

// The queue keeps pointers to caller-owned nodes by design; g++ 12 flags storing the address of a
// test's stack node as dangling even when the node outlives the queue.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

class XPriorityQueueFastNode {
 public:
  virtual ~XPriorityQueueFastNode() = default;

  float Priority() const { return mPriority; }
  // Position in the heap array while queued (1 is the head); 0 when never queued.
  int32_t QueueIndex() const { return mQueueIndex; }

 private:
  template <class T>
  requires std::derived_from<T, XPriorityQueueFastNode>
  friend class XPriorityQueueFast;

  float mPriority = 0.0f;
  int32_t mQueueIndex = 0;
};

template <class T>
requires std::derived_from<T, XPriorityQueueFastNode>
class XPriorityQueueFast {
 public:
  explicit XPriorityQueueFast(int32_t maxNodes) : maxNodeCount(maxNodes < 0 ? 0 : maxNodes) {}
  XPriorityQueueFast(const XPriorityQueueFast&) = delete;
  XPriorityQueueFast& operator=(const XPriorityQueueFast&) = delete;

  int32_t MaxNodeCount() const { return maxNodeCount; }

  // Raises the capacity to maxNodes (never lowers it). Every queued node keeps its heap
  // position, so nodes leave exactly as they would from a queue made this large at the start.
  // The queue never grows by itself: callers that cannot bound their count ahead call this.
  void Reserve(int32_t maxNodes) {
    if (maxNodes <= maxNodeCount) return;
    if (mHeap) {
      auto heap = std::make_unique<Slot[]>(static_cast<size_t>(maxNodes) + 2);
      for (int32_t i = 1; i <= mCount; ++i) heap[i] = mHeap[i];
      mHeap = std::move(heap);
    }
    maxNodeCount = maxNodes;
  }

  int32_t Count() {
    EnsureHeap();
    return mCount;
  }

  // Queues the node with the current count as its priority, so nodes added one after the other
  // without removals leave in the order they came. False (nothing queued) when the queue is full,
  // the node is null or already queued here.
  bool Add(T* node) { return Add(node, static_cast<float>(Count())); }

  bool Add(T* node, float priority) {
    EnsureHeap();
    if (node == nullptr || mCount >= maxNodeCount || Contains(node)) return false;
    node->mPriority = priority;
    ++mCount;
    CascadeUp(Slot{priority, node}, mCount);
    return true;
  }

  // The node of lowest priority, taken out; nullptr when the queue is empty.
  T* RemoveHead() {
    if (mCount == 0) return nullptr;
    T* head = mHeap[1].node;
    const Slot last = mHeap[mCount];
    mHeap[mCount] = Slot{};
    --mCount;
    if (mCount > 0) CascadeDown(last, 1);
    return head;
  }

  // The head without taking it out; nullptr when empty.
  T* First() const { return mCount == 0 ? nullptr : mHeap[1].node; }

  // Gives a queued node a new priority and moves it to its place. False when it is not queued here.
  bool UpdatePriority(T* node, float priority) {
    if (!Contains(node)) return false;
    node->mPriority = priority;
    const int32_t index = node->mQueueIndex;
    const Slot slot{priority, node};
    if (index > 1 && priority < mHeap[index / 2].priority) {
      CascadeUp(slot, index);
    } else {
      CascadeDown(slot, index);
    }
    return true;
  }

  // Whether the node sits in this queue (checked against the heap slot, not the node alone, so a
  // stale position left by Clear or another queue never counts).
  bool Contains(const T* node) const {
    if (node == nullptr || !mHeap) return false;
    const int32_t index = node->mQueueIndex;
    return index >= 1 && index <= mCount && mHeap[index].node == node;
  }

  // Forgets every queued node; the capacity stays. Nodes are not touched (the caller may already
  // have freed them).
  void Clear() {
    if (mHeap) {
      for (int32_t i = 1; i <= mCount; ++i) mHeap[i] = Slot{};
    }
    mCount = 0;
  }
  void Dispose() { Clear(); }

 private:
  // A copy of the priority sits next to the node pointer, so the sift loops compare without
  // touching the nodes; the node's own priority is kept equal to it.
  struct Slot {
    float priority = 0.0f;
    T* node = nullptr;
  };

  void EnsureHeap() {
    if (!mHeap) mHeap = std::make_unique<Slot[]>(static_cast<size_t>(maxNodeCount) + 2);
  }

  void Place(const Slot& slot, int32_t index) {
    mHeap[index] = slot;
    slot.node->mQueueIndex = index;
  }

  // Moves the slot up from `index`: a node never passes a parent of equal priority.
  void CascadeUp(const Slot& slot, int32_t index) {
    while (index > 1) {
      const Slot& parent = mHeap[index / 2];
      if (!(slot.priority < parent.priority)) break;
      Place(parent, index);
      index /= 2;
    }
    Place(slot, index);
  }

  // Moves the slot down from `index`. When the left child is lower than the node, the right child
  // moves up if it exists and the left is not lower than it, else the left; otherwise the right
  // moves up if it is lower than the node. The child is chosen without a branch (a missing right
  // child reads as +infinity; the array has one slot past the last so the read stays inside).
  void CascadeDown(const Slot& slot, int32_t index) {
    constexpr float kNone = std::numeric_limits<float>::infinity();
    for (;;) {
      const int32_t left = index * 2;
      if (left > mCount) break;
      const int32_t right = left + 1;
      const float leftPriority = mHeap[left].priority;
      const float rightPriority = right <= mCount ? mHeap[right].priority : kNone;
      const bool takeRight =
          leftPriority < slot.priority ? !(leftPriority < rightPriority) : rightPriority < slot.priority;
      const float moving = takeRight ? rightPriority : leftPriority;
      if (!(moving < slot.priority)) break;
      const int32_t swapIndex = left + (takeRight ? 1 : 0);
      Place(mHeap[swapIndex], index);
      index = swapIndex;
    }
    Place(slot, index);
  }

  int32_t maxNodeCount;
  int32_t mCount = 0;
  // Made on first use with room for maxNodeCount nodes: slot 0 unused, one spare slot at the end.
  std::unique_ptr<Slot[]> mHeap;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
