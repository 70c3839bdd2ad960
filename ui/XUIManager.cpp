#include "ui/XUIManager.h"

#include "engine/ui/Canvas.h"
#include "render/XShaderUtility.h"

void XUIManager::SetUIDefaultMaterial(const std::optional<std::string>& shaderName) {
  auto shader = XShaderUtility::FindShader(shaderName.value_or("QV/UI/Default"));
  if (shader) engine::Canvas::GetDefaultCanvasMaterial()->set_shader(std::move(shader));
}
