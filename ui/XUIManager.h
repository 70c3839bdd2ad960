#pragma once
// XUIManager: the UI's manager. Its creation sets its registry name and class-wide instance and
// gets or adds the sprite-atlas listener on its own object; its destruction stops its tasks and
// undoes that. It gets no initialisation call.

#include <optional>
#include <string>

#include "core/XManagerName.h"
#include "core/XUManager.h"

class XUIManager : public XUManager {
 public:
  static XUIManager* Instance() { return gInstance; }
  // The shader of that name ("QV/UI/Default" for none), found through XShaderUtility, becomes
  // the shader of the toolkit's default canvas material; a shader that is not found changes
  // nothing.
  static void SetUIDefaultMaterial(const std::optional<std::string>& shaderName);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The sprite-atlas listener of the atlas late binding, got or added on this object.
  void AddSpriteAtlasListener();

  static inline XUIManager* gInstance = nullptr;
};
