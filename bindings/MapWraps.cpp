/*
 * Publishes the world map, its lines, tiles and cameras, the stage ground, the area masks and the
 * dolly cart to scripts. The first part teaches the binding layer to convert a ground piece; this
 * specialisation has to stay ahead of the wrappers, since C++ requires it to be declared before
 * its first use. Small helpers then adapt constants and whole-number vectors, and one template
 * serves the two line classes that share their member names. The Wrap functions use these pieces
 * and otherwise list members directly, each chain closing with End().
 */
#include "bindings/MapWraps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/script/ScriptClass.h"
#include "engine/Vector.h"
#include "map/XMapCrossLine.h"
#include "map/XMapLine.h"
#include "map/XMapSubCamera.h"
#include "map/XMapTileMeta.h"
#include "map/XSLGModelConst.h"
#include "map/XSceneLookAtCam.h"
#include "map/XSpriteAreaMask.h"
#include "map/XStageRecords.h"
#include "map/XTralvoDollyCart.h"
#include "map/XWorldMap.h"
#include "map/cardxchapterTool.h"
#include "ui/XAreaMaskMeta.h"

using script::Ctor;

namespace script {

// A ground piece as a script table {groundPosition, groundImageName}.
template <>
struct Traits<XStageGroundData> {
  // Tests only that the value is a table; an empty table passes, and Check then leaves both fields
  // as a new XStageGroundData has them.
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  // Builds a new table on each push, so a script that edits it changes its own copy and not the
  // C++ piece.
  static void Push(lua_State* L, const XStageGroundData& v) {
    // Reserves room for the two named fields. Each value pushed next leaves the table at -2, and
    // lua_setfield pops that value, so the function ends with exactly one new value on the stack.
    lua_createtable(L, 0, 2);
    Traits<engine::Vector3>::Push(L, v.groundPosition);
    lua_setfield(L, -2, "groundPosition");
    Traits<std::string>::Push(L, v.groundImageName);
    lua_setfield(L, -2, "groundImageName");
  }
  static XStageGroundData Check(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
    XStageGroundData v;
    lua_getfield(L, idx, "groundPosition");
    // A missing field reads as nil and keeps the struct's starting value, so {groundImageName =
    // "grass"} is accepted without a position.
    if (!lua_isnil(L, -1)) v.groundPosition = Traits<engine::Vector3>::Check(L, -1);
    // Restores the stack before the next lookup. With idx = -1 the table would otherwise sit at
    // -2, and the second lua_getfield would index the value left on top.
    lua_pop(L, 1);
    lua_getfield(L, idx, "groundImageName");
    if (!lua_isnil(L, -1)) v.groundImageName = Traits<std::string>::Check(L, -1);
    lua_pop(L, 1);
    return v;
  }
};

}  // namespace script

