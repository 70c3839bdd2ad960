/*
 * Registers the Bezier, way-curve and way-extrusion classes with the script side. Way paths and
 * cross-sections are handed to scripts as opaque userdata: Push boxes a shared pointer, Check
 * takes it back out, and scripts can only hold the value and pass it on. The Traits
 * specialisations come before the wrappers because the registration templates need them when they
 * are instantiated. The small functions ahead of the Wrap_ functions choose overloads and convert
 * between shared pointers and handles.
 */
#include "bindings/CurveWraps.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/XWayCurveMeta.h"
#include "ai/XWayMeshExtrusion.h"
#include "core/script/ScriptClass.h"
#include "core/script/ScriptStack.h"
#include "engine/AnimationCurve.h"
#include "engine/Material.h"
#include "engine/Vector.h"
#include "ui/XBezier.h"

namespace bindings {
namespace {
// Records the scripts hold without looking into them (a way, a road cross-section): a userdata
// sharing the record, with a metatable scripts cannot take or look into; nil for none.
template <class T>
struct Opaque {
  // Shares ownership of the record; a null pointer stands for none and crosses to scripts as nil.
  std::shared_ptr<T> ptr;
};
// Left undefined in general, so using a record type without its own specialisation fails to
// compile.
template <class T>
struct OpaqueKind;
template <>
struct OpaqueKind<XWayCurveMetaPath> {
  // Serves as the registry key of the metatable. The code below skips the first eight characters,
  // "Zelmora.", to get the name scripts see, so each kind's name must begin with that prefix.
  static constexpr const char* name = "Zelmora.XWayCurveMetaPath";
};
template <>
struct OpaqueKind<XWayMeshExtrusShape2D> {
  static constexpr const char* name = "Zelmora.XWayMeshExtrusShape2D";
};
using WayHandle = Opaque<XWayCurveMetaPath>;
using ShapeHandle = Opaque<XWayMeshExtrusShape2D>;
}  // namespace
}  // namespace bindings

namespace script {
template <class T>
struct CurveOpaqueTraits {
  static constexpr const char* kKind = bindings::OpaqueKind<T>::name;
  // The object that lives inside Lua's memory. Its shared pointer keeps the record alive for as
  // long as the userdata exists.
  struct Box {
    std::shared_ptr<T> ptr;
  };
  static Box* At(lua_State* L, int idx) {
    // Nothing has been pushed when any of these tests fails, since lua_getmetatable pushes only on
    // success, so the early return leaves the stack level.
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Box) || !lua_getmetatable(L, idx))
      return nullptr;
    luaL_getmetatable(L, kKind);
    // Boxes of both kinds have the same size, so it is the metatable that tells a way from a
    // cross-section. If no value of this kind has been pushed yet, the lookup gives nil and the
    // comparison fails.
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
  }
  // An explicit nil matches, but an absent argument does not, whereas Check turns both into an
  // empty handle.
  static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || At(L, idx); }
  static bindings::Opaque<T> Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    Box* box = At(L, idx);
    if (!box) detail::ThrowType(L, idx, kKind + 8);
    // Copies the shared pointer, so the handle stays valid even if the userdata is collected
    // afterwards.
    return {box->ptr};
  }
  static void Push(lua_State* L, const bindings::Opaque<T>& v) {
    if (!v.ptr) {
      lua_pushnil(L);
      return;
    }
    // Every push makes a new userdata, and the metatable sets no __eq, so two reads of the same
    // record compare unequal in a script.
    new (lua_newuserdata(L, sizeof(Box))) Box{v.ptr};
    // Leaves the metatable on the stack either way but returns nonzero only on creation, so the
    // fields are filled once per Lua state.
    if (luaL_newmetatable(L, kKind)) {
      // Lua frees the memory block without running C++ destructors, so the box has to be destroyed
      // here or its reference to the record would never be released.
      lua_pushcfunction(L, [](lua_State* S) {
        static_cast<Box*>(lua_touserdata(S, 1))->~Box();
        return 0;
      });
      lua_setfield(L, -2, "__gc");
      lua_pushstring(L, kKind + 8);
      // With this field set, getmetatable gives scripts the short name instead of the table, which
      // keeps __gc out of their reach.
      lua_setfield(L, -2, "__metatable");
      lua_pushcfunction(L, [](lua_State* S) {
        lua_pushstring(S, kKind + 8);
        return 1;
      });
      lua_setfield(L, -2, "__tostring");
    }
    lua_setmetatable(L, -2);
  }
};
template <>
struct Traits<bindings::WayHandle> : CurveOpaqueTraits<XWayCurveMetaPath> {};
template <>
struct Traits<bindings::ShapeHandle> : CurveOpaqueTraits<XWayMeshExtrusShape2D> {};
}  // namespace script

