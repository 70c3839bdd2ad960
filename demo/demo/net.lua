-- The demo's round with the local game server (scripts/demo starts it and names it in
-- ZELMORA_DEMO_GAME_SERVER as host:port): connect, take the accept frame that carries the send
-- key, send two messages (enciphered on the way out), read the server's echoes, disconnect.
local XLog = Tovrin.XLog
local Net, Mode, Ret = Tovrin.XNetworkManager, Tovrin.XSocketMode, Tovrin.XNetRet
local M = {}

local KEY = 1

local function waitFor(done, frames)
  for _ = 1, frames do
    if done() then return true end
    coroutine.step()
  end
  return done()
end

function M.Run()
  local address = os.getenv("ZELMORA_DEMO_GAME_SERVER")
  local host, port = (address or ""):match("^(.-):(%d+)$")
  if not host then
    XLog.Log("demo", "no game server named, network round skipped")
    return
  end
  local conn = { accepted = false, failed = false, replies = {} }
  function conn:XOnTcpNotify(code, arg)
    if code == Ret.MsgProtobuf then
      self.replies[#self.replies + 1] = arg
      XLog.Log("demo", "server says", arg)
    else
      XLog.Log("demo", "connection code", code)
      if code == Ret.Accepted then self.accepted = true end
      if code < 0 then self.failed = true end
    end
  end
  Net.CreateNetClient(KEY, Mode.TcpSocket)
  Net.BindNetClient_Lua(conn, KEY, Mode.TcpSocket)
  Net.ConnectNetClient(host, tonumber(port), false, KEY, Mode.TcpSocket)
  if not waitFor(function() return conn.accepted or conn.failed end, 300) or conn.failed then
    XLog.LogWarning("demo: no accept frame from the game server")
    Net.DestroyNetClient(KEY, Mode.TcpSocket)
    return
  end
  for _, text in ipairs({ "hello from the demo", "a second message" }) do
    local w = Tovrin.XNetStreamWriter.New()
    w:SetMsgId(0)
    w:WriteLuaBuffer(text)
    Net.SendOnNetClient(w, KEY, Mode.TcpSocket)
  end
  waitFor(function() return #conn.replies >= 2 or conn.failed end, 300)
  Net.DisconnectTheNetClient(0, KEY, Mode.TcpSocket)
  Net.DestroyNetClient(KEY, Mode.TcpSocket)
  XLog.Log("demo", "game server round done", #conn.replies .. " replies")
end

return M
