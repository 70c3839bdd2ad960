#pragma once
// XShaderUtility: the one service through which the drawing components get a shader by name and
// make the private materials they draw with. Shaders come from the engine's own set first, then
// (outside the Editor resource mode) from the shader bundle through its shader list asset. Every
// call repeats the lookup and its error line: nothing is cached here, and the resource manager
// answers repeated bundle requests from the loaded bundle.
//
// It also owns the table of clip keywords that UI masks switch on and off on materials, with the
// material property names of each keyword. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Material.h"
#include "engine/Shader.h"

class XShaderUtility {
 public:
  // Keyword -> (field name -> material property name); built once, in table order.
  using ClipFields = std::map<std::string, std::string>;
  static const std::vector<std::pair<std::string, ClipFields>>& KeyDefDict_AlphaClip();

  // The shader, or null (with the error line that says why; none for an empty name).
  static std::shared_ptr<engine::Shader> FindShader(const std::optional<std::string>& shaderName);
  // A new material on FindShader's shader, hidden and never saved; null when there is none. The
  // caller owns it and frees it with DestroyMaterial.
  static std::shared_ptr<engine::Material> CreateMaterial(const std::optional<std::string>& shaderName);
  // Destroys the material at the end of the frame; null is ignored. allowDestroyAsset has no
  // effect.
  static void DestroyMaterial(engine::Material* mat, bool allowDestroyAsset = false);
  // Resolves shaderId when it is -1; returns it.
  static int32_t GetShaderPropId(int32_t& shaderId, const std::string& propName);

  // The clip operations do nothing with a null material (answering false, -1 or nothing).
  static bool IsAlphaClipExist(const engine::Material* mat, const std::string& keyword);
  // -1: keyword not in the table, no "enable" field or no such property on the material;
  // 0: already enabled (nothing changes); 1: enable property set to 1, then the keyword enabled.
  static int32_t EnableAlphaClip(engine::Material* mat, const std::string& keyword);
  // Every enabled keyword of the table: disabled, and its enable property set to 0.
  static void DisableAlphaClip(engine::Material* mat);
  static std::optional<std::string> FieldAlphaClip(const std::string& keyword, const std::string& shaderField);

 private:
  static const ClipFields* FindClip(const std::string& keyword);
};
