/*
 * Keeps a probe that calls the memory refresh periodically from Update, timed by the real-time
 * clock so that the time scale does not stretch the period. The period is static and thus shared,
 * while the start time belongs to the probe.
 */
#include "render/XDeviceMemory.h"

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "net/ZelmoraWrap.h"

void XDeviceMemory::DoMemoryCheck(bool isActive, int32_t checkTime) {
  engine::GameObject* motor = ZelmoraLauncher::Zelmora_XMotor.Get();
  if (!motor) return;
  XDeviceMemory* probe = motor->GetComponent<XDeviceMemory>();
  if (!isActive) {
    if (probe) engine::Destroy(probe);
    return;
  }
  if (!probe) probe = motor->AddComponent<XDeviceMemory>();
  probe->SetMemoryCheck(true, checkTime);
}

void XDeviceMemory::SetMemoryCheck(bool isActive, int32_t checkTime) {
  if (!isActive) {
    set_enabled(false);
    return;
  }
  checkSecond = checkTime;
  checkTimeBegin = engine::Time::realtimeSinceStartupAsDouble();
  set_enabled(true);
}

void XDeviceMemory::Update() {
  if (checkSecond <= 0) return;
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  if (now - checkTimeBegin <= checkSecond) return;
  // Counting restarts from now, so a long stall causes one refresh, not a burst of overdue ones.
  checkTimeBegin = now;
  ZelmoraWrap::CheckMemoryStatus();
}
