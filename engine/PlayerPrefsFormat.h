#pragma once
// Engine-internal: the stored settings file, parsed and written.
//
//   {"int": {"key": 1}, "float": {"key": 0.5}, "string": {"key": "text"}}
//
// One JSON object per value type, each key to its value. On reading, values of the wrong JSON
// type and numbers outside their type's range are skipped; a document that is not an object
// is refused whole.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine::prefs {

using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value>;

std::optional<Values> Parse(std::string_view text);
std::string Serialize(const Values& values);

}  // namespace engine::prefs
