/*
 * Converts the settings map to and from JSON text. Serialize picks the section from the type a
 * value holds and Parse picks the type from the section, so types survive a round trip.
 */
#include "engine/PlayerPrefsFormat.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine::prefs {

std::optional<Values> Parse(std::string_view text) {
  // The last argument turns exceptions off; bad text comes back as a discarded value instead.
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  auto section = [&doc](const char* name) -> const nlohmann::json* {
    auto it = doc.find(name);
    return it != doc.end() && it->is_object() ? &*it : nullptr;
  };
  Values values;
  if (auto* ints = section("int")) {
    for (auto& [k, v] : ints->items()) {
      // Tested first because is_number_integer() is also true for unsigned numbers, and a huge one
      // would wrap in int64_t. 2147483648 is skipped here.
      if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) values[k] = static_cast<int>(u);
      } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
          values[k] = static_cast<int>(i);
      }
    }
  }
  if (auto* floats = section("float")) {
    for (auto& [k, v] : floats->items()) {
      if (!v.is_number()) continue;
      double d = v.get<double>();
      // Checked as a double, since casting an out-of-range value to float is undefined; 1e39 is
      // skipped.
      if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
        values[k] = static_cast<float>(d);
    }
  }
  // All sections fill one map, so a key found in several keeps the last one read: string over
  // float over int.
  if (auto* strings = section("string"))
    for (auto& [k, v] : strings->items())
      if (v.is_string()) values[k] = v.get<std::string>();
  return values;
}

std::string Serialize(const Values& values) {
  // All three sections are written, even when empty.
  nlohmann::json doc = {{"int", nlohmann::json::object()},
                        {"float", nlohmann::json::object()},
                        {"string", nlohmann::json::object()}};
  for (const auto& [key, value] : values) {
    if (auto* i = std::get_if<int>(&value)) doc["int"][key] = *i;
    if (auto* f = std::get_if<float>(&value)) {
      // Not-a-number and infinities have no JSON form: they are not kept.
      if (std::isfinite(*f)) doc["float"][key] = *f;
    }
    if (auto* t = std::get_if<std::string>(&value)) doc["string"][key] = *t;
  }
  // Invalid UTF-8 in a key or value is replaced rather than failing the whole save.
  return doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine::prefs
