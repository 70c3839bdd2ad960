#include "bindings/CurveWraps.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/XWayCurveMeta.h"
#include "core/script/ScriptClass.h"
#include "core/script/ScriptStack.h"
#include "engine/AnimationCurve.h"
#include "engine/Vector.h"
#include "ui/XBezier.h"

namespace bindings {
namespace {
// A way as the scripts hold it: a userdata sharing the record, with a metatable scripts cannot
// take or look into; nil for none.
struct WayHandle {
  std::shared_ptr<XWayCurveMetaPath> ptr;
};
constexpr const char* kWayKind = "Zelmora.XWayCurveMetaPath";
}  // namespace
}  // namespace bindings

namespace script {
template <>
struct Traits<bindings::WayHandle> {
  struct Box {
    std::shared_ptr<XWayCurveMetaPath> ptr;
  };
  static Box* At(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Box) || !lua_getmetatable(L, idx))
      return nullptr;
    luaL_getmetatable(L, bindings::kWayKind);
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
  }
  static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || At(L, idx); }
  static bindings::WayHandle Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    Box* box = At(L, idx);
    if (!box) detail::ThrowType(L, idx, bindings::kWayKind + 8);
    return {box->ptr};
  }
  static void Push(lua_State* L, const bindings::WayHandle& v) {
    if (!v.ptr) {
      lua_pushnil(L);
      return;
    }
    new (lua_newuserdata(L, sizeof(Box))) Box{v.ptr};
    if (luaL_newmetatable(L, bindings::kWayKind)) {
      lua_pushcfunction(L, [](lua_State* S) {
        static_cast<Box*>(lua_touserdata(S, 1))->~Box();
        return 0;
      });
      lua_setfield(L, -2, "__gc");
      lua_pushstring(L, bindings::kWayKind + 8);
      lua_setfield(L, -2, "__metatable");
      lua_pushcfunction(L, [](lua_State* S) {
        lua_pushstring(S, bindings::kWayKind + 8);
        return 1;
      });
      lua_setfield(L, -2, "__tostring");
    }
    lua_setmetatable(L, -2);
  }
};
}  // namespace script

namespace bindings {

namespace {

using engine::Vector3;
using Points = std::vector<Vector3>;

void SetEasing(XBezier* b, std::shared_ptr<engine::AnimationCurve> curve) { b->SetCurve(std::move(curve)); }
void SetEasingData(XBezier* b, std::vector<float> data) { b->SetCurve(&data); }
Vector3 NextPosAt(XBezier* b, float p) { return b->NextPos(p); }
Vector3 NextPosTimed(XBezier* b) { return b->NextPos(); }
Points VerTexArr(XBezier* b) { return b->GetVerTexArr(); }

Vector3 Point2(Vector3 p0, Vector3 p1, float t) { return XBezier::GetPoint(p0, p1, t); }
Vector3 Point3(Vector3 p0, Vector3 p1, Vector3 p2, float t) { return XBezier::GetPoint(p0, p1, p2, t); }
Vector3 Point4(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) { return XBezier::GetPoint(p0, p1, p2, p3, t); }
Points Eval2(Vector3 s, Vector3 e, float n) { return XBezier::EvalAll(s, e, n); }
Points Eval3(Vector3 s, Vector3 e, Vector3 p1, float n) { return XBezier::EvalAll(s, e, p1, n); }
Points Eval4(Vector3 s, Vector3 e, Vector3 p1, Vector3 p2, float n) { return XBezier::EvalAll(s, e, p1, p2, n); }

using Tag = std::optional<std::string>;
WayHandle WayByIndex(XWayCurveMeta* m, int32_t index) { return {m->GetWayPathByIndex(index)}; }
WayHandle WayByTag(XWayCurveMeta* m, Tag tag) { return {m->GetWayPathByTag(tag)}; }
std::vector<WayHandle> GetWays(XWayCurveMeta* m) {
  std::vector<WayHandle> out;
  for (const auto& p : m->wayPaths) out.push_back({p});
  return out;
}
void SetWays(XWayCurveMeta* m, std::vector<WayHandle> ways) {
  m->wayPaths.clear();
  for (auto& w : ways) m->wayPaths.push_back(std::move(w.ptr));
}
int32_t WayCount(XWayCurveMeta* m) { return m->Count(); }

}  // namespace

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

}  // namespace bindings
