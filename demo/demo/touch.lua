-- The demo's gestures: a tap, a double tap, a pan and a pinch added by tag on the boot scene's
-- gesture interface. scripts/demo feeds the recorded touches of demo/touches.txt; each event
-- leaves one "demo | gesture" line with the record's values.
local XLog = Tovrin.XLog
local M = { done = false }

local function v2(v) return string.format("(%.0f, %.0f)", v.x, v.y) end

local function say(kind, g, ...)
  XLog.Log("demo", "gesture", kind, g.touchTag, ...)
end

function M.Start()
  local kit = Tovrin.TouchKit.instance:GetComponent("XTouchKit")
  kit:AddTouchTap("demo_tap", function(g)
    say("tap", g, "position " .. v2(g.position), string.format("tapDelta %.2f cm", g.tapDelta))
  end)
  local double = kit:AddTouchTap("demo_double", function(g)
    say("double tap", g, "position " .. v2(g.position), string.format("tapDelta %.2f cm", g.tapDelta))
  end)
  double.numberOfTapsRequired = 2
  local pan = kit:AddTouchPan("demo_pan", function(g)
    say("pan", g, "from " .. v2(g.position_Prev) .. " to " .. v2(g.position),
        string.format("panDelta %.2f cm", g.panDelta))
  end, function(g)
    say("pan end", g, "start " .. v2(g.startPoint) .. " end " .. v2(g.endPoint),
        string.format("panDelta %.2f cm", g.panDelta), string.format("passTime %.2f s", g.passTime))
  end)
  pan.maximumNumberOfTouches = 1  -- two fingers are the pinch's
  kit:AddTouchPinch("demo_pinch", function(g)
    say("pinch", g, "fingers " .. g.touchCount, string.format("pinchDelta %.4f", g.pinchDelta))
  end, function(g)
    say("pinch end", g, string.format("pinchDelta %.4f", g.pinchDelta))
    M.done = true
  end)
  XLog.Log("demo", "gestures added", "tap, double tap, pan, pinch")
end

-- Waits, inside a coroutine, until the recorded pinch has ended (the last gesture of the file), or
-- at most `frames` frames when no touches come.
function M.Wait(frames)
  for _ = 1, frames do
    if M.done then return end
    coroutine.step()
  end
  XLog.Log("demo", "gestures", "no recorded touches came")
end

return M
