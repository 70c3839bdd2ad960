/*
 * Finds shaders by name, builds materials on them and switches clip keywords on those materials. A
 * lookup tries the engine's set first, then maps the shader name to a file name through the list
 * asset and loads that file from the bundle; whichever route succeeds, the shader must also pass
 * the support check. The clip operations share one table, which links each keyword to the material
 * properties that go with it, so adding a clip mode means adding a row there.
 */
#include "render/XShaderUtility.h"

#include "core/XEngineVarient.h"
#include "engine/Object.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"
#include "res/XResourceInterface.h"
#include "res/XShaderAsset.h"

const std::vector<std::pair<std::string, XShaderUtility::ClipFields>>& XShaderUtility::KeyDefDict_AlphaClip() {
  // A function-local static is built on the first call and stays in place, so the references and
  // pointers handed out from it remain valid between calls.
  static const std::vector<std::pair<std::string, ClipFields>> table = {
      {"XALPHACLIP_RECT", {{"enable", "_XAlphaClip_Rect_Enable"}, {"vector", "_XAlphaClipRect_world"}}},
      {"XWORLDCLIP_RADIAL360",
       {{"enable", "_XWorldClipRadial360_enable"},
        {"vector", "_XWorldClipRadial360_vector"},
        {"amount", "_XWorldClipRadial360_amount"},
        {"clockwise", "_XWorldClipRadial360_clockwise"},
        {"rotate", "_XWorldClipRadial360_rotate"}}},
      {"XWORLDCLIP_RADIAL_CIRCLE",
       {{"enable", "_XWorldClipRadialCircle_enable"}, {"vector", "_XWorldClipRadialCircle_vector"}}},
      {"XWORLDCLIP_RADIAL_UPDOWN180",
       {{"enable", "_XWorldClipRadialUpDown180_enable"},
        {"vector", "_XWorldClipRadialUpDown180_vector"},
        {"amount", "_XWorldClipRadialUpDown180_amount"}}},
      {"XUVCLIP_RADIAL360",
       {{"enable", "_XUVClipRadial360_enable"},
        {"vector", "_XUVClipRadial360_vector"},
        {"amount", "_XUVClipRadial360_amount"},
        {"clockwise", "_XUVClipRadial360_clockwise"},
        {"rotate", "_XUVClipRadial360_rotate"},
        {"uvRect", "_XUVClipRadial360_uvRect"},
        {"uvScale", "_XUVClipRadial360_uvScale"}}},
      {"XUVCLIP_RADIAL_CIRCLE",
       {{"enable", "_XUVClipRadialCircle_enable"},
        {"vector", "_XUVClipRadialCircle_vector"},
        {"uvRect", "_XUVClipRadialCircle_uvRect"},
        {"uvScale", "_XUVClipRadialCircle_uvScale"}}},
  };
  return table;
}

std::shared_ptr<engine::Shader> XShaderUtility::FindShader(const std::optional<std::string>& shaderName) {
  if (!shaderName || shaderName->empty()) return nullptr;
  const std::string& name = *shaderName;
  std::shared_ptr<engine::Shader> shader = engine::Shader::FindShared(name);
  if (!shader) {
    // The Editor resource mode stops here, so a shader missing from the engine's set is reported
    // without touching the bundle.
    if (XEngineVarient::GetResMode() == XResMode::Editor) {
      XLog::LogError("shader lost | ", name);
      return nullptr;
    }
    std::shared_ptr<XShaderAsset> list = XResourceInterface::FindShaderAsset(
        std::nullopt, XEngineConst::BundleName_Shaders, XEngineConst::ShaderAssetName, std::nullopt);
    if (!list) {
      const std::string text = "shader asset lost in bundle | " + XEngineConst::ShaderAssetName;
      XLog::LogError(text);
      XLog::LogStack(text);
      return nullptr;
    }
    // The bundle is addressed by file name, not by shader name, so this translation has to come
    // before the load.
    std::optional<std::string> file = list->FindShaderFileName(name);
    if (!file) {
      XLog::LogError("shader filename lost in bundle | ", name);
      return nullptr;
    }
    shader = XResourceInterface::FindShaderInBundle(std::nullopt, XEngineConst::BundleName_Shaders, *file,
                                                    std::nullopt);
    if (!shader) {
      XLog::LogError("shader lost in bundle | ", name);
      return nullptr;
    }
  }
  // This check sits after both routes, so an unsupported shader counts as missing even when it was
  // found, and CreateMaterial then makes no material.
  if (!shader->isSupported()) {
    XLog::LogError("shader not supported | ", name);
    return nullptr;
  }
  return shader;
}

