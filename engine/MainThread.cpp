/*
 * The thread that initialises the static counts as the main thread until SetMainThread makes its
 * caller the one.
 */
#include "engine/MainThread.h"

#include <atomic>
#include <thread>

namespace engine {
namespace {
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};
}

void SetMainThread() { gMainThread.store(std::this_thread::get_id()); }
bool IsMainThread() { return gMainThread.load() == std::this_thread::get_id(); }

}  // namespace engine
