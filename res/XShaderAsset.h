#pragma once
// XShaderAsset: the shader list of the shader bundle, stored there under the asset name
// "shaderAsset". Shader files sit in the bundle under asset paths that differ from the shader
// names; the two stored lists, parallel, map each name to its file.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/DataAsset.h"

class XShaderAsset : public engine::DataAsset {
 public:
  // Shader names as the shaders declare them, and at the same positions their asset paths;
  // none when the stored asset has no such list.
  std::optional<std::vector<std::string>> shaderNameList;
  std::optional<std::vector<std::string>> shaderFileNameList;

  // The asset path of the shader, or none. The first call builds the name table and keeps it
  // for the asset's lifetime: filled pair by pair in list order (a name listed twice keeps its
  // first file) only when both lists exist, are equally long and not empty; otherwise it stays
  // empty for good.
  std::optional<std::string> FindShaderFileName(const std::string& shaderName);

 private:
  std::optional<std::unordered_map<std::string, std::string>> shaderNameToFileName;
};
