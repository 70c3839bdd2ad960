/*
 * Converts std::map values to Lua tables and back through specialisations of script::Traits, one
 * for each wrapper type. Both hand the work to PushMap and ReadMap, which call themselves again
 * when a map's values are maps too. Keys and other values go through their own Traits, so a map
 * type works here once those exist.
 */
#pragma once
// Maps as plain script tables (nested maps as nested tables), for the id and name tables that
// scripts read and replace: ScriptMap<M> is a copy of a map, ScriptMaybeMap<M> one that may be
// absent (nil both ways).

#include <map>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/script/ScriptStack.h"

namespace bindings {

template <class M>
struct ScriptMap {
  M map;
};

template <class M>
struct ScriptMaybeMap {
  std::optional<M> map;
};

namespace detail {
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class Map>
void PushMap(lua_State* L, const Map& m) {
  lua_createtable(L, 0, static_cast<int>(m.size()));
  for (const auto& [k, v] : m) {
    script::Traits<typename Map::key_type>::Push(L, k);
    if constexpr (IsMap<typename Map::mapped_type>::value)
      PushMap(L, v);
    else
      script::Traits<typename Map::mapped_type>::Push(L, v);
    // Key and value lie above the table, which puts it at -3. An empty map leaves an empty table,
    // not nil.
    lua_settable(L, -3);
  }
}

template <class Map>
Map ReadMap(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) script::detail::ThrowType(L, idx, "table");
  Map out;
  lua_pushnil(L);
  // lua_next needs the previous key on top, so each round pops only the value. idx must be
  // absolute, as the stack grows here.
  while (lua_next(L, idx) != 0) {
    typename Map::mapped_type value;
    if constexpr (IsMap<typename Map::mapped_type>::value)
      value = ReadMap<typename Map::mapped_type>(L, lua_gettop(L));
    else
      value = script::Traits<typename Map::mapped_type>::Check(L, -1);
    out.emplace(script::Traits<typename Map::key_type>::Check(L, -2), std::move(value));
    lua_pop(L, 1);
  }
  return out;
}
}  // namespace detail

}  // namespace bindings

namespace script {

template <class M>
struct IsLibraryType<bindings::ScriptMap<M>> : std::true_type {};
template <class M>
struct IsLibraryType<bindings::ScriptMaybeMap<M>> : std::true_type {};

template <class M>
struct Traits<bindings::ScriptMap<M>> {
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static void Push(lua_State* L, const bindings::ScriptMap<M>& t) { bindings::detail::PushMap(L, t.map); }
  static bindings::ScriptMap<M> Check(lua_State* L, int idx) {
    // With three slots in use, -1 becomes 3 - 1 + 1 = 3, which stays right while ReadMap pushes.
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    return {bindings::detail::ReadMap<M>(L, idx)};
  }
};

template <class M>
struct Traits<bindings::ScriptMaybeMap<M>> {
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_istable(L, idx); }
  static void Push(lua_State* L, const bindings::ScriptMaybeMap<M>& t) {
    if (t.map)
      bindings::detail::PushMap(L, *t.map);
    else
      lua_pushnil(L);
  }
  static bindings::ScriptMaybeMap<M> Check(lua_State* L, int idx) {
    // Nil gives no map, while an empty table gives one that is present but empty.
    if (lua_isnoneornil(L, idx)) return {};
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    return {bindings::detail::ReadMap<M>(L, idx)};
  }
};

}  // namespace script
