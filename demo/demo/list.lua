-- The demo's list: a window on the "UIWnd" band holding a virtual list of 100,000 entries, a
-- column of items 120 high, refreshed to the top when it opens. The recorded touches of
-- touches.txt fling it; then it is refreshed and scrolled to entry 50,000 and refreshed to the
-- bottom. Each step prints the live run (head and tail) and the pool's copies (pooled and live):
-- "demo | list | ...". Items answer taps ("onClick") with the press style, and a sideways drag
-- takes a copy of one out; a rectangle mask clips the list ("clip rectangle"), and a five-second
-- countdown runs in a scene text, stopped by the time the fling has settled ("demo | timer | ...").
-- Each item shows its entry in an XUIText label, in the default font of the fonts bundle; the
-- first drawing of entry 0 prints its measured width ("demo | list | label | entry 0 | ...").
local XLog = Tovrin.XLog
local XUIScrollRect = Tovrin.XUIScrollRect
local M = {}

local function child(parent, name, ...)
  local go = Engine.GameObject.New(name)
  local rect = go:AddComponent("RectTransform")
  go.transform:SetParent(parent, false)
  for _, kind in ipairs({...}) do go:AddComponent(kind) end
  return go, rect
end

local function report(step)
  local list = M.list
  local copies = list.csItemPool:GetPoolChildCount() + list:GetInDrawItemCount()
  XLog.Log("demo", "list", step, "head " .. list.dataPosHead, "tail " .. list.dataPosTail, "copies " .. copies)
end

-- Waits until the list stands still (no drag, no speed, no running scroll), at most `frames`.
local function settle(frames)
  for _ = 1, frames do
    local v = M.list.velocity
    if not M.list.Dragging and not M.list.scrolling and v.x * v.x + v.y * v.y < 1 then return end
    coroutine.step()
  end
end

function M.Open()
  local layer = Tovrin.ZelmoraLauncher.Zelmora_uiCanvasRoot:FindUICanvasLayer("UIWnd")
  local wndObj, wndRect = child(layer.transform, "listWnd", "Canvas", "GraphicRaycaster", "XUIRectRaycaster")
  Tovrin.XUtility.SetTransForWnd(wndRect, layer.transform)
  local wnd = wndObj:AddComponent("XUICanvasWnd")
  Tovrin.XLuaBehaviour.BindLua_LXWnd(wndObj, { name = "listWnd" })
  if not wnd:InitWndStart("UIWnd", true) then error("no UIWnd layer") end
  local listObj, listRect = child(wndObj.transform, "list", "Image")
  Tovrin.XUtility.SetTransForWnd(listRect, wndObj.transform)
  local template = child(listObj.transform, XUIScrollRect.ITEM_TEMPLATE_NAME, "Image")
  local element = template:AddComponent("LayoutElement")
  element.preferredWidth, element.preferredHeight = 600, 120
  -- Every item copy carries a click listener, the press style and a sideways drag out of the
  -- list (a vertical drag still scrolls it).
  local listener = Tovrin.XUIClickListener.Get(template)
  listener.onClick = function(go) XLog.Log("demo", "list", "onClick " .. go.name) end
  Tovrin.XUIStyle.Get(template)
  local drag = template:AddComponent("XUIDrag")
  drag.rootParent = wndObj
  drag.restriction = Tovrin.XUIDrag.Restriction.Horizontal
  drag.onBeginDrag = function(e) XLog.Log("demo", "list", "drag out begins") end
  drag.onEndDrag = function(e) XLog.Log("demo", "list", "drag out ends") end
  local _, labelRect = child(template.transform, "label", "XUIText")
  Tovrin.XUtility.SetTransForWnd(labelRect, template.transform)
  M.mask = listObj:AddComponent("XUIRectMask2D")
  local root = child(listObj.transform, XUIScrollRect.ITEM_ROOT_NAME)
  local column = root:AddComponent("VerticalLayoutGroup")
  column.childForceExpandHeight = false
  M.list = listObj:AddComponent("XUIScrollRect")
  M.list.onItemDraw = function(rect, pos)
    local label = rect.transform:Find("label").gameObject:GetComponent("XUIText")
    local width = label:SetUIText("entry " .. pos, true, true)
    if pos == 0 and not M.labelShown then
      M.labelShown = true
      XLog.Log("demo", "list", "label", "entry 0", string.format("width %.1f", width))
    end
  end
  M.list.dataTotalCount = 100000
  M.list:DoRefreshToTarget(XUIScrollRect.RefreshTo.Top)
  report("opened, refreshed to the top")
  -- A countdown of five seconds in a scene text.
  local clock = Engine.GameObject.New("countdown")
  clock.transform:SetParent(wndObj.transform, false)
  local text = clock:AddComponent("XSceneText")
  text:SetUIText("{HH}:{MM}:{SS}", false, true)
  M.timer = clock:AddComponent("XUITimer")
  M.timer.sceneText = text
  M.timer:SetTimerProgress(60, 5)
  XLog.Log("demo", "timer", "countdown of " .. M.timer.tpLeftTime .. " s", M.timer.active and "running" or "stopped")
end

-- After the recorded fling: the list where it came to rest, at entry 50,000, and at the bottom.
function M.Run()
  for _ = 1, 300 do
    if M.list.dataPosHead > 0 then break end
    coroutine.step()
  end
  settle(600)
  report("flung by the recorded touches")
  local r = M.mask.uiClipCanvasRect
  XLog.Log("demo", "list", "clip rectangle", r.x, r.y, r.width, r.height)
  XLog.Log("demo", "timer", "countdown", M.timer.active and "running" or "stopped")
  M.list:DoRefreshToTarget(XUIScrollRect.RefreshTo.Custom, 50000, XUIScrollRect.ScrollTo.AnchorTop)
  settle(120)
  report("scrolled to 50000")
  M.list:DoRefreshToTarget(XUIScrollRect.RefreshTo.Bottom)
  settle(120)
  report("refreshed to the bottom")
end

return M
