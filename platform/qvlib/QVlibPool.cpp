// The memory pool: heaps of fixed-size blocks that serve the library's small out buffers
// (heads, index areas, short reads), plus the symbol table and "_test".

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qvlib/QVlib.h"
#include "platform/qvlib/QVlibAlloc.h"

namespace qvlib {
namespace {

// Every buffer is preceded by this header; `heap` is -1 for the general allocator.
struct alignas(16) BufferHeader {
  int32_t heap;
  // Holds kMagic from NewBlock until just before std::free, including while the block waits in a
  // free list.
  uint32_t magic;
  // Payload bytes without the header. For a pool block this is the heap's blockSize, not the size
  // asked for, and FreeBuffer compares it with the heap to recognise its own blocks.
  uint64_t size;
};
constexpr uint32_t kMagic = 0x51564C42;  // "QVLB"

// Limits on what a caller may ask of the pool: the scripts set heaps up.
constexpr int32_t kMaxHeaps = 64;
// Bounds only the blocks made up front by qvlib_MemoryPoolHeapAdd; blocks that AllocBuffer adds on
// demand are not counted against it.
constexpr int64_t kMaxHeapBytes = 64ll << 20;

// A heap's position in Pool::heaps is its identity, stored in each block's header. freeBlocks
// holds payload pointers, used last in, first out.
struct Heap {
  int32_t blockSize = 0;
  int32_t blockMin = 0;
  std::vector<void*> freeBlocks;
  int64_t blocksTotal = 0;
  int64_t blocksInUse = 0;
  int64_t requests = 0;
};

// The mutex guards the heap list and each heap's free list and counters; general-allocator buffers
// need no lock.
struct Pool {
  std::mutex mutex;
  std::vector<Heap> heaps;
};

Pool& ThePool() {
  static Pool* pool = new Pool();  // never destroyed: buffers may be freed during static teardown
  return *pool;
}

// The header is 16 bytes (4 + 4 + 8), so the payload keeps the 16-byte alignment malloc gives on
// 64-bit platforms. The result points past the header, so it must go back through HeaderOf before
// realloc or free.
void* NewBlock(int32_t heap, size_t size) {
  auto* header = static_cast<BufferHeader*>(std::malloc(sizeof(BufferHeader) + size));
  if (header == nullptr) return nullptr;
  header->heap = heap;
  header->magic = kMagic;
  header->size = size;
  return header + 1;
}

BufferHeader* HeaderOf(void* ptr) { return static_cast<BufferHeader*>(ptr) - 1; }

// Owns the report text, so the pointer qvlib_MemoryPoolStatus gives out through bytesPtr lives
// only as long as this object.
struct Status {
  std::string text;
};

}  // namespace

// With heaps of 64, 256 and 1024 bytes, a request for 100 takes a 256-byte block and one for 2000
// goes to the general allocator. Of heaps with equal block sizes the first added wins, as the
// comparison is strict.
void* AllocBuffer(size_t size) {
  Pool& pool = ThePool();
  {
    std::lock_guard lock(pool.mutex);
    int best = -1;
    for (int i = 0; i < static_cast<int>(pool.heaps.size()); ++i) {
      const Heap& h = pool.heaps[i];
      if (static_cast<size_t>(h.blockSize) >= size && (best < 0 || h.blockSize < pool.heaps[best].blockSize)) best = i;
    }
    if (best >= 0) {
      Heap& h = pool.heaps[best];
      ++h.requests;
      void* block = nullptr;
      if (!h.freeBlocks.empty()) {
        block = h.freeBlocks.back();
        h.freeBlocks.pop_back();
      } else {
        // An empty heap grows by one full-size block, whatever the request. If malloc fails here
        // the result is null, without trying another heap.
        block = NewBlock(best, static_cast<size_t>(h.blockSize));
        if (block == nullptr) return nullptr;
        ++h.blocksTotal;
      }
      ++h.blocksInUse;
      return block;
    }
  }
  return NewBlock(-1, size);
}

void* AllocGrowableBuffer(size_t size) { return NewBlock(-1, size); }

// Pool blocks are refused, since their size must stay that of their heap. On null the old buffer
// is untouched and still the caller's; on success the old pointer must no longer be used.
void* GrowBuffer(void* ptr, size_t newSize) {
  if (ptr == nullptr) return AllocGrowableBuffer(newSize);
  BufferHeader* header = HeaderOf(ptr);
  if (header->heap != -1) return nullptr;
  auto* grown = static_cast<BufferHeader*>(std::realloc(header, sizeof(BufferHeader) + newSize));
  if (grown == nullptr) return nullptr;
  grown->size = newSize;
  return grown + 1;
}

void FreeBuffer(void* ptr) {
  if (ptr == nullptr) return;
  BufferHeader* header = HeaderOf(ptr);
  if (header->magic != kMagic) return;  // not ours: leaking beats corrupting the heap
  if (header->heap >= 0) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    // The heap list may have been rebuilt since this block was handed out.
    if (header->heap < static_cast<int32_t>(pool.heaps.size()) &&
        static_cast<uint64_t>(pool.heaps[header->heap].blockSize) == header->size) {
      Heap& h = pool.heaps[header->heap];
      --h.blocksInUse;
      h.freeBlocks.push_back(ptr);
      return;
    }
  }
  // Reached by general buffers and by pool blocks whose heap index is gone or now has another
  // block size: a 256-byte block of heap 1 is freed here if heap 1 was rebuilt with 512.
  header->magic = 0;
  std::free(header);
}

}  // namespace qvlib

