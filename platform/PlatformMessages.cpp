/*
 * Holds work posted from any thread and runs it in posting order when Deliver is called, which the
 * camera phase of the current World does once subscribed. Send is a Post that looks up its target
 * object by name. Posting from another thread only queues: the subscription is made on the main
 * thread, by Attach, Post or Deliver, and needs a World to exist.
 */
#include "platform/PlatformMessages.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Component.h"
#include "engine/Exceptions.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/World.h"

namespace zplatform {
namespace {

struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
};

Queue& Q() {
  static Queue q;
  return q;
}

// The camera phase of the live World runs the deliveries; subscribed on first post.
constexpr std::uint64_t kPumpToken = 0x504c4154;  // "PLAT"
int gPumpOwner = 0;

void EnsurePump() {
  if (!engine::IsMainThread()) return;  // the main thread subscribes on its next post or delivery
  engine::World* world = engine::World::Current();
  if (!world) return;
  auto key = engine::CallbackKey::Token(&gPumpOwner, kPumpToken);
  // Keeps one subscription per World: later calls find the key again, and a new World without it
  // gets its own.
  if (world->cameraPhase().Contains(key)) return;
  world->cameraPhase() += engine::Event<>::Handler(key, [] { PlatformMessages::Deliver(); });
}

void DeliverToObject(const std::string& objectName, const std::string& method, const std::string& text) {
  // Looked up at delivery, not at sending; if no object has the name by then, the message is
  // dropped.
  engine::GameObject* go = engine::GameObject::Find(objectName);
  if (!go) return;
  for (const auto& component : go->GetComponents<engine::Component>()) {
    if (auto* receiver = dynamic_cast<PlatformMessageReceiver*>(component))
      receiver->OnPlatformMessage(method, text);
  }
}

}  // namespace

void PlatformMessages::Attach() { EnsurePump(); }

void PlatformMessages::Send(std::string objectName, std::string method, std::string text) {
  Post([objectName = std::move(objectName), method = std::move(method), text = std::move(text)] {
    DeliverToObject(objectName, method, text);
  });
}

void PlatformMessages::Post(std::function<void()> work) {
  if (!work) return;
  {
    std::lock_guard lock(Q().mutex);
    Q().items.push_back(std::move(work));
  }
  EnsurePump();
}

int PlatformMessages::Deliver() {
  EnsurePump();
  std::deque<std::function<void()>> items;
  {
    std::lock_guard lock(Q().mutex);
    // Taking the whole queue first frees the lock while items run, so an item may post again; that
    // new work waits for the next Deliver.
    items.swap(Q().items);
  }
  int ran = 0;
  for (auto& item : items) {
    ++ran;
    try {
      item();
    } catch (...) {
      engine::LogCaughtException();
    }
  }
  return ran;
}

std::size_t PlatformMessages::Pending() {
  std::lock_guard lock(Q().mutex);
  return Q().items.size();
}

void PlatformMessages::Clear() {
  std::lock_guard lock(Q().mutex);
  Q().items.clear();
}

}  // namespace zplatform
