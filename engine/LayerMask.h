#pragma once
// Layer numbers (0..31) and their names; a mask has bit n set for layer n.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  static int GetMask(std::initializer_list<std::string_view> names);
  // Names a project layer (8..31); the built-in names of 0..7 stay.
  static bool SetLayerName(int layer, std::string name);
};

}  // namespace engine
