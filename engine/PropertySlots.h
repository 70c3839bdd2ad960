#pragma once
// The plain shader values of a property set (float, int, colour, vector), one fixed-size slot
// each, sorted by property id. The first few live inside the set itself, so a property block
// copied onto a renderer every frame is a copy of bytes inside the renderer, with no allocation
// and no pointer to follow; more spill into one heap array that later copies reuse.

#include <cstdint>
#include <cstring>
#include <memory>

namespace engine {

struct PropertySlot {
  // The kinds, numbered as ShaderValue numbers its alternatives.
  enum Kind : int32_t { Float = 0, Int = 1, Colour = 2, Vector = 3 };
  int32_t id = 0;
  Kind kind = Float;
  union {
    float f[4];
    int32_t i;
  };
};
static_assert(sizeof(PropertySlot) == 24);

class PropertySlots {
 public:
  static constexpr uint32_t kInline = 4;

  PropertySlots() = default;
  PropertySlots(const PropertySlots& other) { *this = other; }
  PropertySlots(PropertySlots&& other) noexcept { *this = std::move(other); }
  PropertySlots& operator=(const PropertySlots& other) {
    if (this == &other) return *this;
    Reserve(other.mSize);
    if (other.mSize) std::memcpy(data(), other.data(), other.mSize * sizeof(PropertySlot));
    mSize = other.mSize;
    return *this;
  }
  PropertySlots& operator=(PropertySlots&& other) noexcept {
    if (this == &other) return *this;
    if (other.mHeap) {
      mHeap = std::move(other.mHeap);
      mCapacity = other.mCapacity;
    } else {
      mHeap.reset();
      mCapacity = kInline;
      std::memcpy(mInline, other.mInline, other.mSize * sizeof(PropertySlot));
    }
    mSize = other.mSize;
    other.mSize = 0;
    other.mCapacity = kInline;
    return *this;
  }

  uint32_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  void clear() { mSize = 0; }
  PropertySlot* data() { return mHeap ? mHeap.get() : mInline; }
  const PropertySlot* data() const { return mHeap ? mHeap.get() : mInline; }
  PropertySlot* begin() { return data(); }
  PropertySlot* end() { return data() + mSize; }
  const PropertySlot* begin() const { return data(); }
  const PropertySlot* end() const { return data() + mSize; }

  // Opens a slot at `at` (0 ..= size) and returns it.
  PropertySlot* Insert(uint32_t at) {
    if (mSize == mCapacity) Reserve(mCapacity * 2);
    PropertySlot* d = data();
    std::memmove(d + at + 1, d + at, (mSize - at) * sizeof(PropertySlot));
    ++mSize;
    return d + at;
  }
  void Erase(uint32_t at) {
    PropertySlot* d = data();
    std::memmove(d + at, d + at + 1, (mSize - at - 1) * sizeof(PropertySlot));
    --mSize;
  }

 private:
  // Room for n slots, keeping the first mSize.
  void Reserve(uint32_t n) {
    if (n <= mCapacity) return;
    auto heap = std::make_unique_for_overwrite<PropertySlot[]>(n);
    if (mSize) std::memcpy(heap.get(), data(), mSize * sizeof(PropertySlot));
    mHeap = std::move(heap);
    mCapacity = n;
  }

  uint32_t mSize = 0;
  uint32_t mCapacity = kInline;
  std::unique_ptr<PropertySlot[]> mHeap;
  PropertySlot mInline[kInline];
};

}  // namespace engine
