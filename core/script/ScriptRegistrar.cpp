// The module tree and the preloaded classes.

#include <unordered_map>

#include "core/script/ScriptClass.h"

namespace script {

namespace {

// Full module name for a preloaded type. AddPreload fills the map and OpenPreloadedType takes the
// name for require from it; adding a type again replaces its name.
std::unordered_map<TypeIdT, std::string>& Preloads() {
  static std::unordered_map<TypeIdT, std::string> map;
  return map;
}

}  // namespace

namespace detail {

int OpenPreload(lua_State* L, const char* fullName, void (*reg)(Registrar&), TypeIdT type) {
  std::string err;
  try {
    State& state = *State::Main();
    {
      // The inner block ends the registrar before the class table is pushed: its destructor resets
      // the stack to the height it found, which on the same Lua thread would drop the result.
      Registrar r(state);
      r.BeginModule(nullptr);
      std::string path = fullName ? fullName : "";
      size_t start = 0;
      // Opens the enclosing modules only: for "A.B.C" the loop opens A, then B, and leaves C,
      // which has no dot after it, to reg.
      for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1)
        r.BeginModule(path.substr(start, dot - start).c_str());
      reg(r);
    }
    const ClassSlot* slot = state.FindSlot(type);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot ? slot->table : LUA_NOREF);
    return 1;
  } catch (const std::exception& e) {
    err = e.what();
  }
  return RaiseCaught(L, err);
}

// Opens a preloaded class the first time one of its objects is pushed.
void OpenPreloadedType(lua_State* L, TypeIdT type) {
  auto it = Preloads().find(type);
  if (it == Preloads().end()) return;
  int top = lua_gettop(L);
  lua_getglobal(L, "require");
  lua_pushstring(L, it->second.c_str());
  // A failed require leaves its message on the stack and is not reported; lua_settop drops it, so
  // the stack height is the same either way.
  lua_pcall(L, 1, 0, 0);
  lua_settop(L, top);
}

}  // namespace detail

// ---- Registrar -------------------------------------------------------------------------------
Registrar::Registrar(State& state) : mState(state), mL(state.L()), mBaseTop(lua_gettop(state.L())) {}

Registrar::~Registrar() { lua_settop(mL, mBaseTop); }

void Registrar::BeginModule(const char* name) {
  if (!name) {
    lua_pushvalue(mL, LUA_GLOBALSINDEX);
    mModules.push_back({lua_gettop(mL), ""});
    return;
  }
  int parent = mModules.empty() ? LUA_GLOBALSINDEX : mModules.back().index;
  lua_pushstring(mL, name);
  lua_rawget(mL, parent);
  // An existing table is reused, so several registrations can add to one module; a value of
  // another kind under that name is replaced.
  if (!lua_istable(mL, -1)) {
    lua_pop(mL, 1);
    lua_newtable(mL);
    lua_pushstring(mL, name);
    lua_pushvalue(mL, -2);
    lua_rawset(mL, parent);
  }
  mModules.push_back({lua_gettop(mL), name});
}

void Registrar::EndModule() {
  if (mModules.empty()) return;
  // Cuts the stack just below the module's table, which also drops whatever was pushed above it.
  lua_settop(mL, mModules.back().index - 1);
  mModules.pop_back();
}

std::string Registrar::ModulePath() const {
  std::string path;
  for (const auto& m : mModules) {
    if (m.name.empty()) continue;
    if (!path.empty()) path += '.';
    path += m.name;
  }
  return path;
}

void Registrar::Function(const char* name, lua_CFunction f) {
  int module = mModules.empty() ? LUA_GLOBALSINDEX : mModules.back().index;
  detail::SetField(mL, module, name, f);
}

void Registrar::AddPreload(const std::string& fullName, lua_CFunction opener, TypeIdT type) {
  lua_getglobal(mL, "package");
  lua_getfield(mL, -1, "preload");
  lua_pushcfunction(mL, opener);
  lua_setfield(mL, -2, fullName.c_str());
  lua_pop(mL, 2);
  Preloads()[type] = fullName;
  AnnounceEngineType(type, fullName);
}

}  // namespace script
