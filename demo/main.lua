-- The demo game's entry script: registers the game table, waits a few frames, answers the
-- client's pause and resume, and then asks to quit. Every step leaves a log line.
local XLog = Tovrin.XLog

local Game = { resumed = false, scenesLoaded = {} }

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

-- A scene the scene manager loaded: its root object (the one named after the scene) and what
-- lies below it.
local function tree(t)
  local parts = {}
  for i = 0, t.childCount - 1 do parts[#parts + 1] = tree(t:GetChild(i)) end
  return t.gameObject.name .. (#parts > 0 and "(" .. table.concat(parts, ", ") .. ")" or "")
end

function Game:XOnSceneLoaded(scene, mode)
  local root = Engine.GameObject.Find(scene)
  XLog.Log("demo", "XOnSceneLoaded", scene, "mode " .. tostring(mode), root and tree(root.transform) or "no root")
  self.scenesLoaded[scene] = true
end

function Game:ShutDown()
  XLog.Log("demo", "ShutDown")
end

Tovrin.XLuaManager.BindLua_LZelmora(Game)
XLog.Log("demo", "main.lua started, game table registered")

require("demo.touch").Start()
local demo = require "demo.flow"
coroutine.start(demo.Run, Game)
