-- The demo game's entry script: registers the game table, waits a few frames, answers the
-- client's pause and resume, and then asks to quit. Every step leaves a log line.
local XLog = Tovrin.XLog

local Game = { resumed = false }

function Game:OnApplicationPause(paused)
  if paused then
    XLog.Log("demo", "game paused")
  else
    XLog.Log("demo", "game resumed")
    self.resumed = true
  end
end

function Game:OnApplicationFocus(focus)
  XLog.Log("demo", "focus", focus)
end

function Game:ShutDown()
  XLog.Log("demo", "ShutDown")
end

Tovrin.XLuaManager.BindLua_LZelmora(Game)
XLog.Log("demo", "main.lua started, game table registered")

require("demo.touch").Start()
local demo = require "demo.flow"
coroutine.start(demo.Run, Game)
