-- The demo's asset round, after the boot update: the login window's template loaded
-- asynchronously under "ui" (its atlas and common bundles load first) and copied into the scene,
-- the map's bundles loaded bundle-only with the progress of their dependencies, a preload list
-- into "preload", the window destroyed and "ui" cleared, and a reload of the Lua bundle that the
-- update may have downloaded. Every step prints a "demo | res ..." line.
local XLog = Tovrin.XLog
local I, M = Tovrin.XResourceInterface, Tovrin.XResourceManager
local ForceClear = Tovrin.XResClearMode.ForceClear
local R = {}

local function waitFor(done, frames)
  for _ = 1, frames do
    if done() then return true end
    coroutine.step()
  end
  return done()
end

local function status(when)
  XLog.Log("demo", "res status " .. when, M.DoFormatBundlesStatus())
end

function R.Run()
  local login
  I.FindPrefabAsync("ui_login", "", "login.prefab", function(code, asset, path, name, tag)
    login = { code = code, asset = asset, name = name, tag = tag }
  end, nil, "ui")
  if not waitFor(function() return login ~= nil end, 300) then
    XLog.LogWarning("demo: the login window's template never came")
    return
  end
  XLog.Log("demo", "res login template", login.code, tostring(login.name), tostring(login.tag))
  local deps = M.Instance:FindResBundleDepends("ui_login.jet")
  for i = 1, deps.Length do
    XLog.Log("demo", "res login depends on", deps[i], "loaded " .. tostring(M.Instance:IsBundleLoaded(deps[i])))
  end
  local wnd = login.asset and Tovrin.XUtility.CloneGameObject(login.asset, nil)
  XLog.Log("demo", "res login window", wnd and wnd.name or "none")

  local map
  local n = M.Instance:FindResBundleDepends("map.jet").Length
  I.FindScenePreloadAsync("map", "", "", function(code) map = code end, function(progress)
    XLog.Log("demo", "res map progress", string.format("%d/%d", math.floor(progress * (n + 1) + 0.5), n + 1))
  end, "scene")
  waitFor(function() return map ~= nil end, 300)
  XLog.Log("demo", "res map bundles", tostring(map), "scene group " .. M.DoGetResourceGroupResCount("scene"))

  local preloaded
  I.PreloadBundlesList("preload", { "lang", "ui" }, nil, function(ret) preloaded = ret end)
  waitFor(function() return preloaded ~= nil end, 300)
  XLog.Log("demo", "res preload", tostring(preloaded), "preload group " .. M.DoGetResourceGroupResCount("preload"))

  status("before the ui clear")
  if wnd then Engine.Object.DestroyImmediate(wnd) end
  local cleared
  M.DoClearBundlesGroupAsync(ForceClear, "ui", true, function(ret) cleared = ret end)
  waitFor(function() return cleared ~= nil end, 300)
  status("after the ui clear")

  local reloaded
  I.ReloadBundle("lua_demo.jet", function(ret, name) reloaded = ret end)
  waitFor(function() return reloaded ~= nil end, 300)
  XLog.Log("demo", "res reload lua_demo.jet", tostring(reloaded))
end

return R
