/*
 * Times a stretch of work between two calls that carry the same tag. The first call stores a start
 * time; the second removes it, works out the elapsed time and may log it and save an entry.
 * PrintWatchMsg logs the saved entries, and DestroyWatcher discards starts and entries together.
 */
#include "core/XMethodWatcher.h"

#include <algorithm>
#include <string>

#include "foundation/XLog.h"

namespace {
XMethodWatcher::NowSource& Now() {
  static XMethodWatcher::NowSource source = [] { return std::chrono::steady_clock::now(); };
  return source;
}
}  // namespace

void XMethodWatcher::SetNowSource(NowSource source) {
  // An empty source brings back the steady clock, so the stored function can always be called.
  Now() = source ? std::move(source) : NowSource([] { return std::chrono::steady_clock::now(); });
}

void XMethodWatcher::WatchMethodTimeUsed(const std::string& tag, const std::string& tips, bool bSaveMsg, int limitMs,
                                         int errorMs) {
  if (!watcherList) watcherList = std::make_unique<std::map<std::string, std::chrono::steady_clock::time_point>>();
  if (!watcherMsgList) watcherMsgList = std::make_unique<std::map<std::string, std::vector<METHOD_WATCH_MSG>>>();
  auto it = watcherList->find(tag);
  if (it == watcherList->end()) {
    watcherList->emplace(tag, Now()());
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now()() - it->second).count();
  // With the start removed, a third call with this tag begins a new measurement.
  watcherList->erase(it);
  // A replaced time source may step backwards, so a negative span counts as 0.
  const int64_t e = std::max<int64_t>(0, elapsed);
  const int64_t minutes = e / 60000;
  // For 61250 ms, minutes is 1 and rest is 1250, which prints as "1m 1s 250ms".
  const int64_t rest = e % 60000;
  const int64_t seconds = rest / 1000;
  const int64_t ms = rest % 1000;
  const std::string line = tag + " | " + std::to_string(minutes) + "m " + std::to_string(seconds) + "s " +
                           std::to_string(ms) + "ms | " + tips;
  if (limitMs <= 0 || ms >= limitMs) {
    XLog::LogWarning(line);
    if (bSaveMsg) (*watcherMsgList)[tag].push_back({ms, tips});
  }
  if (errorMs > 0 && ms >= errorMs) {
    XLog::LogError("[MethodWatcher] ", line);
  }
}

void XMethodWatcher::PrintWatchMsg(const std::string& tag) {
  std::string text = tag + "\n";
  if (watcherMsgList) {
    if (auto it = watcherMsgList->find(tag); it != watcherMsgList->end()) {
      auto& lines = it->second;
      // This reorders the stored list itself but removes nothing, so a later print shows the same
      // entries again.
      std::sort(lines.begin(), lines.end(),
                [](const METHOD_WATCH_MSG& a, const METHOD_WATCH_MSG& b) { return a.ms > b.ms; });
      for (const auto& line : lines) {
        text += std::to_string(line.ms);
        text += "ms | ";
        text += line.tips;
        text += "\n";
      }
    }
  }
  XLog::LogWarning(text);
}

void XMethodWatcher::DestroyWatcher(const std::optional<std::string>& tag) {
  // Only a missing tag clears everything; an empty string is a tag like any other.
  if (!tag) {
    watcherList.reset();
    watcherMsgList.reset();
    return;
  }
  if (watcherList) watcherList->erase(*tag);
  if (watcherMsgList) watcherMsgList->erase(*tag);
}
