#pragma once
// XMethodWatcher: named stopwatches for timing code. The first call with a tag starts the tag's
// stopwatch, the second stops it and logs the elapsed time, optionally saving the line for a
// sorted report. The limits and the saved value look at the milliseconds part of the elapsed
// time (0 to 999), as the callers expect: 1,200 ms counts as 200. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct METHOD_WATCH_MSG {
  int64_t ms = 0;
  std::string tips;
};

class XMethodWatcher {
 public:
  static void WatchMethodTimeUsed(const std::string& tag, const std::string& tips, bool bSaveMsg, int limitMs,
                                  int errorMs);
  // The tag and its saved lines, largest ms first, as one warning.
  static void PrintWatchMsg(const std::string& tag);
  // With a tag: forgets its running stopwatch and saved lines; with none: drops both tables.
  static void DestroyWatcher(const std::optional<std::string>& tag);

  // Where elapsed time comes from (a steady clock by default; tests set their own).
  using NowSource = std::function<std::chrono::steady_clock::time_point()>;
  static void SetNowSource(NowSource source);

  // The tables; null until first use and after DestroyWatcher(null).
  static inline std::unique_ptr<std::map<std::string, std::chrono::steady_clock::time_point>> watcherList;
  static inline std::unique_ptr<std::map<std::string, std::vector<METHOD_WATCH_MSG>>> watcherMsgList;
};
