#pragma once
// The run statuses that behaviour-tree nodes exchange, the trace flags, and the constant tables
// published to the scripts.

#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/XKVPair.h"

// Run status: the result of the run operations.
struct XBTRunStatus {
  static constexpr int32_t Error = -1;
  static constexpr int32_t None = 0;
  static constexpr int32_t Working = 1;
  static constexpr int32_t Success = 2;
  static constexpr int32_t Failure = 3;
};

// Trace flags; stored and published, no node writes a trace.
enum class XBehavTreeLogLevel : int32_t {
  LogNone = 1,
  LogTreeBegin = 2,
  LogEvaluate = 4,
  LogPass = 8,
  LogCond = 16,
  LogRun = 32,
  LogRunEnd = 64,
  LogEnter = 128,
  LogExecute = 256,
  LogExit = 512,
  LogSelector = 1024,
  LogSequence = 2048,
  LogParallelOr = 4096,
  LogParallelAnd = 8192,
  LogIfElse = 16384,
  LogTaskDebug = 32650,  // not a power of two
  LogAll = 65535,
};

class XBehavTreeConst {
 public:
  // The five statuses in the order Error, None, Working, Success, Failure (id and name).
  static std::vector<XKVPair> BTRunStatusList;
  static std::map<int32_t, std::string> BTRunStatusIdNameDict;
  // The four node bases (name and class).
  static std::vector<XKVPair> BTNodeBaseList;
  static std::map<std::string, const std::type_info*> BTNodeBaseNameTypeDict;
};
