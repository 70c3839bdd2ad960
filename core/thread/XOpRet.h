#pragma once
// The host form of an operation's result callback, carried by thread events and used by the
// update, extraction and head-image operations.

#include <cstdint>
#include <functional>
#include <string>

class XOpRet {
 public:
  // Result codes of operations, as the scripts see them.
  static constexpr int32_t TimeOut = -2;
  static constexpr int32_t Error = -1;
  static constexpr int32_t ok = 0;
  static constexpr int32_t Executed = 1;
  static constexpr int32_t ProgressTotal = 2;
  static constexpr int32_t Progress = 3;
  static constexpr int32_t ThreadOk = 4;
  static constexpr int32_t DownDone = 11;
  static constexpr int32_t DownOk = 12;
  static constexpr int32_t DownCancel = 13;
  static constexpr int32_t UpDone = 21;
  static constexpr int32_t UpOk = 22;
  static constexpr int32_t UpCancel = 23;
  static constexpr int32_t WorldMap = 111;

  using OpCallback =
      std::function<void(int32_t ret, const std::string& result, float rate, const std::string& target)>;
};
