#pragma once
// A held script function as thread events see it. The script host supplies the implementation
// (a counted script-function reference called through its asynchronous call form), so this layer
// never depends on the script runtime.
//
// Contract for implementations: CallAsync and Release run on the main thread only; the destructor
// may run on any thread (an event dropped on a worker) and must not touch the script state there.

#include <cstdint>
#include <memory>
#include <string>

class XThreadLuaFunction {
 public:
  virtual ~XThreadLuaFunction() = default;
  // Released or never bound: a call does nothing.
  virtual bool IsMissing() const = 0;
  // Calls the function with (ret, result, rate, target) inside a per-frame task, so a script error
  // ends that task instead of reaching the caller; nothing happens when no script host runs.
  virtual void CallAsync(int32_t ret, const std::string& result, float rate, const std::string& target) = 0;
  // Gives the reference back; the function counts as missing afterwards.
  virtual void Release() = 0;
};

using XThreadLuaFunc = std::shared_ptr<XThreadLuaFunction>;
