#pragma once
// The engine's own usage-reporting services (analytics, device statistics, performance
// reporting). On Linux nothing is sent anywhere; the switches are kept so that the client's
// start-up can turn them off and tests can see it did. All start switched on, as in a fresh
// engine.

#include <atomic>

namespace zplatform {

struct EngineReporting {
  static inline std::atomic<bool> initializeOnStartup{true};
  static inline std::atomic<bool> analyticsEnabled{true};
  static inline std::atomic<bool> deviceStatsEnabled{true};
  static inline std::atomic<bool> performanceReportingEnabled{true};
};

}  // namespace zplatform
