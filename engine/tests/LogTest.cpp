/*
 * Checks that log lines reach a capture with their type and in order, that none is lost when
 * threads log at once, and that a handler may log.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ConsoleLog, CaptureSeesEachTypeInOrder) {
  engine::LogCapture capture;
  engine::Debug::Log("one");
  engine::Debug::LogWarning("two");
  engine::Debug::LogError("three");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].type, engine::LogType::Log);
  EXPECT_EQ(lines[1].type, engine::LogType::Warning);
  EXPECT_EQ(lines[2].type, engine::LogType::Error);
  EXPECT_EQ(capture.Texts(engine::LogType::Warning), std::vector<std::string>{"two"});
}

TEST(ConsoleLog, LogsFromManyThreadsAreAllDelivered) {
  engine::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) engine::Debug::Log("line");
    });
  }
  for (auto& t : threads) t.join();
  // 8 threads x 200 lines; all are joined before counting.
  EXPECT_EQ(capture.Lines().size(), 1600u);
}

TEST(ConsoleLog, HandlerThatLogsDoesNotDeadlock) {
  engine::LogCapture capture;
  bool inside = false;
  int id = engine::Debug::AddLogHandler([&](std::string_view, std::string_view, engine::LogType) {
    // Keeps the handler from answering its own nested line.
    if (inside) return;
    inside = true;
    engine::Debug::Log("nested");
    inside = false;
  });
  engine::Debug::Log("outer");
  // The handler refers to locals of this test, so it must not outlive them.
  engine::Debug::RemoveLogHandler(id);
  EXPECT_TRUE(capture.Contains("nested"));
}

}  // namespace
