/*
 * Resolves shader names to asset paths through a table built from two parallel lists on first use.
 */
#include "res/XShaderAsset.h"


std::optional<std::string> XShaderAsset::FindShaderFileName(const std::string& shaderName) {
  if (!shaderNameToFileName) {
    // Engaged before the lists are checked, so even unusable lists are examined only once.
    shaderNameToFileName.emplace();
    if (shaderNameList && shaderFileNameList && shaderNameList->size() == shaderFileNameList->size() &&
        !shaderNameList->empty()) {
      for (std::size_t i = 0; i < shaderNameList->size(); ++i)
        shaderNameToFileName->emplace((*shaderNameList)[i], (*shaderFileNameList)[i]);
    }
  }
  auto it = shaderNameToFileName->find(shaderName);
  if (it == shaderNameToFileName->end()) return std::nullopt;
  return it->second;
}
