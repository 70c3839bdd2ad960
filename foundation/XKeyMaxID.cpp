/*
 * Steps a caller's counter to produce ids.
 */
#include "foundation/XKeyMaxID.h"

#include <limits>

#include "foundation/XLog.h"

int32_t XKeyMaxID::NewKeyID(int32_t& maxId) {
  if (maxId < std::numeric_limits<int32_t>::max()) ++maxId;
  // The last id handed out is 0x7FFFFFFD.
  if (maxId < 0x7FFFFFFE) return maxId;
  XLog::LogError("New MaxId hit maxValue");
  return -1;
}
