/*
 * Builds all four paths together on the first getter call and returns references into that one
 * set, so later folder changes go unseen.
 */
#include "core/script/LuaConst.h"

#include "engine/Application.h"
#include "foundation/XEngineConst.h"

namespace {
struct Values {
  std::string luaDir = XEngineConst::GetProjCodeLuaPath();
  std::string toluaDir = XEngineConst::GetProjCodeLua_VatraPath();
  std::string luaResDir = engine::Application::persistentDataPath() + "/" + LuaConst::osDir + "/Lua";
  // Built from luaResDir, so it must stay declared below it: members initialise in declaration
  // order.
  std::string zbsDir = luaResDir + "/mobdebug/";
};
const Values& Get() {
  static const Values values;
  return values;
}
}  // namespace

const std::string& LuaConst::luaDir() { return Get().luaDir; }
const std::string& LuaConst::toluaDir() { return Get().toluaDir; }
const std::string& LuaConst::luaResDir() { return Get().luaResDir; }
const std::string& LuaConst::zbsDir() { return Get().zbsDir; }
