/*
 * Gives each new object an id from one shared atomic counter that starts at 1.
 */
#include "engine/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> gNextInstanceId{1};
}

Object::Object() : mInstanceId(gNextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}
Object::Object(std::string name) : Object() { mName = std::move(name); }
Object::~Object() = default;

}  // namespace engine
