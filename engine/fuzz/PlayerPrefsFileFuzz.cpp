// The stored settings file: any bytes parse or are refused, and what parses survives a rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/PlayerPrefsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto values = engine::prefs::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!values) return 0;
  auto again = engine::prefs::Parse(engine::prefs::Serialize(*values));
  if (!again) std::abort();
  // Invalid UTF-8 is replaced on writing, which may merge keys, never add one.
  if (again->size() > values->size()) std::abort();
  return 0;
}
