#pragma once
// Figures of the machine the client runs on, read where a phone's system services would be
// asked: identity, vendor, network address, free disk space and the process's memory. Every
// reader answers a neutral value ("" or 0, -1 for a failed disk query) when the machine does
// not tell.

#include <cstdint>
#include <string>

namespace zplatform {

struct ProcessMemory {
  std::int64_t reservedBytes = 0;   // address space the process holds (VmSize)
  std::int64_t allocatedBytes = 0;  // resident part of it (VmRSS)
  std::int64_t heapBytes = 0;       // the allocator's heap: arenas and mapped blocks
  std::int64_t heapUsedBytes = 0;   // bytes in use in that heap
  std::int64_t graphicsBytes = 0;   // memory of a graphics driver: none on a headless machine
};

class DeviceInfo {
 public:
  // The machine's identifier (/etc/machine-id, else the boot id), lower-case hex.
  static std::string MachineId();
  // The board's maker (DMI vendor text).
  static std::string Manufacturer();
  // The hardware address of the first network interface that is not the loopback one.
  static std::string MacAddress();
  // Free bytes for an unprivileged user on the file system holding path; -1 when it cannot be asked.
  static std::int64_t DiskFreeBytes(const std::string& path);
  static ProcessMemory ReadProcessMemory();

  // The device's vibration motor: counted, as the only observable effect here.
  static void Vibrate();
  static int VibrateCount();
};

}  // namespace zplatform
