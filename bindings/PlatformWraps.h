#pragma once
// Script classes of the platform bridges (module Tovrin): the facade, the channel SDK, the
// mini-game layer, the gallery and the browser arguments; and the callback types scripts hand
// to the gallery and the mini-game clipboard.

#include <memory>
#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/Texture2D.h"

namespace script {
class Registrar;
}

namespace bindings {

struct PlatformDelegate {
  struct OnClipboardGetTag;
  struct OnClipboardSetTag;
  struct ActionTexture2DTag;
  struct ActionTexture2DsTag;
  // XWxMiniClipboard's own callback types.
  using OnClipboardGet = script::Delegate<void(std::string data), OnClipboardGetTag>;
  using OnClipboardSet = script::Delegate<void(), OnClipboardSetTag>;
  // The base library's callbacks of a 2D texture and of a 2D texture array (a null texture, or a
  // null entry, reaches the script as nil).
  using Action_Texture2D =
      script::Delegate<void(std::shared_ptr<engine::Texture2D> texture), ActionTexture2DTag>;
  using Action_Texture2Ds =
      script::Delegate<void(std::vector<std::shared_ptr<engine::Texture2D>> textures), ActionTexture2DsTag>;
};

void Wrap_ZelmoraWrap(script::Registrar& r);
void Wrap_XSDKConst(script::Registrar& r);
void Wrap_XSDKManager(script::Registrar& r);
void Wrap_XWxMini(script::Registrar& r);
void Wrap_XWxMiniPlayerPrefs(script::Registrar& r);
void Wrap_XWxMiniClipboard(script::Registrar& r);
void Wrap_XNativeGallery(script::Registrar& r);
void Wrap_XCefBrowserArgs(script::Registrar& r);

}  // namespace bindings