using namespace qvlib;

extern "C" {

// Adding as unsigned makes overflow wrap instead of being undefined: INT32_MAX + 1 gives
// INT32_MIN.
int32_t qvlib_test(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t qvlib_MemoryPoolHeapCount() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  return static_cast<int32_t>(pool.heaps.size());
}

// Empties the pool; heapCount only reserves room, and the count stays 0 until
// qvlib_MemoryPoolHeapAdd runs. Blocks still held by callers are not in a free list, so they stay
// valid until passed to FreeBuffer.
void qvlib_MemoryPoolInit(int32_t heapCount) {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  for (Heap& h : pool.heaps) {
    for (void* block : h.freeBlocks) {
      HeaderOf(block)->magic = 0;
      std::free(HeaderOf(block));
    }
  }
  pool.heaps.clear();
  pool.heaps.reserve(static_cast<size_t>(std::clamp(heapCount, 0, kMaxHeaps)));
}

void qvlib_MemoryPoolHeapAdd(int32_t blockSize, int32_t blockMin) {
  if (blockSize <= 0 || blockMin < 0) return;
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  if (static_cast<int32_t>(pool.heaps.size()) >= kMaxHeaps) return;
  // Multiplied in 64 bits so the product can't overflow before the check. A blockSize of 1 MiB
  // with blockMin 100 is cut to 64 blocks.
  const int64_t bytes = static_cast<int64_t>(blockSize) * blockMin;
  if (bytes > kMaxHeapBytes) blockMin = static_cast<int32_t>(kMaxHeapBytes / blockSize);
  Heap h;
  h.blockSize = blockSize;
  h.blockMin = blockMin;
  // The blocks are stamped with this index before the heap is in the list, so the lock must be
  // held through the push_back.
  const int32_t index = static_cast<int32_t>(pool.heaps.size());
  for (int32_t i = 0; i < blockMin; ++i) {
    void* block = NewBlock(index, static_cast<size_t>(blockSize));
    // Running out of memory keeps the heap with the blocks made so far; AllocBuffer can add more
    // later.
    if (block == nullptr) break;
    h.freeBlocks.push_back(block);
    ++h.blocksTotal;
  }
  pool.heaps.push_back(std::move(h));
}

uint64_t qvlib_MemoryPoolStatus(void** classPtr, void** bytesPtr, int32_t* bytesLen) {
  if (classPtr) *classPtr = nullptr;
  if (bytesPtr) *bytesPtr = nullptr;
  if (bytesLen) *bytesLen = 0;
  auto* status = new Status();
  uint64_t bytesHeld = 0;
  {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    status->text = "MemoryPool | heaps = " + std::to_string(pool.heaps.size());
    for (size_t i = 0; i < pool.heaps.size(); ++i) {
      const Heap& h = pool.heaps[i];
      // Counts free and used blocks alike, without their headers: 10 blocks of 256 bytes add 2560.
      bytesHeld += static_cast<uint64_t>(h.blocksTotal) * static_cast<uint64_t>(h.blockSize);
      status->text += "\nheap " + std::to_string(i) + " | block = " + std::to_string(h.blockSize) +
                      " | min = " + std::to_string(h.blockMin) + " | total = " + std::to_string(h.blocksTotal) +
                      " | used = " + std::to_string(h.blocksInUse) + " | requests = " + std::to_string(h.requests);
    }
  }
  if (classPtr) *classPtr = status;
  if (bytesPtr) *bytesPtr = status->text.data();
  if (bytesLen) *bytesLen = static_cast<int32_t>(status->text.size());
  if (classPtr == nullptr) delete status;
  return bytesHeld;
}

void qvlib_DeletePtr(void* ptr) { delete static_cast<Status*>(ptr); }

void qvlib_FreePtr(void* ptr) { FreeBuffer(ptr); }

// Names are matched exactly and without the "qvlib" prefix, so "_FileOpen" is found and
// "qvlib_FileOpen" gives null. A new entry point needs a row in the table to be reachable by name.
void* QVlibResolve(const char* name) {
  struct Entry {
    const char* name;
    void* address;
  };
  static const Entry kEntries[] = {
      {"_test", reinterpret_cast<void*>(&qvlib_test)},
      {"_MemoryPoolHeapCount", reinterpret_cast<void*>(&qvlib_MemoryPoolHeapCount)},
      {"_MemoryPoolInit", reinterpret_cast<void*>(&qvlib_MemoryPoolInit)},
      {"_MemoryPoolHeapAdd", reinterpret_cast<void*>(&qvlib_MemoryPoolHeapAdd)},
      {"_MemoryPoolStatus", reinterpret_cast<void*>(&qvlib_MemoryPoolStatus)},
      {"_DeletePtr", reinterpret_cast<void*>(&qvlib_DeletePtr)},
      {"_FreePtr", reinterpret_cast<void*>(&qvlib_FreePtr)},
      {"_FileOpen", reinterpret_cast<void*>(&qvlib_FileOpen)},
      {"_FileClose", reinterpret_cast<void*>(&qvlib_FileClose)},
      {"_FileSeek", reinterpret_cast<void*>(&qvlib_FileSeek)},
      {"_FileGetLength", reinterpret_cast<void*>(&qvlib_FileGetLength)},
      {"_FileReadBytes", reinterpret_cast<void*>(&qvlib_FileReadBytes)},
      {"_FileReadAllBytes", reinterpret_cast<void*>(&qvlib_FileReadAllBytes)},
      {"_FileExist", reinterpret_cast<void*>(&qvlib_FileExist)},
      {"_BufferCompressLZMA", reinterpret_cast<void*>(&qvlib_BufferCompressLZMA)},
      {"_BufferDecompressLZMA", reinterpret_cast<void*>(&qvlib_BufferDecompressLZMA)},
      {"_ProcessExitByID", reinterpret_cast<void*>(&qvlib_ProcessExitByID)},
      {"_ProcessCreate", reinterpret_cast<void*>(&qvlib_ProcessCreate)},
      {"_ProcessFindExist", reinterpret_cast<void*>(&qvlib_ProcessFindExist)},
  };
  if (name == nullptr) return nullptr;
  for (const Entry& e : kEntries) {
    if (std::strcmp(e.name, name) == 0) return e.address;
  }
  return nullptr;
}

}  // extern "C"