namespace bindings {

namespace {

using engine::Vector3;
using Points = std::vector<Vector3>;

// SetCurve, NextPos, GetPoint and EvalAll are overloaded, so each form gets a function of its own
// whose address can be a template argument.
void SetEasing(XBezier* b, std::shared_ptr<engine::AnimationCurve> curve) { b->SetCurve(std::move(curve)); }
void SetEasingData(XBezier* b, std::vector<float> data) { b->SetCurve(&data); }
Vector3 NextPosAt(XBezier* b, float p) { return b->NextPos(p); }
Vector3 NextPosTimed(XBezier* b) { return b->NextPos(); }
Points VerTexArr(XBezier* b) { return b->GetVerTexArr(); }

// The forms take two, three or four vectors and one number, so the argument counts 3, 4 and 5 tell
// them apart; EvalAll follows the same pattern.
Vector3 Point2(Vector3 p0, Vector3 p1, float t) { return XBezier::GetPoint(p0, p1, t); }
Vector3 Point3(Vector3 p0, Vector3 p1, Vector3 p2, float t) { return XBezier::GetPoint(p0, p1, p2, t); }
Vector3 Point4(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) { return XBezier::GetPoint(p0, p1, p2, p3, t); }
Points Eval2(Vector3 s, Vector3 e, float n) { return XBezier::EvalAll(s, e, n); }
Points Eval3(Vector3 s, Vector3 e, Vector3 p1, float n) { return XBezier::EvalAll(s, e, p1, n); }
Points Eval4(Vector3 s, Vector3 e, Vector3 p1, Vector3 p2, float n) { return XBezier::EvalAll(s, e, p1, p2, n); }

using Tag = std::optional<std::string>;
// A lookup that yields a null pointer becomes an empty handle, which the script receives as nil.
WayHandle WayByIndex(XWayCurveMeta* m, int32_t index) { return {m->GetWayPathByIndex(index)}; }
WayHandle WayByTag(XWayCurveMeta* m, Tag tag) { return {m->GetWayPathByTag(tag)}; }
// Builds a new list whose handles share the component's records. Adding or removing entries in it
// does not touch the component until the list is assigned back through SetWays.
std::vector<WayHandle> GetWays(XWayCurveMeta* m) {
  std::vector<WayHandle> out;
  for (const auto& p : m->wayPaths) out.push_back({p});
  return out;
}
void SetWays(XWayCurveMeta* m, std::vector<WayHandle> ways) {
  // The handles were taken by value and hold their own references, so clearing first cannot
  // destroy records that are being assigned back. Order is kept, an empty handle is stored as a
  // null entry, and an empty list leaves no ways.
  m->wayPaths.clear();
  for (auto& w : ways) m->wayPaths.push_back(std::move(w.ptr));
}
int32_t WayCount(XWayCurveMeta* m) { return m->Count(); }

WayHandle ExtrusionWay(XWayMeshExtrusion* e) { return {e->GetWayPathMeta()}; }
ShapeHandle GetShape(XWayMeshExtrusion* e) { return {e->extrusShape2D}; }
// An empty handle, which is what nil becomes, clears the component's cross-section.
void SetShape(XWayMeshExtrusion* e, ShapeHandle shape) { e->extrusShape2D = std::move(shape.ptr); }

}  // namespace

// The four constructors take 0, 3, 4 or 5 arguments, so the count alone decides between them.
void Wrap_XBezier(script::Registrar& r) {
  using script::Ctor;
  using B = XBezier;
  r.BeginClass<B>("XBezier")
      .New<Ctor<>, Ctor<Vector3, Vector3, float>, Ctor<Vector3, Vector3, Vector3, float>,
           Ctor<Vector3, Vector3, Vector3, Vector3, float>>()
      .Func<&SetEasingData, &SetEasing>("SetCurve")
      .Func<&NextPosAt, &NextPosTimed>("NextPos")
      .Func<&VerTexArr>("GetVerTexArr")
      .Func<&Point2, &Point3, &Point4>("GetPoint")
      .Func<&B::GetFirstDerivative>("GetFirstDerivative")
      .Func<&Eval2, &Eval3, &Eval4>("EvalAll")
      .Var<&B::null_v>("null_v")
      .End();
}

// Count is registered as a read-only value, so scripts read it like a field, while the other
// lookups are called as methods. wayPaths goes through GetWays and SetWays because its elements
// must be wrapped as handles.
void Wrap_XWayCurveMeta(script::Registrar& r) {
  using M = XWayCurveMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XWayCurveMeta")
      .Func<&M::Clear>("Clear")
      .Func<&WayByIndex>("GetWayPathByIndex")
      .Func<&WayByTag>("GetWayPathByTag")
      .Func<&M::GetWayPathNodeCount>("GetWayPathNodeCount")
      .Func<&M::GetWayPathPointCount>("GetWayPathPointCount")
      .Func<&M::GetWayNodePointCount>("GetWayNodePointCount")
      .Func<&M::FindWayNodePosByIndex>("FindWayNodePosByIndex")
      .Func<&M::InitWayCurveStart>("InitWayCurveStart")
      .Func<&M::FindWayIndexByTag>("FindWayIndexByTag")
      .Func<&M::GetWayNodePosition>("GetWayNodePosition")
      .Var<&M::wayPosOffset>("wayPosOffset")
      .Var<&GetWays, &SetWays>("wayPaths")
      .ReadOnly<&WayCount>("Count")
      .End();
}

// Only extrusShape2D and GetWayPathMeta need the handle adapters; the remaining members are bound
// by their own addresses.
void Wrap_XWayMeshExtrusion(script::Registrar& r) {
  using E = XWayMeshExtrusion;
  r.BeginClass<E, engine::MonoBehaviour>("XWayMeshExtrusion")
      .Func<&E::GetExtrusSegsArgsAt>("GetExtrusSegsArgsAt")
      .Func<&E::IsValidExtrusion>("IsValidExtrusion")
      .Func<&E::InitWayExtrusion>("InitWayExtrusion")
      .Func<&E::OnUpdateTimer>("OnUpdateTimer")
      .Func<&E::RebuildExtrusion>("RebuildExtrusion")
      .Func<&E::FindExtrusSegArgs>("FindExtrusSegArgs")
      .Func<&ExtrusionWay>("GetWayPathMeta")
      .Var<&E::wayMeta>("wayMeta")
      .Var<&E::wayTag>("wayTag")
      .Var<&E::extrusCombine>("extrusCombine")
      .Var<&E::extrusSpacing>("extrusSpacing")
      .Var<&E::extrusMat>("extrusMat")
      .Var<&E::extrusUvScaleOffset>("extrusUvScaleOffset")
      .Var<&E::extrusUvOffsetSetTime>("extrusUvOffsetSetTime")
      .Var<&E::extrusSegsArgs>("extrusSegsArgs")
      .Var<&GetShape, &SetShape>("extrusShape2D")
      .Var<&E::extrusRebuildExtrusion>("extrusRebuildExtrusion")
      .ReadOnly<&E::trashRootName>("trashRootName")
      .ReadOnly<&E::extrusRootName>("extrusRootName")
      .ReadOnly<&E::extrusSegmentName>("extrusSegmentName")
      .End();
}

// Scripts can create this object without arguments and then set segColor, the one field exposed
// here.
void Wrap_XWayMeshExtrusSegArgs(script::Registrar& r) {
  using A = XWayMeshExtrusSegArgs;
  r.BeginClass<A>("XWayMeshExtrusSegArgs").New<script::Ctor<>>().Var<&A::segColor>("segColor").End();
}

}  // namespace bindings
