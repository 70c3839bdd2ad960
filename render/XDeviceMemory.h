#pragma once
// XDeviceMemory: refreshes the platform facade's memory figures every `checkSecond` seconds of
// real time while switched on. Lives on the "XMotor" object.

#include <cstdint>

#include "engine/MonoBehaviour.h"

class XDeviceMemory : public engine::MonoBehaviour {
 public:
  static constexpr int32_t CHECK_SECOND_DEFAULT = 3;
  // 0 until first set; 0 stops the refreshes while the probe stays on.
  static inline int32_t checkSecond = 0;
  double checkTimeBegin = 0;

  // Active: find or add the probe on the "XMotor" object and switch it on; inactive: remove it.
  static void DoMemoryCheck(bool isActive, int32_t checkTime = CHECK_SECOND_DEFAULT);
  // Inactive: switch off (the period is kept); active: set the period, restart it, switch on.
  void SetMemoryCheck(bool isActive, int32_t checkTime = CHECK_SECOND_DEFAULT);

  void Awake() override { set_enabled(false); }
  void Update() override;
};
