#pragma once
// LuaConst: the path settings and switches the script runtime itself reads, fixed at class
// initialisation (on first use, so the engine's folders are known by then).

#include <string>

class LuaConst {
 public:
  static const std::string& luaDir();    // the project's Lua source folder
  static const std::string& toluaDir();  // the runtime's own Lua files below it
  static inline const std::string osDir = "Android";
  static const std::string& luaResDir();  // "{persistent data}/{osDir}/Lua"
  static const std::string& zbsDir();     // luaResDir + "/mobdebug/"
  static inline const bool openLuaSocket = true;
  static inline const bool openLuaDebugger = false;
};
