#pragma once
// The host form of an operation's result callback, carried by thread events and used by the
// update, extraction and head-image operations.

#include <cstdint>
#include <functional>
#include <string>

class XOpRet {
 public:
  using OpCallback = std::function<void(int32_t ret, const std::string& result, float rate, const std::string& target)>;
};
