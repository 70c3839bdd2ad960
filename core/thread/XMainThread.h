#pragma once
// Which thread is the engine's main thread. Engine objects and the script state are touched there
// only; worker threads post thread events instead. The thread manager binds the thread that
// creates it; debug builds assert the main thread at every entry that runs callbacks.

#include <cassert>

class XMainThread {
 public:
  // Makes the calling thread the main thread.
  static void Bind();
  // True on the bound thread, and everywhere while none is bound (nothing to compare with yet).
  static bool IsMainThread();
};

#define XASSERT_MAIN_THREAD() assert(XMainThread::IsMainThread() && "main thread only")
