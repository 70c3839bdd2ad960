#pragma once
// The project's sorting layers: renderers and canvases name one, and draw in layer order, then
// by their order within it. A layer's id is its position in the list; "Default" (id 0) until the
// project sets its list. Main thread, at start-up.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayer {
 public:
  static const std::vector<std::string>& layers();
  // An empty list keeps the default one.
  static void SetLayers(std::vector<std::string> names);
  // The id of the name, or -1 when the project has no such layer.
  static int NameToID(std::string_view name);
  // The name of the id, or empty.
  static std::string IDToName(int id);
  // The layer's order value: layers draw from the lowest value up. 0 for an unknown layer.
  static int GetLayerValueFromID(int id);
  static int GetLayerValueFromName(std::string_view name);
};

}  // namespace engine
