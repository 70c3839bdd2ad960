/*
 * Keeps the bound id in one atomic, so binding and checking can happen on different threads
 * without a mutex.
 */
#include "core/thread/XMainThread.h"

#include <atomic>
#include <thread>

namespace {
std::atomic<std::thread::id> gMainThread{};
}

void XMainThread::Bind() { gMainThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool XMainThread::IsMainThread() {
  const std::thread::id bound = gMainThread.load(std::memory_order_acquire);
  return bound == std::thread::id{} || bound == std::this_thread::get_id();
}
