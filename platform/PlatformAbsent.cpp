/*
 * Holds the current mini-game platform and browser host, each in a slot of its own that starts
 * with the absent version, so callers of Get need no null check.
 */
#include <mutex>

#include "platform/BrowserHost.h"
#include "platform/MiniGamePlatform.h"

namespace zplatform {
namespace {

template <class Interface, class Default>
struct Slot {
  std::mutex mutex;
  std::shared_ptr<Interface> value;
  Interface& Get() {
    std::lock_guard lock(mutex);
    // Runs on first use and again after Install was given null, so Default must derive from
    // Interface and be constructible without arguments.
    if (!value) value = std::make_shared<Default>();
    return *value;
  }
  void Install(std::shared_ptr<Interface> v) {
    std::lock_guard lock(mutex);
    value = std::move(v);
  }
};

Slot<MiniGamePlatform, MiniGamePlatformAbsent>& MiniSlot() {
  static Slot<MiniGamePlatform, MiniGamePlatformAbsent> s;
  return s;
}
Slot<BrowserHost, BrowserHostAbsent>& HostSlot() {
  static Slot<BrowserHost, BrowserHostAbsent> s;
  return s;
}

}  // namespace

MiniGamePlatform& MiniGamePlatform::Get() { return MiniSlot().Get(); }
void MiniGamePlatform::Install(std::shared_ptr<MiniGamePlatform> platform) {
  MiniSlot().Install(std::move(platform));
}
BrowserHost& BrowserHost::Get() { return HostSlot().Get(); }
void BrowserHost::Install(std::shared_ptr<BrowserHost> host) { HostSlot().Install(std::move(host)); }

}  // namespace zplatform
