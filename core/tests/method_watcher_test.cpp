// Named stopwatches on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/XMethodWatcher.h"
#include "engine/Log.h"

namespace {

// Tests stopwatches that are told apart by a tag: the first call for a tag starts one, the second
// logs the time passed and can save it for a report. The clock is replaced by `now`, which moves
// only when a test moves it, so the expected texts are exact. Running stopwatches and saved lines
// live in static tables, which have to be dropped after each test.
struct Stopwatch : ::testing::Test {
  std::chrono::steady_clock::time_point now{};
  engine::LogCapture log;
  void SetUp() override {
    XMethodWatcher::SetNowSource([this] { return now; });
  }
  void TearDown() override {
    // The clock function refers to this fixture, so it is taken out before the fixture goes away.
    XMethodWatcher::SetNowSource(nullptr);
    // Without a tag both tables are dropped, so the next test starts with none.
    XMethodWatcher::DestroyWatcher(std::nullopt);
  }
  // Makes one full measurement: a start, `ms` milliseconds on the clock, and a stop with the same
  // arguments.
  void Time(const std::string& tag, int ms, const std::string& tips = "x", bool save = true, int limit = 0,
            int error = 0) {
    XMethodWatcher::WatchMethodTimeUsed(tag, tips, save, limit, error);
    now += std::chrono::milliseconds(ms);
    XMethodWatcher::WatchMethodTimeUsed(tag, tips, save, limit, error);
  }
};

TEST_F(Stopwatch, SecondCallLogsTheSplitTimeAndSavesTheMillisecondPart) {
  // 65432 ms is 1 minute, 5 seconds and 432 ms. The log shows all three parts, but only 432 is
  // saved.
  Time("t", 65432);
  EXPECT_EQ(log.Texts(engine::LogType::Warning), (std::vector<std::string>{"t | 1m 5s 432ms | x"}));
  ASSERT_TRUE(XMethodWatcher::watcherMsgList);
  const auto& saved = XMethodWatcher::watcherMsgList->at("t");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].ms, 432);
  EXPECT_EQ(saved[0].tips, "x");
  // A third call starts afresh.
  XMethodWatcher::WatchMethodTimeUsed("t", "x", true, 0, 0);
  // The tag is in the running table again and no second line was logged, so this call was a start.
  EXPECT_EQ(XMethodWatcher::watcherList->count("t"), 1u);
  EXPECT_EQ(log.Texts().size(), 1u);
}

TEST_F(Stopwatch, LimitsLookAtTheMillisecondPartOnly) {
  Time("a", 1200, "slow", true, 500);  // ms part 200: below the limit
  EXPECT_TRUE(log.Texts().empty());
  EXPECT_EQ(XMethodWatcher::watcherMsgList->count("a"), 0u);
  // The 700 ms part is above the limit of 500, so this one is logged, unlike the longer 1200 ms
  // run before it.
  Time("a", 700, "mid", true, 500);
  EXPECT_EQ(log.Texts(engine::LogType::Warning), (std::vector<std::string>{"a | 0m 0s 700ms | mid"}));
  Time("b", 950, "bad", false, 0, 900);
  EXPECT_EQ(log.Texts(engine::LogType::Error), (std::vector<std::string>{"[MethodWatcher] b | 0m 0s 950ms | bad"}));
  EXPECT_EQ(XMethodWatcher::watcherMsgList->count("b"), 0u);  // not saved without bSaveMsg
  Time("c", 2100, "", false, 0, 900);                         // 100 ms part: no error
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
}

TEST_F(Stopwatch, ReportSortsLargestFirstAndKeepsTheLines) {
  Time("r", 120, "one");
  Time("r", 900, "two");
  Time("r", 35, "three");
  // Drops the three measurement lines, so the comparison below sees the report alone.
  log.Clear();
  XMethodWatcher::PrintWatchMsg("r");
  const std::string expected = "r\n900ms | two\n120ms | one\n35ms | three\n";
  EXPECT_EQ(log.Texts(engine::LogType::Warning), (std::vector<std::string>{expected}));
  // Printing does not use up the saved lines, so a second report has the same text.
  XMethodWatcher::PrintWatchMsg("r");
  EXPECT_EQ(log.Texts(engine::LogType::Warning).back(), expected);
  // A tag with nothing saved still prints its heading.
  XMethodWatcher::PrintWatchMsg("none");
  EXPECT_EQ(log.Texts(engine::LogType::Warning).back(), "none\n");
}

TEST_F(Stopwatch, DestroyForgetsATagOrBothTables) {
  Time("a", 10);
  XMethodWatcher::WatchMethodTimeUsed("b", "", false, 0, 0);  // running
  // Forgetting "a" must leave the stopwatch of "b" running.
  XMethodWatcher::DestroyWatcher(std::string("a"));
  EXPECT_EQ(XMethodWatcher::watcherMsgList->count("a"), 0u);
  EXPECT_EQ(XMethodWatcher::watcherList->count("b"), 1u);
  XMethodWatcher::DestroyWatcher(std::nullopt);
  // Both static tables are gone, not just emptied, so they must be tested before they are used.
  EXPECT_FALSE(XMethodWatcher::watcherList);
  EXPECT_FALSE(XMethodWatcher::watcherMsgList);
  XMethodWatcher::WatchMethodTimeUsed("b", "", false, 0, 0);  // builds them again, starts anew
  EXPECT_TRUE(XMethodWatcher::watcherList && XMethodWatcher::watcherMsgList);
  EXPECT_EQ(XMethodWatcher::watcherList->count("b"), 1u);
}

}  // namespace
