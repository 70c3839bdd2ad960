-- The fonts bundles: the text renderer's settings (with its emoji sprites), the default font and
-- one language's fallback font (English), each loaded through XTextMesh under "game" from the
-- bundles a__005_fonts.jet and a__005_fonts_enus_default.jet, whose font metrics were written
-- from a TrueType font by zelmora-fontmetrics. Each step prints "demo | fonts | ..." with its
-- answer and bundle; then the loaded fonts as TMP_Print lists them.
local XLog = Tovrin.XLog
local XTextMesh = Tovrin.XTextMesh
local M = {}

-- Starts a request and waits (at most 300 frames) for its script answer.
local function await(what, start)
  local code, bundle
  start(function(ret, name) code, bundle = ret, name end)
  for _ = 1, 300 do
    if code ~= nil then break end
    coroutine.step()
  end
  XLog.Log("demo", "fonts", what, tostring(code), tostring(bundle))
  return code == 0
end

function M.Run()
  local ok = await("settings", function(done) XTextMesh.SetFontaraSettings(true, done, nil) end) and
             await("default font", function(done) XTextMesh.LoadTextMeshFontDefault(done, nil) end) and
             await("language enus",
                   function(done) XTextMesh.SetFontaraFontFallback(true, "enus", "", 0, true, done, nil) end)
  if ok then XLog.Log("demo", "fonts", "loaded", (XTextMesh.TMP_Print():gsub("\n", " "):gsub("\t", ""))) end
  return ok
end

return M
