#pragma once
// Unix time stamps, local and UTC calendar conversions and the 14-digit compact time text.
//
// Local time is the zone's offset taken once per call at the epoch instant (1970-01-01 00:00 UTC)
// and applied as whole seconds: daylight saving or zone changes after 1970 are deliberately not
// applied, so conversions to and from local time are exact inverses.

#include <cstdint>
#include <string>
#include <string_view>

// A calendar value without a zone: 100-nanosecond ticks from 0001-01-01 00:00.
struct XDateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  static constexpr int64_t kEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00

  int64_t ticks = 0;

  static XDateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // False for a date that does not exist (month 13, 30 February, hour 24...).
  static bool IsValid(int year, int month, int day, int hour, int minute, int second);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int DayOfWeek() const;  // 0 Sunday .. 6 Saturday
  int64_t FractionTicks() const { return ticks % kTicksPerSecond; }
  XDateTime Date() const { return {ticks - ticks % kTicksPerDay}; }

  // Date pattern: yyyy yy y, MMMM MMM MM M, dddd ddd dd d, HH H, hh h, mm m, ss s, f..fffffff,
  // tt t, quoted literals '...' "..." and \x escapes; any other character is written as it is.
  std::string Format(std::string_view pattern) const;

  bool operator==(const XDateTime&) const = default;
};

class XTime {
 public:
  static uint32_t GetTimestamp();
  static int64_t GetTimeMilliSeconds();
  // Milliseconds from 0001-01-01 (not from the epoch).
  static int64_t GetTimeTick();

  static XDateTime TimestampToLocalDateTime(int64_t timestamp);
  static std::string TimestampTightToLocal(int64_t timestamp);
  static std::string TimestampFormatLocal(int64_t timestamp, std::string_view format);
  // "yyyyMMddHHmmss" local wall-clock text back to a time stamp; 0 for a text shorter than 12
  // characters or one that does not read as a date (a missing seconds field counts as 0).
  static int64_t TightLocalToTimestamp(std::string_view tightLocal);
  static uint32_t TimestampToLocalDateZero(uint32_t timestamp, int32_t addSeconds);

  static XDateTime TimestampToUTCDateTime(uint32_t timestamp);
  static uint32_t TimestampToUTCDateZero(uint32_t timestamp, int32_t addSeconds);
  static std::string TimestampFormatUTC(uint32_t timestamp, std::string_view format);

  // The local zone's offset at the epoch instant, in seconds east of UTC.
  static int64_t LocalEpochOffsetSeconds();
};
