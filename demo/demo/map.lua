-- The map scene's world map view and baked unit (the scene comes from map_scenes.jet, loaded by
-- demo.scene). The view follows the map camera: after its first view, each camera move prints one
-- "demo | map view" line with the view's centre and circle radius. The unit's template
-- carries its baked clip records, "idle" (8 rows from texel row 0) and "hit" (6 rows from row 8):
-- it plays "hit" once and goes back to "idle", printing each texture row it shows. A march
-- crosses the map in between (M.March), and a route strip and a crossing are laid between two
-- points (M.Route). The scene's territory areas and the map camera's grid are drawn every frame;
-- scripts cannot read their meshes, blocks or lines, so scripts/demo reads them from the render
-- record (--render-record).
local XLog = Tovrin.XLog
local Once = Tovrin.XSLGAnimPlayMode.Once
local IDLE, HIT = 1, 21
local M = {}

local function f1(x) return string.format("%.1f", x) end

function M.View(root)
  local map = root.transform:Find("WorldMap"):GetComponent("XWorldMap")
  local views = 0
  map.onMapViewUpdate = function(cx, cz, radius)
    views = views + 1
    XLog.Log("demo", "map view", "centre (" .. f1(cx) .. ", " .. f1(cz) .. ")", "radius " .. f1(radius))
  end
  map.isMapActive = true
  coroutine.step(2)
  for _, x in ipairs({10, 20, 30}) do
    map:SetCameraPosition(x, 30, -30)
    coroutine.step(2)
  end
  XLog.Log("demo", "map view", views .. " views for 3 moves")
  map.isMapActive = false
end

-- The row the model shows: its clip's first row plus the frame (as the model's shader reads it).
local firstRow = { [IDLE] = 0, [HIT] = 8 }

