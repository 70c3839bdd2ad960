#pragma once
// XLuaBehaviour: binds a window table to a scene object and relays the window's life-cycle to
// it: "XAwake" at creation, "XStart" before the first frame, "XOnDestroy" at destruction.

#include <string>

#include "core/script/ScriptState.h"
#include "engine/MonoBehaviour.h"

namespace engine {
class GameObject;
}

class XLuaBehaviour : public engine::MonoBehaviour {
 public:
  // Binds the table to the object; an old binding's component is destroyed first (its table gets
  // "XOnDestroy" when the engine destroys it). The new component is added before the table is
  // stored, so its creation callback finds no table.
  static void BindLua_LXWnd(engine::GameObject* obj, const script::LuaTablePtr& luaTable);

  // Calls the window table's function with the table as its only argument; a script error
  // reaches the caller.
  void CallWndFunc(const std::string& funcName);

  script::LuaTablePtr mLXWnd;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
