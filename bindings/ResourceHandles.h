#pragma once
// Script values of the resource classes that have no script class of their own: bundle records
// and asset requests travel as opaque handles that scripts can only hand back, and a dictionary
// of strings (optional: nil) as a plain table.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/script/ScriptClass.h"
#include "engine/AssetBundle.h"
#include "res/XResource.h"

namespace bindings {

// Bundle records and asset requests have no script class: scripts hold them as opaque handles
// they can only hand back.
template <class T>
struct Handle {
  std::shared_ptr<T> ptr;
};
template <class T>
const char* HandleKind();
template <>
inline const char* HandleKind<XResource>() {
  return "Zelmora.XResource";
}
template <>
inline const char* HandleKind<engine::AssetBundleRequest>() {
  return "Zelmora.AssetBundleRequest";
}

// A dictionary of strings, nil or a plain table.
struct StringMap {
  std::optional<std::map<std::string, std::string>> map;
};

}  // namespace bindings

namespace script {

template <class T>
struct HandleTraits {
  struct Box {
    std::shared_ptr<T> ptr;
  };
  static Box* At(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Box) || !lua_getmetatable(L, idx))
      return nullptr;
    luaL_getmetatable(L, bindings::HandleKind<T>());
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
  }
  static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || At(L, idx); }
  static bindings::Handle<T> Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    Box* box = At(L, idx);
    if (!box) detail::ThrowType(L, idx, bindings::HandleKind<T>() + 8);
    return {box->ptr};
  }
  static void Push(lua_State* L, const bindings::Handle<T>& v) {
    if (!v.ptr) {
      lua_pushnil(L);
      return;
    }
    void* mem = lua_newuserdata(L, sizeof(Box));
    new (mem) Box{v.ptr};
    if (luaL_newmetatable(L, bindings::HandleKind<T>())) {
      lua_pushcfunction(L, [](lua_State* S) {
        static_cast<Box*>(lua_touserdata(S, 1))->~Box();
        return 0;
      });
      lua_setfield(L, -2, "__gc");
      lua_pushstring(L, bindings::HandleKind<T>() + 8);
      lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
  }
};
template <>
struct Traits<bindings::Handle<XResource>> : HandleTraits<XResource> {};
template <>
struct Traits<bindings::Handle<engine::AssetBundleRequest>> : HandleTraits<engine::AssetBundleRequest> {};

template <>
struct Traits<bindings::StringMap> {
  static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || lua_istable(L, idx); }
  static bindings::StringMap Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
    std::map<std::string, std::string> map;
    const int t = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
      map[Traits<std::string>::Check(L, -2)] = Traits<std::string>::Check(L, -1);
      lua_pop(L, 1);
    }
    return {std::move(map)};
  }
  static void Push(lua_State* L, const bindings::StringMap& v) {
    if (!v.map) {
      lua_pushnil(L);
      return;
    }
    lua_createtable(L, 0, static_cast<int>(v.map->size()));
    for (const auto& [k, s] : *v.map) {
      Traits<std::string>::Push(L, k);
      Traits<std::string>::Push(L, s);
      lua_rawset(L, -3);
    }
  }
};

}  // namespace script
