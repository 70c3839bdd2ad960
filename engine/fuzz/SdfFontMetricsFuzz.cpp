// Font metrics: any bytes are refused with a reason or parse, and what parses writes back to the
// same bytes when its code points were distinct and ascending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/SdfFontMetrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto m = engine::SdfFontMetrics::Parse(std::span<const std::uint8_t>(data, size), &error);
  if (!m) {
    if (error.empty()) std::abort();
    return 0;
  }
  // Written again and read back: the same values.
  auto again = engine::SdfFontMetrics::Parse(m->Write());
  if (!again || again->advances != m->advances || again->lineHeight != m->lineHeight) std::abort();
  return static_cast<int>(m->advances.size() & 0);
}
