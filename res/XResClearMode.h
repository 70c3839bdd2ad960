#pragma once
// XResClearMode: how a release or clear treats a bundle; passed as the `ret` of releases and
// destroy steps, where other values (-1 for a failed load) travel too.

#include <cstdint>
#include <string>

enum class XResClearMode : int32_t {
  Error = -1,
  ForceClear = 0,
  SceneClear = 1,
  FreeClear = 2,
  DestroyClear = 11
};

// The enumerator's name, or the number for a value without one (as the bundle log writes them).
inline std::string XResClearModeName(int32_t mode) {
  switch (mode) {
    case -1:
      return "Error";
    case 0:
      return "ForceClear";
    case 1:
      return "SceneClear";
    case 2:
      return "FreeClear";
    case 11:
      return "DestroyClear";
    default:
      return std::to_string(mode);
  }
}
