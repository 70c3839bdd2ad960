#include "engine/tests/AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool gCounting = false;
thread_local long gAllocations = 0;
}  // namespace

namespace alloccount {
void Start() {
  gAllocations = 0;
  gCounting = true;
}
long Stop() {
  gCounting = false;
  return gAllocations;
}
}  // namespace alloccount

void* operator new(std::size_t n) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
