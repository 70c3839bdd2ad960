#pragma once
// The binding registry: builds the script interface of one state in one pass (the module tree,
// every registered class and enumeration, the delegate constructors and the classes opened on
// first use) and logs how long that took.

#include <string>
#include <utility>
#include <vector>

#include "core/script/ScriptClass.h"

class LuaBinder {
 public:
  using Wrapper = void (*)(script::Registrar&);

  // One module of the tree, in registration order.
  struct ModuleRow {
    int number;
    const char* name;  // its last name part; null for the global table
    int inside;        // the enclosing module's number, 0 for the global table
    std::vector<Wrapper> classes;
    std::vector<std::pair<const char*, lua_CFunction>> ctors;
  };
  // A class announced under its full dotted name and registered when first used.
  struct PreloadRow {
    const char* fullName;
    lua_CFunction opener;
    script::TypeIdT (*type)();
  };

  static void Bind(script::State& state);

  static const std::vector<ModuleRow>& Modules();
  static const std::vector<PreloadRow>& Preloads();
  // The dotted path of a module row ("" for the global table).
  static std::string ModulePath(int number);
};
