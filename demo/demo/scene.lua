-- The map scene and the scale pool: the streamed-scene bundle map_scenes.jet loaded bundle-only
-- under "scene", its scene "map" loaded asynchronously beside the boot scene through the scene
-- manager (the game table's XOnSceneLoaded prints its root objects), and a copy of the map
-- bundle's picture at a quarter of its size from the texture scale pool; then the picture framed
-- by an image cropper (its default 172 x 172 frame) and the crop saved as a PNG in the document
-- folder, which scripts/demo checks. Every step prints a "demo | scene ..." or "demo | crop ..."
-- line.
local XLog = Tovrin.XLog
local I, Pool = Tovrin.XResourceInterface, Tovrin.XTextureScalePool
local Additive = 1
local S = {}

local function waitFor(done, frames)
  for _ = 1, frames do
    if done() then return true end
    coroutine.step()
  end
  return done()
end

function S.Run(game)
  local code
  I.FindScenePreloadAsync("map_scenes", "", "", function(c) code = c end, nil, "scene")
  waitFor(function() return code ~= nil end, 300)
  XLog.Log("demo", "scene bundle map_scenes.jet", tostring(code))
  Tovrin.XSceneManager.LoadSceneAsync("map", Additive)
  if not waitFor(function() return game.scenesLoaded["map"] end, 300) then
    XLog.LogWarning("demo: the map scene never came")
  end

  local picture = I.FindTexture("map", "", "minimap.png", "scene")
  if not picture then
    XLog.LogWarning("demo: no map picture")
    return
  end
  Pool.PrepareTextureToScalePool(nil, "demo", picture, 4, true)
  local copy, sprite = Pool.GetTextureInScalePool(picture.name, 4), Pool.GetSpriteInScalePool(picture.name, 4)
  XLog.Log("demo", "scene scale pool", picture.name, picture.width .. "x" .. picture.height,
           "by 4: " .. copy.width .. "x" .. copy.height, sprite and "with its sprite" or "no sprite")
  Pool.ClearTexx2DScaleGroup("demo")
  XLog.Log("demo", "scene scale pool cleared", tostring(Pool.GetTextureInScalePool(picture.name, 4) == nil))
  S.Crop(picture)
end

-- The cropper keeps the picture it shows (destroying the cropper would free it), so it is only
-- switched off afterwards.
function S.Crop(picture)
  local holder = Engine.GameObject.New("demoCrop")
  holder:AddComponent("RectTransform")
  local cropper = holder:AddComponent("XUIImgCropping")
  cropper:SetImgSource(picture, true)
  local crop = cropper:DoImgCropping(true)
  holder:SetActive(false)
  if not crop then
    XLog.LogWarning("demo: the crop failed")
    return
  end
  local path = Tovrin.XEngineVarient.AppDocumentPath .. "/demo_crop.png"
  local saved = Tovrin.XFileUtil.SaveTexture2DToPNG(crop, path)
  XLog.Log("demo", "crop", picture.name, crop.width .. "x" .. crop.height, saved and "saved demo_crop.png" or "not saved")
end

return S