function M.Unit(root)
  local unit = root.transform:Find("Unit"):GetComponent("XSLGModelMeta")
  local rows, clip, frame = {}, nil, nil
  local function watch()
    local c, f = unit.bakerCurAnimId, unit.bakerPlayFrameIndex
    if c ~= clip or f ~= frame then
      clip, frame = c, f
      rows[#rows + 1] = Tovrin.XSLGModelAnim.GetAnimName(c) .. " " .. (firstRow[c] + f)
    end
  end
  coroutine.step()
  XLog.Log("demo", "map unit", "plays " .. Tovrin.XSLGModelAnim.GetAnimName(unit.bakerCurAnimId))
  unit:PlayModelAnim(HIT, Once)
  local sawHit = false
  for _ = 1, 600 do
    coroutine.step()
    watch()
    if clip == HIT then sawHit = true end
    if sawHit and clip == IDLE then break end
  end
  XLog.Log("demo", "map unit", "rows", table.concat(rows, ", "))
  XLog.Log("demo", "map unit", sawHit and clip == IDLE and "hit played once, back to idle" or "hit did not end")
end

-- A march crosses the map with the camera following it: 4 s from the fast side of a crossing (a
-- tenth of the time) over it to the far end. It prints a view line for each 5 units the view
-- moves, the slow flag when it changes at the crossing, near end (asked for on the last stretch,
-- half a second before its end: the march stops there) and end.
function M.March(root)
  local map = root.transform:Find("WorldMap"):GetComponent("XWorldMap")
  local V = Engine.Vector3
  local march = Engine.GameObject.New("March")
  Engine.GameObject.New("Model").transform:SetParent(march.transform, false)
  local mover = march:AddComponent("XMapLineMover")
  local lastX, ended = nil, false
  map.onMapViewUpdate = function(cx, cz, radius)
    if lastX == nil or math.abs(cx - lastX) >= 5 then
      lastX = cx
      XLog.Log("demo", "march view", "centre (" .. f1(cx) .. ", " .. f1(cz) .. ")", "radius " .. f1(radius))
    end
  end
  mover.mapWorld = map
  mover.onMapLineMoveSpeedUp = function(slow)
    XLog.Log("demo", "march", "slow " .. tostring(slow), "at x " .. f1(march.transform.position.x))
    if slow then mover.moveNearEndTime = 0.5 end
  end
  mover.onMapLineMoveStatus = function(status)
    local near = status == Tovrin.XMapLineMover.MapLineMoveStatus_NearEnd
    XLog.Log("demo", "march", near and "near end" or "end", "at x " .. f1(march.transform.position.x))
    ended = not near
  end
  local from, to = V.New(-20, 0, 5), V.New(20, 0, 5)
  mover:ApplyMovePos(false, false, from, to)
  mover:ApplySceneMoveLinePos(from, to)
  mover:ApplyMoveCross(false, V.New(-15, 0, 5), V.New(0, 0, 0))
  mover:SetSceneMoveLeftTime(4)
  mover:ApplySceneMove(true, 4, 4, 0, 0)
  mover:SetMapCamFollow(true)
  map.isMapActive = true
  for _ = 1, 600 do
    if ended then break end
    coroutine.step()
  end
  XLog.Log("demo", "march", ended and "crossed the map, the camera let go: " .. tostring(map.camFollowTrans == nil) or "never ended")
  map.isMapActive = false
end

local function v3(v) return "(" .. f1(v.x) .. ", " .. f1(v.y) .. ", " .. f1(v.z) .. ")" end

-- A route strip along the march's path and a crossing over it: each is stretched, placed and
-- turned between its two points; the script prints what it reads back of them.
function M.Route(root)
  local V = Engine.Vector3
  local route = Engine.GameObject.New("Route")
  route.transform:SetParent(root.transform, false)
  local line = route:AddComponent("XMapLine")
  line:SetSceneLineArgs(V.New(-20, 0, 5), V.New(20, 0, 5), Engine.Color.New(1, 0.8, 0.2, 1), 1, false)
  line.scaleFactor = 2
  line:DrawSceneLine()
  local t = route.transform
  XLog.Log("demo", "map route", "XMapLine from " .. v3(line.startPos) .. " to " .. v3(line.endPos),
           "scale " .. v3(t.localScale), "middle " .. v3(t.position), "length along " .. v3(t.up))
  local crossing = Engine.GameObject.New("RouteCross")
  crossing.transform:SetParent(root.transform, false)
  local cross = crossing:AddComponent("XMapCrossLine")
  cross:SetCrossLineArgs(V.New(-15, 0, -1), V.New(-15, 0, 11), 3, true)
  cross:DrawCrossLine()
  t = crossing.transform
  XLog.Log("demo", "map route", "XMapCrossLine from " .. v3(cross.startPos) .. " to " .. v3(cross.endPos),
           "scale " .. v3(t.localScale), "middle " .. v3(t.position))
end

-- Every map class by its script name: the components added to an inactive scratch object (so
-- none of them starts), the records made with New, the global tables and the enumerations read.
local components = {
  "XSLGModelMeta", "XModelPartMeta", "XModelMeta", "XModelMorph", "XSpineMeta", "XAnimationControl",
  "XHudBtn", "XHudBtnRoot", "XHudFollow", "XHudAnimator", "XSpriteAreaMask", "XMapCrossLine",
  "XMapLineMover", "XMapLine", "XStageLine", "XSceneLookAtCam", "XWorldMap", "XMapTileMeta",
  "XMapViewVisible", "XCityViewVisible", "XViewSeeker", "XMapFocus", "XMapBehav", "XMapSubCamera",
  "XMapBullet", "XTralvoDollyCart", "XStageGroundMeta", "BirdAction",
}
local records = {
  "XModelConst", "XModelAnim", "XModelAnimGroup", "XModelMorphAsset",
  "ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float", "XSLGModelConst", "XSLGModelAnim",
  "XSLGModelAnimGroup", "XAreaMaskMeta",
}
local tables = { "XModelAgent", "cardxchapterTool" }
local enums = {
  { Tovrin.XSLGAnimPlayMode, "Once" }, { Tovrin.XSLGAnimShadowMode, "Plane" }, { Tovrin.XHudBtnMode, "None" },
  { Tovrin.XMapBehav and Tovrin.XMapBehav.XMapBehavMode, "mapBehavAttack" },
}

function M.Classes()
  local scratch = Engine.GameObject.New("demoMapClasses")
  scratch:SetActive(false)
  local classes, missing = 0, {}
  for _, name in ipairs(components) do
    if scratch:AddComponent(name) then classes = classes + 1 else missing[#missing + 1] = name end
  end
  Engine.Object.DestroyImmediate(scratch)
  for _, name in ipairs(records) do
    local class = Tovrin[name]
    if class and class.New and class.New() then classes = classes + 1 else missing[#missing + 1] = name end
  end
  for _, name in ipairs(tables) do
    if type(_G[name]) == "table" then classes = classes + 1 else missing[#missing + 1] = name end
  end
  local enumerations = 0
  for _, e in ipairs(enums) do
    if e[1] and e[1][e[2]] ~= nil then enumerations = enumerations + 1 else missing[#missing + 1] = e[2] end
  end
  XLog.Log("demo", "map classes", classes .. " classes and " .. enumerations .. " enumerations reached by their script names",
           #missing == 0 and "none missing" or "missing " .. table.concat(missing, " "))
end

function M.Run()
  M.Classes()
  local root = Engine.GameObject.Find("map")
  if not root then
    XLog.LogWarning("demo: no map scene for the map view")
    return
  end
  M.View(root)
  M.Route(root)
  M.March(root)
  M.Unit(root)
end

return M
