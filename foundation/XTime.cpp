/*
 * Turns Unix stamps into calendar values and text and back, counting in 100-nanosecond ticks from
 * year 1. A stamp becomes an XDateTime by adding kEpochTicks, and for local time the offset from
 * LocalEpochOffsetSeconds as well; the getters split the ticks, and Format builds its text from
 * the getters. Reading compact text runs the other way, through IsValid and FromParts, with the
 * same offset subtracted. No zone offset is kept here: it is asked for again on each local
 * conversion.
 */
#include "foundation/XTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "foundation/XString.h"

namespace {

using namespace std::chrono;

constexpr int64_t kTicksPerSecond = XDateTime::kTicksPerSecond;
constexpr int64_t kTicksPerDay = XDateTime::kTicksPerDay;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = XDateTime::kEpochTicks / kTicksPerDay;

// Needs ticks of zero or more: the division truncates towards zero, so a small negative count
// would land on the first day instead of the one before it. Tick 0 gives day -719162, which is
// 0001-01-01.
year_month_day CivilOf(int64_t ticks) {
  const int64_t days = ticks / kTicksPerDay - kEpochDays;
  return year_month_day{sys_days{std::chrono::days{days}}};
}

int64_t NowTicks() {
  const auto now = system_clock::now().time_since_epoch();
  return XDateTime::kEpochTicks + duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(now).count();
}

// Seconds rounded to the nearest whole number, halves to the even one, fitted to uint32 (0 when
// outside: the value has no meaning as an unsigned stamp).
uint32_t RoundToUInt32(int64_t ticks) {
  int64_t whole = ticks / kTicksPerSecond;
  int64_t rem = ticks % kTicksPerSecond;
  // A C++ remainder keeps the sign of the dividend. Moving a negative one up by a second makes
  // whole the floor: -15,000,000 ticks become whole -2 and rem 5,000,000.
  if (rem < 0) {
    rem += kTicksPerSecond;
    whole -= 1;
  }
  // A tie moves up only from an odd number, so 1.5 s and 2.5 s both give 2.
  if (rem * 2 > kTicksPerSecond || (rem * 2 == kTicksPerSecond && (whole & 1))) whole += 1;
  if (whole < 0 || whole > std::numeric_limits<uint32_t>::max()) return 0;
  return static_cast<uint32_t>(whole);
}

void AppendPadded(std::string& out, int64_t value, int width) {
  std::string digits = XNumberText::Format(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out.append(digits);
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

// Checks nothing itself, so parts from outside go through IsValid first. 1970-01-02 00:00:01 is
// day 719163 plus one second.
XDateTime XDateTime::FromParts(int y, int mo, int d, int h, int mi, int s) {
  const sys_days days{year{y} / month{static_cast<unsigned>(mo)} / day{static_cast<unsigned>(d)}};
  const int64_t dayCount = days.time_since_epoch().count() + kEpochDays;
  return {dayCount * kTicksPerDay + (int64_t{h} * 3600 + int64_t{mi} * 60 + s) * kTicksPerSecond};
}

bool XDateTime::IsValid(int y, int mo, int d, int h, int mi, int s) {
  // The ranges come first so that no negative number reaches the casts to unsigned; ok() then
  // settles month lengths and leap years, taking 2024-02-29 and refusing 2023-02-29.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  return year_month_day{year{y} / month{static_cast<unsigned>(mo)} / day{static_cast<unsigned>(d)}}.ok();
}

int XDateTime::Year() const { return static_cast<int>(CivilOf(ticks).year()); }
int XDateTime::Month() const { return static_cast<int>(static_cast<unsigned>(CivilOf(ticks).month())); }
int XDateTime::Day() const { return static_cast<int>(static_cast<unsigned>(CivilOf(ticks).day())); }
int XDateTime::Hour() const { return static_cast<int>(ticks % kTicksPerDay / (3600 * kTicksPerSecond)); }
int XDateTime::Minute() const { return static_cast<int>(ticks % (3600 * kTicksPerSecond) / (60 * kTicksPerSecond)); }
int XDateTime::Second() const { return static_cast<int>(ticks % (60 * kTicksPerSecond) / kTicksPerSecond); }
int XDateTime::DayOfWeek() const {
  return static_cast<int>(weekday{sys_days{std::chrono::days{ticks / kTicksPerDay - kEpochDays}}}.c_encoding());
}

std::string XDateTime::Format(std::string_view p) const {
  std::string out;
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    switch (c) {
      case 'y':
        if (run == 1) AppendPadded(out, Year() % 100, 1);
        else if (run == 2) AppendPadded(out, Year() % 100, 2);
        else AppendPadded(out, Year(), static_cast<int>(run));
        break;
      case 'M':
        if (run >= 4) out.append(kMonthNames[Month() - 1]);
        else if (run == 3) out.append(std::string_view(kMonthNames[Month() - 1]).substr(0, 3));
        else AppendPadded(out, Month(), static_cast<int>(run));
        break;
      case 'd':
        if (run >= 4) out.append(kDayNames[DayOfWeek()]);
        else if (run == 3) out.append(std::string_view(kDayNames[DayOfWeek()]).substr(0, 3));
        else AppendPadded(out, Day(), static_cast<int>(run));
        break;
      case 'H': AppendPadded(out, Hour(), run >= 2 ? 2 : 1); break;
      case 'h': AppendPadded(out, Hour() % 12 == 0 ? 12 : Hour() % 12, run >= 2 ? 2 : 1); break;
      case 'm': AppendPadded(out, Minute(), run >= 2 ? 2 : 1); break;
      case 's': AppendPadded(out, Second(), run >= 2 ? 2 : 1); break;
      case 'f': {
        const size_t n = run > 7 ? 7 : run;
        std::string frac;
        // Padding to seven digits before the cut keeps leading zeros, and the cut truncates rather
        // than rounds: under fff, 50,000 ticks give 005 and 1,999,999 give 199.
        AppendPadded(frac, FractionTicks(), 7);
        out.append(frac.substr(0, n));
        break;
      }
      case 't': out.append(std::string_view(Hour() < 12 ? "AM" : "PM").substr(0, run >= 2 ? 2 : 1)); break;
      case '\'':
      case '"': {
        // The search starts right after the opening quote and ignores run, so two quotes side by
        // side are an empty literal. Without a closing quote the rest of the pattern is literal
        // text.
        const size_t close = p.find(c, i + 1);
        const size_t end = close == std::string_view::npos ? p.size() : close;
        out.append(p.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? p.size() : close + 1;
        continue;
      }
      case '\\':
        if (i + 1 < p.size()) out.push_back(p[i + 1]);
        // Steps by two and not by run, so two backslashes write one; a lone backslash at the end
        // writes nothing.
        i += 2;
        continue;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

int64_t XTime::LocalEpochOffsetSeconds() {
  // localtime_r is not required to read the TZ setting itself, so tzset comes first.
  tzset();
  const time_t epoch = 0;
  std::tm local{};
  if (!localtime_r(&epoch, &local)) return 0;
  // Reading the local wall clock as if it were UTC makes its distance from 1970 the offset. At
  // UTC-5 the clock shows 1969-12-31 19:00, so -86400 + 68400 = -18000.
  const sys_days day{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  return int64_t{day.time_since_epoch().count()} * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

uint32_t XTime::GetTimestamp() { return RoundToUInt32(NowTicks() - XDateTime::kEpochTicks); }

int64_t XTime::GetTimeMilliSeconds() { return (NowTicks() - XDateTime::kEpochTicks) / 10'000; }

int64_t XTime::GetTimeTick() { return NowTicks() / 10'000; }

XDateTime XTime::TimestampToLocalDateTime(int64_t timestamp) {
  // Clamped to the calendar's range (years 1 to 9999) so a wild stamp from a script cannot overflow.
  constexpr int64_t kMinSeconds = -XDateTime::kEpochTicks / kTicksPerSecond;
  constexpr int64_t kMaxSeconds = 253'402'300'799 - 86'400;
  int64_t seconds = timestamp;
  // One day is kept free at both ends because the offset is added after the clamp. A zone's offset
  // is shorter than a day, so the ticks never go negative, as CivilOf needs.
  if (seconds < kMinSeconds + 86'400) seconds = kMinSeconds + 86'400;
  if (seconds > kMaxSeconds) seconds = kMaxSeconds;
  seconds += LocalEpochOffsetSeconds();
  return {XDateTime::kEpochTicks + seconds * kTicksPerSecond};
}

std::string XTime::TimestampTightToLocal(int64_t timestamp) {
  return TimestampToLocalDateTime(timestamp).Format("yyyyMMddHHmmss");
}

std::string XTime::TimestampFormatLocal(int64_t timestamp, std::string_view format) {
  return TimestampToLocalDateTime(timestamp).Format(format);
}

int64_t XTime::TightLocalToTimestamp(std::string_view tight) {
  if (tight.size() < 12) return 0;
  auto piece = [&](size_t at, size_t len) { return XNumberText::ParseInt32(tight.substr(at, len)); };
  const auto y = piece(0, 4), mo = piece(4, 2), d = piece(6, 2), h = piece(8, 2), mi = piece(10, 2);
  // With 13 characters the seconds field is incomplete and counts as 0; characters from the 15th
  // on are not read.
  const auto s = tight.size() >= 14 ? piece(12, 2) : std::optional<int32_t>(0);
  if (!y || !mo || !d || !h || !mi || !s) return 0;
  if (!XDateTime::IsValid(*y, *mo, *d, *h, *mi, *s)) return 0;
  const XDateTime wall = XDateTime::FromParts(*y, *mo, *d, *h, *mi, *s);
  // With an offset of 28800, 20240101000000 gives 1704067200 - 28800 = 1704038400. The epoch
  // instant itself also gives 0, so 0 alone does not prove a failed read.
  return (wall.ticks - XDateTime::kEpochTicks) / kTicksPerSecond - LocalEpochOffsetSeconds();
}

uint32_t XTime::TimestampToLocalDateZero(uint32_t timestamp, int32_t addSeconds) {
  const XDateTime t = TimestampToLocalDateTime(timestamp);
  const int64_t m = t.Date().ticks + int64_t{addSeconds} * kTicksPerSecond;
  return RoundToUInt32(m - XDateTime::kEpochTicks);
}

XDateTime XTime::TimestampToUTCDateTime(uint32_t timestamp) {
  return {XDateTime::kEpochTicks + int64_t{timestamp} * kTicksPerSecond};
}

uint32_t XTime::TimestampToUTCDateZero(uint32_t timestamp, int32_t addSeconds) {
  const XDateTime t = TimestampToUTCDateTime(timestamp);
  // Stamp 100000 with addSeconds 3600 gives 86400 + 3600 = 90000. A sum before 1970 or beyond
  // uint32 comes back as 0.
  return RoundToUInt32(t.Date().ticks + int64_t{addSeconds} * kTicksPerSecond - XDateTime::kEpochTicks);
}

std::string XTime::TimestampFormatUTC(uint32_t timestamp, std::string_view format) {
  return TimestampToUTCDateTime(timestamp).Format(format);
}
