/*
 * Reads machine figures from Linux text files, statvfs and the allocator's statistics. The text
 * readers go through FirstLine, whose empty answer on failure lets them try another source or pass
 * it on. Values are read anew on each call; the only state kept is the vibration counter.
 */
#include "platform/DeviceInfo.h"

#include <malloc.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace zplatform {
namespace {

// First line of a small system file, trimmed; "" when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  if (line.size() > 256) line.resize(256);
  auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
  auto b = std::find_if(line.begin(), line.end(), notSpace);
  // For a blank line b is the end and e the beginning, so the test below yields empty text.
  auto e = std::find_if(line.rbegin(), line.rend(), notSpace).base();
  return b < e ? std::string(b, e) : std::string();
}

// "VmSize:   123456 kB" -> bytes.
std::int64_t StatusKb(std::string_view line) {
  auto pos = line.find_first_of("0123456789");
  if (pos == std::string_view::npos) return 0;
  std::int64_t kb = 0;
  std::from_chars(line.data() + pos, line.data() + line.size(), kb);
  // The upper bound keeps the multiplication from overflowing. 123456 kB becomes 126418944 bytes,
  // and a number too large to parse leaves kb at 0.
  return kb > 0 && kb < (INT64_MAX >> 10) ? kb * 1024 : 0;
}

std::atomic<int> gVibrations{0};

}  // namespace

std::string DeviceInfo::MachineId() {
  std::string id = FirstLine("/etc/machine-id");
  if (id.empty()) id = FirstLine("/proc/sys/kernel/random/boot_id");
  return id;
}

std::string DeviceInfo::Manufacturer() { return FirstLine("/sys/class/dmi/id/sys_vendor"); }

std::string DeviceInfo::MacAddress() {
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
    std::string name = entry.path().filename().string();
    if (name != "lo") names.push_back(name);
  }
  // Directory order is unspecified, so sorting keeps the choice stable: eth0 comes before wlan0.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    std::string mac = FirstLine("/sys/class/net/" + name + "/address");
    if (!mac.empty() && mac != "00:00:00:00:00:00") return mac;
  }
  return {};
}

std::int64_t DeviceInfo::DiskFreeBytes(const std::string& path) {
  struct statvfs st {};
  if (path.empty() || ::statvfs(path.c_str(), &st) != 0) return -1;
  // Multiplying in floating point avoids integer overflow before the result is capped.
  long double bytes = static_cast<long double>(st.f_bavail) * static_cast<long double>(st.f_frsize);
  return bytes > static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(bytes);
}

ProcessMemory DeviceInfo::ReadProcessMemory() {
  ProcessMemory m;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmSize:", 0) == 0)
      m.reservedBytes = StatusKb(line);
    else if (line.rfind("VmRSS:", 0) == 0)
      m.allocatedBytes = StatusKb(line);
  }
  struct mallinfo2 mi = ::mallinfo2();
  // Blocks mapped on their own are counted in neither arena nor uordblks, so hblkhd is added to
  // both figures.
  m.heapBytes = static_cast<std::int64_t>(mi.arena + mi.hblkhd);
  m.heapUsedBytes = static_cast<std::int64_t>(mi.uordblks + mi.hblkhd);
  return m;
}

void DeviceInfo::Vibrate() { gVibrations.fetch_add(1); }
int DeviceInfo::VibrateCount() { return gVibrations.load(); }

}  // namespace zplatform
