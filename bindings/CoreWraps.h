#pragma once
// Class wrappers of the application core's script-visible classes (module Tovrin), and the
// callback types scripts make for them.

#include <cstdint>
#include <string>

#include "core/script/ScriptDelegate.h"

namespace script {
class Registrar;
}

namespace bindings {

// The launcher's focus and pause handlers as script callbacks (Tovrin.ZelmoraLauncher).
struct LauncherDelegate {
  struct ZelmoraOnFocusTag;
  struct ZelmoraPauseTag;
  using ZelmoraOnFocus = script::Delegate<void(float focusLostTime), ZelmoraOnFocusTag>;
  using ZelmoraPause = script::Delegate<void(bool isPause), ZelmoraPauseTag>;
};

// An operation's result callback as a script callback (Tovrin.XOpRet.OpCallback); the wrappers
// turn it into the native XOpRet::OpCallback.
struct OpRetDelegate {
  struct OpCallbackTag;
  using OpCallback =
      script::Delegate<void(int32_t ret, std::string result, float rate, std::string target), OpCallbackTag>;
};

void Wrap_XEngine(script::Registrar& r);
void Wrap_XEngineVarient(script::Registrar& r);
void Wrap_XLuaBehaviour(script::Registrar& r);
void Wrap_XSortingLayer(script::Registrar& r);
void Wrap_XResMode(script::Registrar& r);
void Wrap_XLuaManager(script::Registrar& r);
void Wrap_XThreadManager(script::Registrar& r);
void Wrap_ZelmoraLauncher(script::Registrar& r);
void Wrap_XThreadObj(script::Registrar& r);
void Wrap_XWebRet(script::Registrar& r);
void Wrap_XOpRet(script::Registrar& r);
}  // namespace bindings
