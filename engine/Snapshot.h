#pragma once
// A copy of a short list of shared pointers, kept on the stack when it fits. The engine's walks
// over components and children copy their lists before calling out (a callback may change
// them), and most lists are short: no allocation and no clearing of unused slots for those.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace engine {

template <class T, std::size_t N = 8>
class Snapshot {
  using Ptr = std::shared_ptr<T>;

 public:
  explicit Snapshot(const std::vector<Ptr>& from) : mSize(from.size()) {
    if (mSize <= N) {
      for (std::size_t i = 0; i < mSize; ++i) new (Slot(i)) Ptr(from[i]);
    } else {
      mHeap = from;
    }
  }
  ~Snapshot() {
    if (mSize <= N)
      for (std::size_t i = 0; i < mSize; ++i) Slot(i)->~Ptr();
  }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  const Ptr* begin() const { return mSize <= N ? Slot(0) : mHeap.data(); }
  const Ptr* end() const { return begin() + mSize; }

 private:
  Ptr* Slot(std::size_t i) const {
    return std::launder(reinterpret_cast<Ptr*>(const_cast<unsigned char*>(mStorage)) + i);
  }

  std::size_t mSize;
  alignas(Ptr) unsigned char mStorage[N * sizeof(Ptr)];
  std::vector<Ptr> mHeap;
};

}  // namespace engine