std::shared_ptr<engine::Material> XShaderUtility::CreateMaterial(const std::optional<std::string>& shaderName) {
  std::shared_ptr<engine::Shader> shader = FindShader(shaderName);
  if (!shader) return nullptr;
  auto mat = engine::Material::Create(std::move(shader));
  mat->set_hideFlags(engine::HideFlags::HideAndDontSave);
  return mat;
}

void XShaderUtility::DestroyMaterial(engine::Material* mat, bool) {
  // Destroying the engine object does not empty the shared pointers that still hold it, which is
  // why holders such as XRenderMatsInfo test IsDestroyed as well as null.
  if (mat) engine::Destroy(mat);
}

int32_t XShaderUtility::GetShaderPropId(int32_t& shaderId, const std::string& propName) {
  // The caller's variable is the cache and must start at -1. Once it is resolved, propName is
  // ignored, so one variable must serve one property name.
  if (shaderId == -1) shaderId = engine::Shader::PropertyToID(propName);
  return shaderId;
}

const XShaderUtility::ClipFields* XShaderUtility::FindClip(const std::string& keyword) {
  // The scan compares whole keywords, case included. The returned pointer leads into the static
  // table, so callers neither own nor free it.
  for (const auto& [k, fields] : KeyDefDict_AlphaClip())
    if (k == keyword) return &fields;
  return nullptr;
}

bool XShaderUtility::IsAlphaClipExist(const engine::Material* mat, const std::string& keyword) {
  if (!mat) return false;
  const ClipFields* fields = FindClip(keyword);
  if (!fields) return false;
  auto enable = fields->find("enable");
  return enable != fields->end() && mat->HasProperty(enable->second);
}

int32_t XShaderUtility::EnableAlphaClip(engine::Material* mat, const std::string& keyword) {
  // Passing this test proves that the material is not null, the keyword is in the table and it has
  // an "enable" field, so the lookup and at() below cannot fail.
  if (!IsAlphaClipExist(mat, keyword)) return -1;
  // The keyword alone decides what counts as enabled. A material whose enable property is already
  // 1 but whose keyword is off still goes through both writes and answers 1.
  if (mat->IsKeywordEnabled(keyword)) return 0;
  mat->SetInt(FindClip(keyword)->at("enable"), 1);
  mat->EnableKeyword(keyword);
  return 1;
}

void XShaderUtility::DisableAlphaClip(engine::Material* mat) {
  if (!mat) return;
  for (const auto& [keyword, fields] : KeyDefDict_AlphaClip()) {
    // The loop goes on after a match because several clip keywords can be on at once. Keywords
    // that are off are skipped, so their enable properties keep their values.
    if (!mat->IsKeywordEnabled(keyword)) continue;
    mat->DisableKeyword(keyword);
    if (auto enable = fields.find("enable"); enable != fields.end()) mat->SetInt(enable->second, 0);
  }
}

std::optional<std::string> XShaderUtility::FieldAlphaClip(const std::string& keyword,
                                                          const std::string& shaderField) {
  // For example, XWORLDCLIP_RADIAL_UPDOWN180 with "amount" gives
  // _XWorldClipRadialUpDown180_amount, while "rotate" gives nothing because that keyword has no
  // such field.
  const ClipFields* fields = FindClip(keyword);
  if (!fields) return std::nullopt;
  auto it = fields->find(shaderField);
  if (it == fields->end()) return std::nullopt;
  return it->second;
}
