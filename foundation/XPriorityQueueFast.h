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
#include <memory>

class XPriorityQueueFastNode {
 public:
  virtual ~XPriorityQueueFastNode() = default;

  float Priority() const { return mPriority; }
  // Position in the heap array while queued (1 is the head); 0 when never queued.
  int32_t QueueIndex() const { return mQueueIndex; }

 private:
  // The queue keeps pointers to caller-owned nodes by design; g++ 12 flags storing the address of a
// test's stack node as dangling even when the node outlives the queue.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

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
    mHeap[mCount] = node;
    node->mQueueIndex = mCount;
    CascadeUp(node);
    return true;
  }

  // The node of lowest priority, taken out; nullptr when the queue is empty.
  T* RemoveHead() {
    if (mCount == 0) return nullptr;
    T* head = mHeap[1];
    if (mCount == 1) {
      mHeap[1] = nullptr;
      mCount = 0;
      return head;
    }
    T* last = mHeap[mCount];
    mHeap[mCount] = nullptr;
    --mCount;
    mHeap[1] = last;
    last->mQueueIndex = 1;
    CascadeDown(last);
    return head;
  }

  // The head without taking it out; nullptr when empty.
  T* First() const { return mCount == 0 ? nullptr : mHeap[1]; }

  // Gives a queued node a new priority and moves it to its place. False when it is not queued here.
  bool UpdatePriority(T* node, float priority) {
    if (!Contains(node)) return false;
    node->mPriority = priority;
    const int32_t index = node->mQueueIndex;
    if (index > 1 && node->mPriority < mHeap[index / 2]->mPriority) {
      CascadeUp(node);
    } else {
      CascadeDown(node);
    }
    return true;
  }

  // Whether the node sits in this queue (checked against the heap slot, not the node alone, so a
  // stale position left by Clear or another queue never counts).
  bool Contains(const T* node) const {
    if (node == nullptr || !mHeap) return false;
    const int32_t index = node->mQueueIndex;
    return index >= 1 && index <= mCount && mHeap[index] == node;
  }

  // Forgets every queued node; the capacity stays. Nodes are not touched (the caller may already
  // have freed them).
  void Clear() {
    if (mHeap) {
      for (int32_t i = 1; i <= mCount; ++i) mHeap[i] = nullptr;
    }
    mCount = 0;
  }
  void Dispose() { Clear(); }

 private:
  void EnsureHeap() {
    if (!mHeap) mHeap = std::make_unique<T*[]>(static_cast<size_t>(maxNodeCount) + 1);
  }

  void CascadeUp(T* node) {
    int32_t index = node->mQueueIndex;
    while (index > 1) {
      T* parent = mHeap[index / 2];
      if (!(node->mPriority < parent->mPriority)) break;
      mHeap[index] = parent;
      parent->mQueueIndex = index;
      index /= 2;
    }
    mHeap[index] = node;
    node->mQueueIndex = index;
  }

  void CascadeDown(T* node) {
    int32_t index = node->mQueueIndex;
    for (;;) {
      const int32_t left = index * 2;
      if (left > mCount) break;
      const int32_t right = left + 1;
      T* leftNode = mHeap[left];
      int32_t swapIndex = 0;
      if (leftNode->mPriority < node->mPriority) {
        swapIndex = (right <= mCount && !(leftNode->mPriority < mHeap[right]->mPriority)) ? right : left;
      } else if (right <= mCount && mHeap[right]->mPriority < node->mPriority) {
        swapIndex = right;
      } else {
        break;
      }
      T* child = mHeap[swapIndex];
      mHeap[index] = child;
      child->mQueueIndex = index;
      index = swapIndex;
    }
    mHeap[index] = node;
    node->mQueueIndex = index;
  }

  int32_t maxNodeCount;
  int32_t mCount = 0;
  std::unique_ptr<T*[]> mHeap;  // made on first use with room for maxNodeCount nodes (slot 0 unused)
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
