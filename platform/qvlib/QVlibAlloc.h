#pragma once
// Buffers that qvlib hands out: each carries a small header saying whether it came from a pool
// heap (and which) or from the general allocator, so qvlib_FreePtr can return it to the right place.

#include <cstddef>

namespace qvlib {

// A buffer of at least `size` bytes; small sizes come from the smallest fitting pool heap.
// Null when the allocation fails.
void* AllocBuffer(size_t size);
// A buffer from the general allocator only, so that GrowBuffer may resize it.
void* AllocGrowableBuffer(size_t size);
void* GrowBuffer(void* ptr, size_t newSize);
void FreeBuffer(void* ptr);

}  // namespace qvlib
