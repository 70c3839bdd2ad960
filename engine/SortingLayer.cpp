/*
 * Keeps the layer names in one static list and turns names into positions and back.
 */
#include "engine/SortingLayer.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<std::string>& Layers() {
  static std::vector<std::string> layers{"Default"};
  return layers;
}

}  // namespace

const std::vector<std::string>& SortingLayer::layers() { return Layers(); }

void SortingLayer::SetLayers(std::vector<std::string> names) {
  // The list is never left empty, so 0, the value given for unknown layers, is always a real
  // position.
  if (names.empty()) names = {"Default"};
  Layers() = std::move(names);
}

// With duplicate names the first one wins.
int SortingLayer::NameToID(std::string_view name) {
  const auto& l = Layers();
  auto it = std::find(l.begin(), l.end(), name);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

std::string SortingLayer::IDToName(int id) {
  const auto& l = Layers();
  return id >= 0 && id < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(id)] : std::string();
}

int SortingLayer::GetLayerValueFromID(int id) {
  // A layer's id is its place in the list, which is also its order.
  return id >= 0 && id < static_cast<int>(Layers().size()) ? id : 0;
}

// An unknown name goes through as -1 and comes out as 0, so it draws with the first layer,
// whatever that is called.
int SortingLayer::GetLayerValueFromName(std::string_view name) { return GetLayerValueFromID(NameToID(name)); }

}  // namespace engine
