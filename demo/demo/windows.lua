-- The demo's windows: two windows opened on the "UIWnd" band of the boot scene's UI root, each an
-- object under the band's layer with a canvas, both raycasters and an image, bound to its own
-- window table and started with the layer's next order; then the first is brought to the top.
-- Each step prints the orders ("demo | windows | ..."); scripts/demo checks the draw order that
-- follows in the canvas pass's record (--ui-record).
local XLog = Tovrin.XLog
local M = {}

local function child(parent, name, ...)
  local go = Engine.GameObject.New(name)
  go:AddComponent("RectTransform")
  go.transform:SetParent(parent, false)
  for _, kind in ipairs({...}) do go:AddComponent(kind) end
  return go
end

local function open(layer, name)
  local go = child(layer.transform, name, "Canvas", "GraphicRaycaster", "XUIRectRaycaster")
  local wnd = go:AddComponent("XUICanvasWnd")
  child(go.transform, name .. "Body", "Image")
  local wndTable = { name = name }
  function wndTable:XStart() XLog.Log("demo", "windows", self.name .. " started") end
  Tovrin.XLuaBehaviour.BindLua_LXWnd(go, wndTable)
  if not wnd:InitWndStart("UIWnd", true) then error("no UIWnd layer") end
  return wnd
end

local function orders(what, first, second)
  XLog.Log("demo", "windows", what, "first " .. first.sortingOrder, "second " .. second.sortingOrder)
end

function M.Run()
  local layer = Tovrin.ZelmoraLauncher.Zelmora_uiCanvasRoot:FindUICanvasLayer("UIWnd")
  local first, second = open(layer, "first"), open(layer, "second")
  orders("opened", first, second)
  first:CanvasWndToTop()
  orders("first to top", first, second)
  coroutine.step()
end

return M