namespace bindings {
namespace {

// The constants belong to no object, so small functions supply them; scripts see the C++ value
// rather than a second copy typed into the registration.
std::string ModelLayerName() { return XSLGModelConst::MODEL_LAYER_NAME; }
int32_t ModelActSplit() { return XSLGModelConst::MODEL_ACT_SPLIT; }
int32_t ModelNameSplit() { return XSLGModelConst::MODEL_NAME_SPLIT; }

// Two whole numbers reach the scripts as a Vector2; a Vector2 from them is rounded to whole numbers.
engine::Vector2 ToScript(engine::Vector2Int v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
int Whole(float x) { return x == x ? static_cast<int>(std::lround(std::clamp(x, -2147483520.0f, 2147483520.0f))) : 0; }
engine::Vector2Int FromScript(engine::Vector2 v) { return {Whole(v.x), Whole(v.y)}; }
template <engine::Vector2Int XWorldMap::*F>
engine::Vector2 GetInts(XWorldMap* m) {
  return ToScript(m->*F);
}
template <engine::Vector2Int XWorldMap::*F>
void SetInts(XWorldMap* m, engine::Vector2 v) {
  // Writing (99.6, 50.2) to mapSize stores 100 by 50, and a later read yields those whole numbers,
  // not what was written.
  m->*F = FromScript(v);
}

engine::Camera* GetSubCamera(XMapSubCamera* c) { return c->SubCamera(); }

// The route twins offer the same members.
template <class L>
void WrapSceneLine(script::Registrar& r, const char* name) {
  // The chain's type depends on L, so each member template needs the word template before it;
  // without it the compiler would read the opening angle bracket as less-than.
  r.BeginClass<L, engine::MonoBehaviour>(name)
      .template Func<&L::SetSceneLineArgs>("SetSceneLineArgs")
      .template Func<&L::DrawSceneLine>("DrawSceneLine")
      .template Var<&L::startPos>("startPos")
      .template Var<&L::endPos>("endPos")
      .template Var<&L::colorSet>("colorSet")
      .template Var<&L::speedFactor>("speedFactor")
      .template Var<&L::moveBack>("moveBack")
      .template Var<&L::scaleFactor>("scaleFactor")
      .template Var<&L::sizeFactor>("sizeFactor")
      .template Var<&L::sortingLayer>("sortingLayer")
      .template Var<&L::sortingOrderId>("sortingOrderId")
      .template Var<&L::drawSceneLineOnce>("drawSceneLineOnce")
      .template Var<&L::_button1>("_button1")
      .End();
}

}  // namespace

void Wrap_XAreaMaskMeta(script::Registrar& r) {
  using A = XAreaMaskMeta;
  r.BeginClass<A>("XAreaMaskMeta")
      .New<Ctor<>>()
      .Func<&A::SetGrayMasks>("SetGrayMasks")
      .Func<&A::RebuildMasksGroup>("RebuildMasksGroup")
      .Var<&A::grayMasks>("grayMasks")
      .End();
}

// areaGroupMask is bound to a getter and setter pair, so an assignment runs set_areaGroupMask; the
// other two entries are plain fields.
void Wrap_XSpriteAreaMask(script::Registrar& r) {
  using S = XSpriteAreaMask;
  r.BeginClass<S, engine::MonoBehaviour>("XSpriteAreaMask")
      .Func<&S::UpdateRenderMaterial>("UpdateRenderMaterial")
      .Var<&S::spriteRender>("spriteRender")
      .Var<&S::areaMaskMeta>("areaMaskMeta")
      .Var<&S::areaGroupMask, &S::set_areaGroupMask>("areaGroupMask")
      .End();
}

void Wrap_XSceneLookAtCam(script::Registrar& r) {
  r.BeginClass<XSceneLookAtCam, engine::MonoBehaviour>("XSceneLookAtCam")
      .Var<&XSceneLookAtCam::camToLook>("camToLook")
      .End();
}

// The settings are writable, while the cart's position, direction and progress are ReadOnly:
// scripts can watch them but not assign them.
void Wrap_XTralvoDollyCart(script::Registrar& r) {
  using D = XTralvoDollyCart;
  r.BeginClass<D, engine::MonoBehaviour>("XTralvoDollyCart")
      .Func<&D::DollyCartMove>("DollyCartMove")
      .Func<&D::SetDollyCartPosition>("SetDollyCartPosition")
      .Var<&D::dollyPath>("dollyPath")
      .Var<&D::dollyPosUnits>("dollyPosUnits")
      .Var<&D::dollyMoveNearMin>("dollyMoveNearMin")
      .Var<&D::dollyMoveToPos>("dollyMoveToPos")
      .Var<&D::dollyMoveAutoSpeed>("dollyMoveAutoSpeed")
      .Var<&D::dollyMoveType>("dollyMoveType")
      .Var<&D::dollyMoveSpeed>("dollyMoveSpeed")
      .Var<&D::dollyMoveDuration>("dollyMoveDuration")
      .Var<&D::dollyMoveEase>("dollyMoveEase")
      .ReadOnly<&D::dollyPosition>("dollyPosition")
      .ReadOnly<&D::dollyMoving>("dollyMoving")
      .ReadOnly<&D::dollyMoveDir>("dollyMoveDir")
      .ReadOnly<&D::dollyMoveRange>("dollyMoveRange")
      .ReadOnly<&D::dollyMovePastTime>("dollyMovePastTime")
      .ReadOnly<&D::dollyMoveBegin>("dollyMoveBegin")
      .ReadOnly<&D::awakeInit>("awakeInit")
      .End();
}

void Wrap_XStageGroundMeta(script::Registrar& r) {
  using G = XStageGroundMeta;
  r.BeginClass<G, engine::MonoBehaviour>("XStageGroundMeta")
      .Func<&G::FindGroundDataByIndex>("FindGroundDataByIndex")
      .Func<&G::AddGroundData>("AddGroundData")
      .Var<&G::lisGroundData>("lisGroundData")
      .Var<&G::groundName>("groundName")
      .Var<&G::groundOffset>("groundOffset")
      .Var<&G::groundRect>("groundRect")
      .ReadOnly<&G::Count>("Count")
      .End();
}

void Wrap_cardxchapterTool(script::Registrar& r) {
  using T = cardxchapterTool;
  r.BeginClass<T, engine::MonoBehaviour>("cardxchapterTool")
      .Func<&T::LineAllItem>("LineAllItem")
      .Func<&T::ShowPos>("ShowPos")
      .Func<&T::HideAllIcon>("HideAllIcon")
      .Func<&T::ShowAllIcon>("ShowAllIcon")
      .Func<&T::HideAllLine>("HideAllLine")
      .Func<&T::ShowAllLine>("ShowAllLine")
      .Func<&T::ShowAllTxt>("ShowAllTxt")
      .End();
}

void Wrap_XSLGModelConst(script::Registrar& r) {
  using C = XSLGModelConst;
  r.BeginClass<C>("XSLGModelConst")
      .New<Ctor<>>()
      .Func<&C::FormatAssetClipName>("FormatAssetClipName")
      .ReadOnly<&ModelLayerName>("MODEL_LAYER_NAME")
      .ReadOnly<&ModelActSplit>("MODEL_ACT_SPLIT")
      .ReadOnly<&ModelNameSplit>("MODEL_NAME_SPLIT")
      .End();
}

void Wrap_XWorldMap(script::Registrar& r) {
  using M = XWorldMap;
  // mapSize, mapViewExtraSize, gridPosNow and tilePosNow pass through GetInts and SetInts because
  // they are Vector2Int in C++ and Vector2 in scripts.
  r.BeginClass<M, engine::MonoBehaviour>("XWorldMap")
      .Func<&M::SetCameraPosition>("SetCameraPosition")
      .Func<&M::SetMapCamFollow>("SetMapCamFollow")
      .Func<&M::IsWorldPosInCamView>("IsWorldPosInCamView")
      .Func<&M::IsWorldLineInCamCircle>("IsWorldLineInCamCircle")
      .Var<&M::onMapViewUpdate>("onMapViewUpdate")
      .Var<&M::mapCamera>("mapCamera")
      .Var<&GetInts<&M::mapSize>, &SetInts<&M::mapSize>>("mapSize")
      .Var<&GetInts<&M::mapViewExtraSize>, &SetInts<&M::mapViewExtraSize>>("mapViewExtraSize")
      .Var<&M::gridUnit>("gridUnit")
      .Var<&M::tileUnit>("tileUnit")
      .Var<&M::tileRadius>("tileRadius")
      .Var<&M::decoTrunkSize>("decoTrunkSize")
      .Var<&M::decoGroupSize>("decoGroupSize")
      .Var<&M::isMapActive>("isMapActive")
      .Var<&M::isMapForceUpdate>("isMapForceUpdate")
      .Var<&M::camFollowTrans>("camFollowTrans")
      .Var<&M::mapCamMoveDelta>("mapCamMoveDelta")
      .Var<&M::mapViewCenter>("mapViewCenter")
      .Var<&GetInts<&M::gridPosNow>, &SetInts<&M::gridPosNow>>("gridPosNow")
      .Var<&GetInts<&M::tilePosNow>, &SetInts<&M::tilePosNow>>("tilePosNow")
      .Var<&M::mapUpdating>("mapUpdating")
      .End();
}

void Wrap_XMapCrossLine(script::Registrar& r) {
  using C = XMapCrossLine;
  r.BeginClass<C, engine::MonoBehaviour>("XMapCrossLine")
      .Func<&C::ClearCrossSharedMat>("ClearCrossSharedMat")
      .Func<&C::SetCrossSharedMat>("SetCrossSharedMat")
      .Func<&C::SetCrossLineArgs>("SetCrossLineArgs")
      .Func<&C::DrawCrossLine>("DrawCrossLine")
      .Var<&C::startPos>("startPos")
      .Var<&C::endPos>("endPos")
      .Var<&C::scaleHeightYorX>("scaleHeightYorX")
      .Var<&C::scaleWidthSize>("scaleWidthSize")
      .Var<&C::_button1>("_button1")
      .End();
}

void Wrap_XMapLine(script::Registrar& r) { WrapSceneLine<XMapLine>(r, "XMapLine"); }

// Shares its member list with XMapLine, so a member added to WrapSceneLine must exist in both
// classes or the build fails.
void Wrap_XStageLine(script::Registrar& r) { WrapSceneLine<XStageLine>(r, "XStageLine"); }

// MapEgdeMatAdd and egdeTextureList keep the spelling of the C++ members; scripts have to use
// these exact names.
void Wrap_XMapTileMeta(script::Registrar& r) {
  using M = XMapTileMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XMapTileMeta")
      .Func<&M::MapTileMatFind>("MapTileMatFind")
      .Func<&M::MapTileMatClear>("MapTileMatClear")
      .Func<&M::MapTileMatAdd>("MapTileMatAdd")
      .Func<&M::MapCrossMatFind>("MapCrossMatFind")
      .Func<&M::MapCrossMatClear>("MapCrossMatClear")
      .Func<&M::MapCrossMatAdd>("MapCrossMatAdd")
      .Func<&M::MapEdgeMatFind>("MapEdgeMatFind")
      .Func<&M::MapEdgeMatClear>("MapEdgeMatClear")
      .Func<&M::MapEgdeMatAdd>("MapEgdeMatAdd")
      .Func<&M::SetMatTexture>("SetMatTexture")
      .Func<&M::SetCrossMatTexture>("SetCrossMatTexture")
      .Func<&M::SetEdgeMatTexture>("SetEdgeMatTexture")
      .Var<&M::mapTileMatList>("mapTileMatList")
      .Var<&M::mapCrossMatList>("mapCrossMatList")
      .Var<&M::mapEdgeMatList>("mapEdgeMatList")
      .Var<&M::mapTextureList>("mapTextureList")
      .Var<&M::egdeTextureList>("egdeTextureList")
      .End();
}

// SubCamera is ReadOnly: scripts get the camera through GetSubCamera but cannot put another in its
// place.
void Wrap_XMapSubCamera(script::Registrar& r) {
  using C = XMapSubCamera;
  r.BeginClass<C, engine::MonoBehaviour>("XMapSubCamera")
      .Func<&C::UpdateCameraSetting>("UpdateCameraSetting")
      .Func<&C::UpdateCamera>("UpdateCamera")
      .Func<&C::UpdateCameraVisible>("UpdateCameraVisible")
      .ReadOnly<&GetSubCamera>("SubCamera")
      .End();
}

}  // namespace bindings
