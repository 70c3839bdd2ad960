-- The demo's patch update against the local content server (scripts/demo serves the "new" pak
-- with nginx and names it in ZELMORA_DEMO_CONTENT_SERVER as an http URL ending in "/"): the
-- version check, the index check and the boot download into the local block store, with a
-- progress line per written block.
--
-- The demo boots as an Android phone in the Pak resource mode: the start-up chain has already
-- opened the package pak inside the application package and the update folder's local block
-- index, so the checks run on the update manager as it stands.
local XLog = Tovrin.XLog
local Update = Tovrin.XUpdateManager
local M = {}

local function waitFor(done, frames)
  for _ = 1, frames do
    if done() then return true end
    coroutine.step()
  end
  return done()
end

-- Runs one check and waits for its answer: (ret, text), or nil when none came.
local function check(start)
  local answer
  start(function(ret, text) answer = { ret = ret, text = text } end)
  if not waitFor(function() return answer ~= nil end, 600) then return nil end
  return answer.ret, answer.text
end

local function download(url)
  local final
  local started = false
  Tovrin.XUpdateInterface.BootUpdateDownload(url, function(ret, result, rate, target)
    if ret == 2 then
      started = true
      XLog.Log("demo", "boot download started", result .. " bytes")
    elseif ret == 3 then
      -- A named target is a block written to the local store; the others are progress ticks.
      local pct = string.format("%3d%%", math.floor(rate * 100 + 0.5))
      if target ~= "" then
        XLog.Log("demo", "boot download " .. pct, "block written", target)
      else
        XLog.Log("demo", "boot download " .. pct)
      end
    elseif ret == 0 or ret == -1 then
      final = { ret = ret, result = result }
    end
  end, 3, 5)
  if not waitFor(function() return final ~= nil end, 1800) then
    XLog.LogWarning("demo: boot download gave no final event")
    return false
  end
  if final.ret ~= 0 then
    XLog.LogWarning("demo: boot download failed | " .. tostring(final.result))
    return false
  end
  XLog.Log("demo", "boot download done", started and "blocks are in the local store" or "nothing was listed")
  return true
end

function M.Run()
  local url = os.getenv("ZELMORA_DEMO_CONTENT_SERVER")
  if not url or not url:match("^http://[^/]+/$") then
    XLog.Log("demo", "no content server named, update skipped")
    return
  end
  local manager = Update.Instance
  if not manager then
    XLog.LogWarning("demo: no update manager")
    return
  end
  XLog.Log("demo", "update manager on the package pak", tostring(Tovrin.XEngineVarient.AppPakPath))

  local ret, text = check(function(cb) manager:BootUpdateCheckPakVersion("android", url, cb) end)
  XLog.Log("demo", "version check", tostring(ret), tostring(text))
  if ret == 101 then
    XLog.Log("demo", "content is current, nothing to download")
  elseif ret == 0 then
    ret, text = check(function(cb) manager:BootUpdateCheckPakIndex(url, nil, cb) end)
    local boot = tonumber(text) or 0  -- the answer of a planned index check is the boot total
    XLog.Log("demo", "index check", tostring(ret), "boot " .. tostring(text) .. " bytes",
      "silent " .. tostring(Update.GetSilentUpdateTotalSize()) .. " bytes")
    if ret == 0 then
      if boot > 0 then
        download(url)
      else
        XLog.Log("demo", "nothing to download")
      end
    end
  else
    XLog.LogWarning("demo: version check answered " .. tostring(ret) .. " | " .. tostring(text))
  end
end

return M
