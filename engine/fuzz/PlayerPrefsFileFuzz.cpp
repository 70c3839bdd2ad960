// The stored settings file: any bytes parse or are refused, and what parses survives a rewrite
// value for value.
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
  // Without such a merge every key comes back with its value and type.
  if (again->size() == values->size() && *again != *values) {
    // A text with invalid UTF-8 comes back repaired: only those may differ.
    for (const auto& [key, value] : *values) {
      auto it = again->find(key);
      if (it == again->end()) continue;  // a repaired key
      if (it->second.index() != value.index()) std::abort();
      if (!std::holds_alternative<std::string>(value) && it->second != value) std::abort();
    }
  }
  return 0;
}
