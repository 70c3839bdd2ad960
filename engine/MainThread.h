#pragma once
// Engine objects and the script state belong to the main thread (the thread that built the
// World). Debug builds assert it at the engine's entry points; release builds check nothing.

#include <cassert>

namespace engine {

// Makes the calling thread the main thread.
void SetMainThread();
bool IsMainThread();

}  // namespace engine

#ifdef NDEBUG
#define ENGINE_ASSERT_MAIN_THREAD() ((void)0)
#else
#define ENGINE_ASSERT_MAIN_THREAD() \
  assert(::engine::IsMainThread() && "engine object used off the main thread")
#endif
