#pragma once
// Real-time sources of the frame loop: a manual clock that tests advance, the wall clock the
// player runs on.

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary fixed start.
  virtual double Now() const = 0;
};

class ManualClock final : public Clock {
 public:
  double Now() const override { return mNow; }
  void Advance(double seconds) { mNow += seconds; }

 private:
  double mNow = 0.0;
};

class WallClock final : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
  }

 private:
  std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

}  // namespace engine
