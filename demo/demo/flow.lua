-- The demo's flow, as a coroutine of the host's waiting support.
local XLog = Tovrin.XLog
local M = {}

function M.Run(game)
  coroutine.step(3)
  XLog.Log("demo", "waited 3 frames")
  require("demo.net").Run()
  while not game.resumed do coroutine.step() end
  coroutine.wait(0.1)
  XLog.Log("demo", "pause answered, asking to quit")
  Tovrin.ZelmoraWrap.ExitApplication()
end

return M
