#pragma once
// Shared fixtures of the thread framework tests: a recording script function, bounded waiting,
// and a queue that is open for the test's duration.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadEventQueue.h"
#include "core/thread/XThreadLuaFunction.h"

namespace thread_test {

// Appends "lua:<ret>" per call and "release" per release to a shared journal.
class RecordingLuaFunction : public XThreadLuaFunction {
 public:
  explicit RecordingLuaFunction(std::vector<std::string>& journal) : mJournal(journal) {}
  bool IsMissing() const override { return mReleased; }
  void CallAsync(int32_t ret, const std::string& result, float rate, const std::string& target) override {
    (void)rate;
    mJournal.push_back("lua:" + std::to_string(ret) + ":" + result + ":" + target);
  }
  void Release() override {
    mReleased = true;
    mJournal.push_back("release");
  }

 private:
  std::vector<std::string>& mJournal;
  bool mReleased = false;
};

// Waits until `done` holds, polling; false after `limit`.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Opens the event queue (as a live thread manager does) and empties it afterwards.
class OpenQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    XThreadEventQueue::Open();
    XThreadBase::SetErrorPause(std::chrono::milliseconds(1));
  }
  void TearDown() override { XThreadEventQueue::Close(); }
};

}  // namespace thread_test
