-- The demo's flow, as a coroutine of the host's waiting support.
local XLog = Tovrin.XLog
-- Each content brings its own version chunk: the package's, or the one the update downloaded.
require("demo.version")
local update, net, res = require("demo.update"), require("demo.net"), require("demo.res")
local M = {}

function M.Run(game)
  coroutine.step(3)
  XLog.Log("demo", "waited 3 frames")
  -- The shader bundle: the UI's default material takes "QV/UI/Default" from it, and the skeleton
  -- grey material its own shader; a shader not found would leave a "shader ... lost" line.
  Tovrin.XUIManager.SetUIDefaultMaterial(nil)
  local gray = Tovrin.XMaterialUtility.SkinGrayGraphicMat
  XLog.Log("demo", "shaders from the shader bundle", "UI default set",
           gray and "skeleton grey material made" or "no skeleton grey material")
  require("demo.windows").Run()
  -- The list's labels take the default font: the fonts come first.
  local fontsOk, fontsErr = pcall(require("demo.text").Run)
  if not fontsOk then XLog.LogWarning("demo: fonts stopped | " .. tostring(fontsErr)) end
  require("demo.list").Open()
  -- A failed update still leaves the network round and the quit to run.
  local ok, err = pcall(update.Run)
  if not ok then XLog.LogWarning("demo: update stopped | " .. tostring(err)) end
  ok, err = pcall(res.Run)
  if not ok then XLog.LogWarning("demo: asset round stopped | " .. tostring(err)) end
  ok, err = pcall(require("demo.late").Run)
  if not ok then XLog.LogWarning("demo: late binding stopped | " .. tostring(err)) end
  ok, err = pcall(require("demo.scene").Run, game)
  if not ok then XLog.LogWarning("demo: map scene stopped | " .. tostring(err)) end
  ok, err = pcall(require("demo.map").Run)
  if not ok then XLog.LogWarning("demo: map view stopped | " .. tostring(err)) end
  net.Run()
  while not game.resumed do coroutine.step() end
  require("demo.touch").Wait(600)
  require("demo.list").Run()
  coroutine.wait(0.1)
  XLog.Log("demo", "pause answered, asking to quit")
  Tovrin.ZelmoraWrap.ExitApplication()
end

return M
