/*
 * Gives the binding templates one shape for these types: Is tells whether a stack value fits,
 * Check converts it or throws, and Push leaves the script form on the stack. The value kinds are
 * copied through a small float array that detail::ValueAt fills and detail::PushValue reads, so
 * the component order must be the same in both directions. The reference kinds copy nothing: Check
 * asks the main state for a registry reference, and Push puts the referenced value back. The
 * engine kinds are compiled in under their ZELMORA_SCRIPT_HAS_ macros, with one macro for all
 * three vectors.
 */
#pragma once
// Script forms of the engine's value kinds (vectors, rotations, colours, rectangles: tables of
// their components with the kind's shared metatable) and of counted references to script
// functions and tables. Part of ScriptStack.h, which includes it.

#include "core/script/ScriptStack.h"

namespace script {

// ---- vector, rotation, colour and rectangle values ---------------------------------------
// Script-side values are tables of their components with the kind's shared metatable.
#ifdef ZELMORA_SCRIPT_HAS_VECTOR
template <>
struct Traits<engine::Vector2> {
  // Runs the same ValueAt test as Check and drops the floats, so the two agree on what fits.
  static bool Is(lua_State* L, int idx) {
    float c[2];
    return detail::ValueAt(L, idx, State::Meta::Vector2, c, 2);
  }
  static engine::Vector2 Check(lua_State* L, int idx) {
    float c[2];
    // The array is uninitialized until ValueAt succeeds, so the code relies on ThrowType not
    // returning.
    if (!detail::ValueAt(L, idx, State::Meta::Vector2, c, 2)) detail::ThrowType(L, idx, "Vector2");
    return {c[0], c[1]};
  }
  static void Push(lua_State* L, const engine::Vector2& v) {
    float c[2] = {v.x, v.y};
    detail::PushValue(L, State::Meta::Vector2, c, 2);
  }
};
template <>
struct Traits<engine::Vector3> {
  static bool Is(lua_State* L, int idx) {
    float c[3];
    return detail::ValueAt(L, idx, State::Meta::Vector3, c, 3);
  }
  static engine::Vector3 Check(lua_State* L, int idx) {
    float c[3];
    if (!detail::ValueAt(L, idx, State::Meta::Vector3, c, 3)) detail::ThrowType(L, idx, "Vector3");
    return {c[0], c[1], c[2]};
  }
  static void Push(lua_State* L, const engine::Vector3& v) {
    float c[3] = {v.x, v.y, v.z};
    detail::PushValue(L, State::Meta::Vector3, c, 3);
  }
};
template <>
struct Traits<engine::Vector4> {
  static bool Is(lua_State* L, int idx) {
    float c[4];
    return detail::ValueAt(L, idx, State::Meta::Vector4, c, 4);
  }
  static engine::Vector4 Check(lua_State* L, int idx) {
    float c[4];
    if (!detail::ValueAt(L, idx, State::Meta::Vector4, c, 4)) detail::ThrowType(L, idx, "Vector4");
    return {c[0], c[1], c[2], c[3]};
  }
  static void Push(lua_State* L, const engine::Vector4& v) {
    float c[4] = {v.x, v.y, v.z, v.w};
    detail::PushValue(L, State::Meta::Vector4, c, 4);
  }
};
#endif
#ifdef ZELMORA_SCRIPT_HAS_QUATERNION
// Quaternion and Vector4 have the same component names x, y, z, w; the Meta passed along is what
// tells them apart here.
template <>
struct Traits<engine::Quaternion> {
  static bool Is(lua_State* L, int idx) {
    float c[4];
    return detail::ValueAt(L, idx, State::Meta::Quaternion, c, 4);
  }
  static engine::Quaternion Check(lua_State* L, int idx) {
    float c[4];
    if (!detail::ValueAt(L, idx, State::Meta::Quaternion, c, 4)) detail::ThrowType(L, idx, "Quaternion");
    return {c[0], c[1], c[2], c[3]};
  }
  static void Push(lua_State* L, const engine::Quaternion& v) {
    float c[4] = {v.x, v.y, v.z, v.w};
    detail::PushValue(L, State::Meta::Quaternion, c, 4);
  }
};
#endif
#ifdef ZELMORA_SCRIPT_HAS_COLOR
template <>
struct Traits<engine::Color> {
  static bool Is(lua_State* L, int idx) {
    float c[4];
    return detail::ValueAt(L, idx, State::Meta::Color, c, 4);
  }
  static engine::Color Check(lua_State* L, int idx) {
    float c[4];
    if (!detail::ValueAt(L, idx, State::Meta::Color, c, 4)) detail::ThrowType(L, idx, "Color");
    return engine::Color(c[0], c[1], c[2], c[3]);
  }
  static void Push(lua_State* L, const engine::Color& v) {
    float c[4] = {v.r, v.g, v.b, v.a};
    detail::PushValue(L, State::Meta::Color, c, 4);
  }
};
#endif
#ifdef ZELMORA_SCRIPT_HAS_RECT
template <>
struct Traits<engine::Rect> {
  static bool Is(lua_State* L, int idx) {
    float c[4];
    return detail::ValueAt(L, idx, State::Meta::Rect, c, 4);
  }
  static engine::Rect Check(lua_State* L, int idx) {
    float c[4];
    if (!detail::ValueAt(L, idx, State::Meta::Rect, c, 4)) detail::ThrowType(L, idx, "Rect");
    // The last two floats are a size, not a second corner: 10, 20, 30, 40 is 30 wide and 40 high.
    return engine::Rect(c[0], c[1], c[2], c[3]);
  }
  static void Push(lua_State* L, const engine::Rect& v) {
    float c[4] = {v.x, v.y, v.width, v.height};
    detail::PushValue(L, State::Meta::Rect, c, 4);
  }
};
#endif

// ---- counted references to script functions and tables ----------------------------------
template <>
struct Traits<LuaFunctionPtr> {
  // nil fits because it converts to a null pointer; an absent argument has type LUA_TNONE and does
  // not fit.
  static bool Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TFUNCTION || t == LUA_TNIL;
  }
  // Each call makes a new reference with one holder, unlike SharedFunction, which gives the same
  // one while it is alive. Main() is used without a null test, so a state must be open.
  static LuaFunctionPtr Check(lua_State* L, int idx) { return State::Main()->ToFunction(L, idx); }
  static void Push(lua_State* L, const LuaFunctionPtr& f) {
    // A reference already released pushes nil by itself, so one value lands on the stack in either
    // branch.
    if (f)
      f->Push(L);
    else
      lua_pushnil(L);
  }
};
template <>
struct Traits<LuaTablePtr> {
  // Looks at the raw type alone, so a Vector3 or another value kind's table fits here too.
  static bool Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TTABLE || t == LUA_TNIL;
  }
  static LuaTablePtr Check(lua_State* L, int idx) { return State::Main()->ToTable(L, idx); }
  static void Push(lua_State* L, const LuaTablePtr& t) {
    if (t)
      t->Push(L);
    else
      lua_pushnil(L);
  }
};

}  // namespace script
