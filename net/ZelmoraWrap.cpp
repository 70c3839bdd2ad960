/*
 * Answers device questions and gathers memory figures from the Java helper, the platform layer and
 * the engine's screen. CheckProfileMemory stores a reading of process memory in megabytes, while
 * CheckMemoryStatus fills the sysMem fields from the comma-separated GameMemoryString, which must
 * be set beforehand. Both pass their figures through ClampToInt32 on the way to the fields.
 */
#include "net/ZelmoraWrap.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/Screen.h"
#include "foundation/XLog.h"
#include "platform/DeviceInfo.h"

namespace {

// Truncated toward zero and held inside int32: a figure too large for the field is clamped,
// never wrapped.
int32_t ClampToInt32(long double v) {
  // Both limits are tested before the cast, because converting a floating value outside int32 is
  // undefined behaviour: 3e9 gives 2147483647, -2.7 gives -2. NaN would pass both tests, so
  // callers must keep it out.
  if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::trunc(v));
}

int32_t BytesToMB(int64_t bytes) {
  return ClampToInt32(static_cast<long double>(bytes / ZelmoraWrap::MBytes));
}

// An invariant-format number: optional blanks and sign, digits, fraction, exponent.
bool ParseNumber(std::string_view s, double& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // std::from_chars accepts a leading minus but not a plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc::result_out_of_range) {
    // Beyond double's range: its sign decides the clamp.
    out =
        s.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return end == s.data() + s.size();
  }
  // The end test refuses trailing text such as "12MB". NaN is refused because ClampToInt32 has no
  // branch for it.
  return ec == std::errc() && end == s.data() + s.size() && !std::isnan(out);
}

}  // namespace

std::string ZelmoraWrap::GetDeviceUnique() { return zplatform::DeviceInfo::MachineId(); }

std::string ZelmoraWrap::GetMacAddr() {
  std::string mac = XWrapAndroid::GetMacAddr();
  // Both separators end up as colons: "aa-bb" and "aa.bb" each become "aa:bb".
  for (char& c : mac)
    if (c == '-') c = ':';
  for (char& c : mac)
    if (c == '.') c = ':';
  return mac;
}

void ZelmoraWrap::OutputDebugString(const std::string& msg) { XLog::LogWarning(msg); }

void ZelmoraWrap::MessageBox(const std::string& sMessage, const std::string& sTitle, bool bFadeOut,
                             bool bLog) {
  if (bLog) XLog::LogWarning(sMessage, sTitle);
  XWrapAndroid::MessageBox(sMessage, sTitle, bFadeOut);
}

int ZelmoraWrap::GetTotalReservedMemorySizeMB() {
  zplatform::ProcessMemory m = zplatform::DeviceInfo::ReadProcessMemory();
  // The first cast makes the whole sum floating, so large byte counts cannot overflow an integer.
  // Dividing once, after adding, keeps the part-megabytes of each figure.
  long double total = static_cast<long double>(m.reservedBytes) + m.heapBytes + m.graphicsBytes;
  return ClampToInt32(std::trunc(total / MBytes));
}

void ZelmoraWrap::CheckProfileMemory() {
  // One reading feeds all the fields, so they describe the same moment.
  zplatform::ProcessMemory m = zplatform::DeviceInfo::ReadProcessMemory();
  motorMemReserved = BytesToMB(m.reservedBytes);
  motorMemAllocated = BytesToMB(m.allocatedBytes);
  motorMemReservedUnused =
      BytesToMB(m.reservedBytes > m.allocatedBytes ? m.reservedBytes - m.allocatedBytes : 0);
  motorQarnHeap = BytesToMB(m.heapBytes);
  motorQarnHeapUsed = BytesToMB(m.heapUsedBytes);
}

void ZelmoraWrap::CheckMemoryStatus() {
  if (!GameMemoryString) {
    XLog::LogError("GameMemoryString is null", " | ", "at ZelmoraWrap.CheckMemoryStatus");
    return;
  }
  std::vector<std::string_view> parts;
  std::string_view text = *GameMemoryString;
  // Empty parts are kept: "1,2,,4" gives four parts, and the third then fails to parse.
  for (std::size_t start = 0;;) {
    std::size_t comma = text.find(',', start);
    parts.push_back(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Too few parts leave the fields unchanged without a log entry; parts after the fourth are
  // ignored.
  if (parts.size() < 4) return;
  // This order is the text's order: "4096,1024,200,512" sets sysMemTotal to 4096 and sysMemApp to
  // 512.
  int32_t* fields[4] = {&sysMemTotal, &sysMemLeft, &sysMemNeedHold, &sysMemApp};
  for (int i = 0; i < 4; ++i) {
    double v = 0;
    if (!ParseNumber(parts[i], v)) {
      XLog::LogError("Input string was not in a correct format: '", std::string(parts[i]), "'", " | ",
                     "at ZelmoraWrap.CheckMemoryStatus");
      // Parts are stored one by one, so "10,x,3,4" has already set sysMemTotal to 10 when it stops
      // here.
      return;
    }
    *fields[i] = ClampToInt32(v);
  }
}

int64_t ZelmoraWrap::ProfileGetQarnUsedSize() {
  return zplatform::DeviceInfo::ReadProcessMemory().heapUsedBytes;
}

int64_t ZelmoraWrap::ProfileGetQarnHeapSizeLong() {
  return zplatform::DeviceInfo::ReadProcessMemory().heapBytes;
}

void ZelmoraWrap::Vibrate() { zplatform::DeviceInfo::Vibrate(); }

int ZelmoraWrap::GetDeviceWidth() {
  int w = XWrapAndroid::GetDeviceWidth();
  // The helper's 0 for a missing Java handle fails this test and selects the engine's width.
  return w > 0 ? w : engine::Screen::width();
}

int ZelmoraWrap::GetDeviceHeight() {
  int h = XWrapAndroid::GetDeviceHeight();
  return h > 0 ? h : engine::Screen::height();
}
