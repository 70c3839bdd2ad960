/*
 * Keeps the class-wide UI manager instance and swaps the shader of the default canvas material.
 */
#include "ui/XUIManager.h"

#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/ui/Canvas.h"
#include "render/XShaderUtility.h"
#include "res/XUISpriteAtlasListener.h"

void XUIManager::Awake() {
  mManagerName = XManagerName::UI;
  XUManager::Awake();
  gInstance = this;
  AddSpriteAtlasListener();
}

void XUIManager::OnDestroy() {
  OnDestroyBefore();
  // A newer manager may have taken the instance over in its Awake; destroying the older one must
  // not clear it.
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

void XUIManager::AddSpriteAtlasListener() { XUISpriteAtlasListener::Get(gameObject(), true); }

void XUIManager::SetUIDefaultMaterial(const std::optional<std::string>& shaderName) {
  auto shader = XShaderUtility::FindShader(shaderName.value_or("QV/UI/Default"));
  if (shader) engine::Canvas::GetDefaultCanvasMaterial()->set_shader(std::move(shader));
}
