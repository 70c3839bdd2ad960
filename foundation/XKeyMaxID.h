#pragma once
// XKeyMaxID: a caller-held id counter.

#include <cstdint>

class XKeyMaxID {
 public:
  static void ResetKeyMaxId(int32_t& maxId, int32_t beginV) { maxId = beginV; }
  // The next id, or -1 (with the error "New MaxId hit maxValue") once the counter reaches
  // 0x7FFFFFFE. The counter stops at the largest int32 instead of overflowing.
  static int32_t NewKeyID(int32_t& maxId);
};
