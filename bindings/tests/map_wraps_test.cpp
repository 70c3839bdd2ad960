// The world map classes as the scripts see them: exactly the listed names, and a script that
// drives the map view and reads the model constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "map/XMapTileMeta.h"
#include "map/XSpriteAreaMask.h"
#include "map/XWorldMap.h"

namespace {

using wrapstest::Words;

// One test compares the member names of each map class with a table, and the others drive live
// components from Lua chunks. Objects are created in C++, pushed as Lua globals, changed by the
// script and then checked from both sides, through globals read as text and through the C++ fields
// themselves. The map view test needs two chunks with a world step between them, because the view
// callback has to run before its arguments can be looked at.
struct MapWraps : wrapstest::ScriptWrapsFixture {
  MapWraps() : ScriptWrapsFixture("mapwraps") {}
};

TEST_F(MapWraps, ExactlyTheListedNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
    const char* staticReadOnly;
    // Defaults to an empty list, so a row with no read-only members can stop after four values.
    const char* readOnly = "";
  };
  for (const Listed& l : {
           Listed{"XAreaMaskMeta", "New SetGrayMasks RebuildMasksGroup", "grayMasks", ""},
           Listed{"XSpriteAreaMask", "UpdateRenderMaterial", "spriteRender areaMaskMeta areaGroupMask", ""},
           Listed{"XSceneLookAtCam", "", "camToLook", ""},
           Listed{"XTralvoDollyCart", "DollyCartMove SetDollyCartPosition",
                  "dollyPath dollyPosUnits dollyMoveNearMin dollyMoveToPos dollyMoveAutoSpeed dollyMoveType "
                  "dollyMoveSpeed dollyMoveDuration dollyMoveEase",
                  "", "dollyPosition dollyMoving dollyMoveDir dollyMoveRange dollyMovePastTime dollyMoveBegin awakeInit"},
           Listed{"XSLGModelConst", "New FormatAssetClipName", "", "MODEL_LAYER_NAME MODEL_ACT_SPLIT MODEL_NAME_SPLIT"},
           Listed{"XWorldMap", "SetCameraPosition SetMapCamFollow IsWorldPosInCamView IsWorldLineInCamCircle",
                  "onMapViewUpdate mapCamera mapSize mapViewExtraSize gridUnit tileUnit tileRadius decoTrunkSize "
                  "decoGroupSize isMapActive isMapForceUpdate camFollowTrans mapCamMoveDelta mapViewCenter "
                  "gridPosNow tilePosNow mapUpdating",
                  ""},
           Listed{"XMapCrossLine", "ClearCrossSharedMat SetCrossSharedMat SetCrossLineArgs DrawCrossLine",
                  "startPos endPos scaleHeightYorX scaleWidthSize _button1", ""},
           Listed{"XMapLine", "SetSceneLineArgs DrawSceneLine",
                  "startPos endPos colorSet speedFactor moveBack scaleFactor sizeFactor sortingLayer sortingOrderId "
                  "drawSceneLineOnce _button1",
                  ""},
           Listed{"XStageLine", "SetSceneLineArgs DrawSceneLine",
                  "startPos endPos colorSet speedFactor moveBack scaleFactor sizeFactor sortingLayer sortingOrderId "
                  "drawSceneLineOnce _button1",
                  ""},
           Listed{"XMapSubCamera", "UpdateCameraSetting UpdateCamera UpdateCameraVisible", "", ""},
           Listed{"XMapTileMeta",
                  "MapTileMatFind MapTileMatClear MapTileMatAdd MapCrossMatFind MapCrossMatClear MapCrossMatAdd "
                  "MapEdgeMatFind MapEdgeMatClear MapEgdeMatAdd SetMatTexture SetCrossMatTexture SetEdgeMatTexture",
                  "mapTileMatList mapCrossMatList mapEdgeMatList mapTextureList egdeTextureList", ""},
       }) {
    std::map<std::string, std::string> expected;
    // The row for this class gives no read-only list, so its one read-only member is added here.
    if (std::string(l.cls) == "XMapSubCamera") expected["SubCamera"] = "r";
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    // A member read from the class itself has the code "sr", one read from an object has "r". A
    // name moved from one list to the other fails the comparison even though both are read-only.
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
}

TEST_F(MapWraps, ScriptsDriveTheMapView) {
  auto* camera = engine::GameObject::Create("MapCamera")->AddComponent<engine::Camera>();
  camera->transform()->set_eulerAngles({50, 0, 0});
  auto* map = engine::GameObject::Create("WorldMap")->AddComponent<XWorldMap>();
  script::Push(L, static_cast<engine::Component*>(map));
  lua_setglobal(L, "map");
  script::Push(L, static_cast<engine::Component*>(camera));
  lua_setglobal(L, "camera");
  // Activation comes last, after the camera, the extra size and the callback are in place, so the
  // step that follows already works with all of them. The callback stores its arguments in the
  // global view, which the second chunk reads.
  state.DoString(R"(
    local C = Tovrin.XSLGModelConst
    clip = C.FormatAssetClipName("soldier@hit") .. " " .. C.MODEL_LAYER_NAME .. " " .. C.MODEL_ACT_SPLIT .. " " .. C.MODEL_NAME_SPLIT
    size = map.mapSize.x .. "x" .. map.mapSize.y
    map.mapCamera = camera
    map.mapViewExtraSize = Engine.Vector2.New(5, 3)
    map.onMapViewUpdate = function(...) view = {...} end
    map:SetCameraPosition(0, 30, -30)
    map.isMapActive = true
  )");
  // The view callback must run in this step. If it did not, view would still be nil and #view in
  // the next chunk would raise an error.
  world.Step(0.02);
  state.DoString(R"(
    count = #view
    centre = string.format("%.2f %.2f", view[1], view[2])
    seen = map:IsWorldPosInCamView(Engine.Vector3.New(view[1], 500, view[2]), 0) and not map:IsWorldPosInCamView(Engine.Vector3.New(900, 0, 900), 0)
    extra = map.mapViewExtraSize.x .. "," .. map.mapViewExtraSize.y
  )");
  // The variadic callback packs what it gets into a table, so the count pins the number of
  // arguments at ten.
  EXPECT_EQ(Global("clip"), "@hit XModel 64 95");
  EXPECT_EQ(Global("size"), "1200x1200");
  EXPECT_EQ(Global("count"), "10");
  char centre[64];
  // The camera is 30 above the ground at z = -30 and pitched 50 degrees, so its centre ray lands
  // 30 / tan(50) = 25.17 further on, at z = -4.83. The first two callback arguments are the x and
  // z of that point.
  std::snprintf(centre, sizeof centre, "%.2f %.2f", 0.0, -30 + 30 / std::tan(50 * engine::Mathf::Deg2Rad));
  EXPECT_EQ(Global("centre"), centre);
  // The centre point is tested at height 500, far above the camera at 30, and still counts as in
  // view, so the test goes by x and z. The point at (900, 900) must be refused.
  EXPECT_EQ(Global("seen"), "true");
  EXPECT_EQ(Global("extra"), "5,3");
  // The script assigned a Vector2 with fractional components, and the field holds whole numbers,
  // so the value is converted on its way in.
  EXPECT_EQ(map->mapViewExtraSize, engine::Vector2Int(5, 3));
}

TEST_F(MapWraps, ScriptsSizeAndShareTheGrayMasksOfASpriteMask) {
  engine::GameObject* go = engine::GameObject::Create("masked");
  go->AddComponent<engine::SpriteRenderer>();
  auto* mask = go->AddComponent<XSpriteAreaMask>();  // no material: switched off, fields still usable
  script::Push(L, static_cast<engine::Component*>(mask));
  lua_setglobal(L, "mask");
  // SetGrayMasks counts entries from 0, while the grayMasks array read by the script counts from
  // 1, so entry 1 is read back as m[2]. With a group of 3 the last valid entry is 2, and the call
  // for entry 3 must change nothing and raise no error.
  state.DoString(R"(
    local meta = Tovrin.XAreaMaskMeta.New()
    meta:RebuildMasksGroup(3)
    meta:SetGrayMasks(1, 4294967295, 1, 2, 3)
    meta:SetGrayMasks(3, 9, 9, 9, 9)
    mask.areaMaskMeta = meta
    local m = mask.areaMaskMeta.grayMasks
    masks = m.Length .. " " .. string.format("%.0f", m[2].x) .. " " .. m[2].w .. " " .. m[3].z
    black = mask.areaGroupMask.name
  )");
  // The x value was given as 4294967295 but a float has 24 significant bits, so it is stored as
  // 4294967296. The length stays 3, and none of the nines from the call past the end show up.
  EXPECT_EQ(Global("masks"), "3 4294967296 3 3");
  EXPECT_EQ(Global("black"), "Black");
  // The field must hold the meta object the script made with New, so that its masks can be read
  // from C++ as well.
  ASSERT_NE(mask->areaMaskMeta, nullptr);
  EXPECT_EQ(mask->areaMaskMeta->grayMasks[2], (engine::Vector4{0, 0, 3, 0}));
}

TEST_F(MapWraps, ScriptsReachTileMaterialsChecked) {
  auto* meta = engine::GameObject::Create("tiles")->AddComponent<XMapTileMeta>();
  // One material makes 0 the single valid index, which puts -1 and 1 just outside on either side.
  meta->MapTileMatAdd(engine::Material::Create("Test/Tile"));
  script::Push(L, static_cast<engine::Component*>(meta));
  lua_setglobal(L, "tiles");
  state.DoString(R"(
    none = tostring(tiles:MapTileMatFind(-1) == nil and tiles:MapTileMatFind(1) == nil)
    found = tostring(tiles:MapTileMatFind(0) ~= nil)
  )");
  EXPECT_EQ(Global("none"), "true");
  EXPECT_EQ(Global("found"), "true");
  // Finding with a bad index gives nil, but setting a texture with one is a script error that says
  // so.
  EXPECT_NE(Error("tiles:SetMatTexture(1, nil)").find("out of range"), std::string::npos);
}

}  // namespace
