-- The map scene's world map view and baked unit (the scene comes from map_scenes.jet, loaded by
-- demo.scene). The view follows the map camera: after its first view, each camera move prints one
-- "demo | map view" line with the view's centre and circle radius. The unit's template
-- carries its baked clip records, "idle" (8 rows from texel row 0) and "hit" (6 rows from row 8):
-- it plays "hit" once and goes back to "idle", printing each texture row it shows.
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

function M.Run()
  local root = Engine.GameObject.Find("map")
  if not root then
    XLog.LogWarning("demo: no map scene for the map view")
    return
  end
  M.View(root)
  M.Unit(root)
end

return M
