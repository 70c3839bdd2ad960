#pragma once
// XUIMeta: the UI root's table of named materials ("XUIRoot" carries it). Two parallel lists,
// entry i of one belonging to entry i of the other, filled by the scene data or AddMaterial.

#include <memory>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"

class XUIMeta : public engine::MonoBehaviour {
 public:
  std::vector<std::string> matNameList;
  std::vector<std::shared_ptr<engine::Material>> matList;

  void Clear();
  void AddMaterial(const std::string& name, std::shared_ptr<engine::Material> material);
  // The material at the first index of `name`, or none.
  std::shared_ptr<engine::Material> FindMaterial(const std::string& name) const;
  // FindMaterial of the table on the UI root object; none without one.
  static std::shared_ptr<engine::Material> DoFindMaterial(const std::string& name);
};
