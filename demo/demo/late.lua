-- The login window's late-bound atlas and the idle clear of "ui", after the asset round. The
-- content is packed with late-bound atlases: the window's template names its sprites by atlas tag
-- and name, and loading it makes the engine ask for the atlas, which the sprite-atlas listener
-- loads under "ui". The template is kept under its own tag; once the idle clear has taken "ui"
-- (and the atlas with it), a window opened from it waits hidden until the atlas comes back
-- through the listener's loader, then shows. Every step prints a "demo | late ..." line.
local XLog = Tovrin.XLog
local I, M = Tovrin.XResourceInterface, Tovrin.XResourceManager
local Listener, Op = Tovrin.XUISpriteAtlasListener, Tovrin.XResIdleClearOp
local atlas = "ui_texx2d_units.spriteatlas.jet"
local R = {}

local function waitFor(done, frames)
  for _ = 1, frames do
    if done() then return true end
    coroutine.step()
  end
  return done()
end

local function atlasState(when)
  XLog.Log("demo", "late " .. when, atlas, "loaded " .. tostring(M.Instance:IsBundleLoaded(atlas)),
           "handed over " .. tostring(Listener.GetSaIsLoaded(atlas)))
end

-- A line per image of the window: shown or hidden.
local function images(wnd, when)
  for _, name in ipairs({ "Flag", "Soldier" }) do
    local show = wnd.transform:Find(name).gameObject:GetComponent("XUISpriteShow")
    XLog.Log("demo", "late login " .. when, name, show:GetImgOrSpEnabled() and "shown" or "hidden")
  end
end

local function open(tpl)
  local wnd = Tovrin.XUtility.CloneGameObject(tpl, nil)
  wnd.name = "LateLoginWnd"
  return wnd
end

local function idleClear()
  local last
  local op = M.DoUI_SetIdleClear("ui", 500, function(status)
    XLog.Log("demo", "late idle clear status", status)
    last = status
  end)
  -- The demo's windows on the "UIWnd" band may stay open while "ui" goes.
  for _, wnd in ipairs({ "first", "second", "listWnd" }) do op:AddClearOpStrArg("UIWnd", wnd) end
  XLog.Log("demo", "late status before the idle clear", M.DoFormatBundlesStatus())
  M.DoUI_StartIdleClear()
  waitFor(function() return last == Op.XResIdleCleanStatus_ClearOk or last == Op.XResIdleCleanStatus_ClearCancel end, 300)
  XLog.Log("demo", "late status after the idle clear", M.DoFormatBundlesStatus())
  M.DoUI_RemoveIdleClear()
end

function R.Run()
  for _, sprite in ipairs({ "flag", "soldier" }) do Listener.AddSprite_BundleName(sprite, atlas) end
  local tpl = I.FindPrefab("ui_login", "", "login.prefab", "login")
  if not tpl then
    XLog.LogWarning("demo: no login template")
    return
  end
  atlasState("after the login template")
  local wnd = open(tpl)
  images(wnd, "opened")
  Engine.Object.DestroyImmediate(wnd)

  idleClear()
  atlasState("after the idle clear")
  wnd = open(tpl)
  images(wnd, "reopened")
  coroutine.step(2)
  images(wnd, "two frames later")
  -- The listener's loader asks for the atlas again with the engine's callback.
  Listener.ReloadSpriteAtlas(atlas)
  atlasState("after the atlas reload")
  images(wnd, "atlas arrived")
  Engine.Object.DestroyImmediate(wnd)
end

return R
