#pragma once
// XUIManager (shell): registers and goes like a manager; it gets no initialisation call. Beside
// that only the default UI material's shader so far; the UI framework fills in the rest.

#include <optional>
#include <string>

#include "core/XManagerName.h"
#include "core/XUManager.h"

class XUIManager : public XUManager {
 public:
  static XUIManager* Instance() { return gInstance; }
  static inline XUIManager* gInstance = nullptr;

  // The shader of that name ("QV/UI/Default" for none), found through XShaderUtility, becomes
  // the shader of the toolkit's default canvas material; a shader that is not found changes
  // nothing.
  static void SetUIDefaultMaterial(const std::optional<std::string>& shaderName);

 protected:
  void Awake() override {
    mManagerName = XManagerName::UI;
    XUManager::Awake();
    gInstance = this;
  }
  void OnDestroy() override {
    OnDestroyBefore();
    if (gInstance == this) gInstance = nullptr;
    XUManager::OnDestroy();
  }
};
