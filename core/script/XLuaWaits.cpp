/*
 * Parks Lua coroutines until a game time, a real time or a frame number is reached, and resumes
 * them from Tick. Install runs the chunk once; it adds the wait functions to the coroutine table
 * and returns the two functions that Tick and Waiting call. A tick first separates due coroutines
 * from the rest and only then resumes them, so one that parks again waits for a later tick. A
 * stopped coroutine is marked false, not nil, so parking it again before the next tick cannot list
 * it twice.
 */
#include "core/script/XLuaWaits.h"

#include <string>

#include "core/script/ScriptError.h"
#include "engine/Time.h"
#include "foundation/XLog.h"

namespace {

// The waits live in the registry (not in a global), so scripts reach them only through the
// coroutine functions.
constexpr const char* kChunk = R"lua(
local now, realnow = ...
local create, resume, running, yield, status = coroutine.create, coroutine.resume, coroutine.running, coroutine.yield, coroutine.status
local traceback = debug.traceback
local waits, order = {}, {}
local frame = 0

local function park(co, w)
  if waits[co] == nil then order[#order + 1] = co end
  waits[co] = w
end
local function current(co, what)
  co = co or running()
  if co == nil then error("coroutine." .. what .. " outside a coroutine", 3) end
  return co
end

function coroutine.wait(t, co)
  co = current(co, "wait")
  park(co, { at = now() + (tonumber(t) or 0) })
  if co == running() then return yield() end
end
function coroutine.waitrealtime(t, co)
  co = current(co, "waitrealtime")
  park(co, { realAt = realnow() + (tonumber(t) or 0) })
  if co == running() then return yield() end
end
function coroutine.step(n, co)
  co = current(co, "step")
  park(co, { frame = frame + math.max(1, math.floor(tonumber(n) or 1)) })
  if co == running() then return yield() end
end
function coroutine.start(f, ...)
  local co = create(f)
  local ok, err = resume(co, ...)
  if not ok then error(traceback(co, err), 0) end
  return co
end
function coroutine.stop(co)
  if waits[co] ~= nil then waits[co] = false end
end

local function tick()
  frame = frame + 1
  local t, rt = now(), realnow()
  local due, keep, errors = {}, {}, nil
  for _, co in ipairs(order) do
    local w = waits[co]
    if w and ((w.frame and frame >= w.frame) or (w.at and t >= w.at) or (w.realAt and rt >= w.realAt)) then
      due[#due + 1] = co
      waits[co] = nil
    elseif w then
      keep[#keep + 1] = co
    else
      waits[co] = nil
    end
  end
  order = keep
  for _, co in ipairs(due) do
    if status(co) == "suspended" then
      local ok, err = resume(co)
      if not ok then
        errors = errors or {}
        errors[#errors + 1] = traceback(co, tostring(err))
      end
    end
  end
  return #due, errors
end
local function waiting() return #order end
return tick, waiting
)lua";

int Now(lua_State* L) {
  lua_pushnumber(L, engine::Time::timeAsDouble());
  return 1;
}
int RealNow(lua_State* L) {
  lua_pushnumber(L, engine::Time::realtimeSinceStartupAsDouble());
  return 1;
}

// LUA_NOREF marks a state in which Install has not run; Tick and Waiting then return 0.
struct WaitRefs : script::State::Extension {
  int tick = LUA_NOREF;
  int waiting = LUA_NOREF;
};

}  // namespace

namespace XLuaWaits {

void Install(script::State& state) {
  lua_State* L = state.L();
  script::StackGuard guard(L);
  if (luaL_loadbuffer(L, kChunk, std::char_traits<char>::length(kChunk), "=waits") != 0)
    throw script::ScriptError(lua_tostring(L, -1));
  lua_pushcfunction(L, Now);
  lua_pushcfunction(L, RealNow);
  if (lua_pcall(L, 2, 2, 0) != 0) throw script::ScriptError(lua_tostring(L, -1));
  auto& refs = state.Ext<WaitRefs>();
  // luaL_ref takes the top value, and the chunk returns tick before waiting, so waiting must be
  // stored first.
  refs.waiting = luaL_ref(L, LUA_REGISTRYINDEX);
  refs.tick = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Each successful call advances the frame counter by one: a coroutine that calls step(3) at frame
// 10 is resumed by the tick that reaches 13.
int Tick(script::State& state) {
  auto& refs = state.Ext<WaitRefs>();
  if (refs.tick == LUA_NOREF) return 0;
  lua_State* L = state.L();
  script::StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.tick);
  // Errors inside a resumed coroutine are caught by the chunk and do not arrive here; this branch
  // handles a failure of the tick function itself.
  if (lua_pcall(L, 0, 2, 0) != 0) {
    XLog::LogError("lua wait error | ", lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
    return 0;
  }
  // This counts the coroutines that came due, including one that was no longer suspended when its
  // turn came.
  int resumed = static_cast<int>(lua_tonumber(L, -2));
  // The second result is nil unless a coroutine failed; otherwise it holds one traceback per
  // failure, and the remaining due coroutines have still been resumed.
  if (lua_istable(L, -1)) {
    size_t n = lua_objlen(L, -1);
    for (size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, -1, static_cast<int>(i));
      XLog::LogError(lua_tostring(L, -1) ? lua_tostring(L, -1) : "lua coroutine error");
      lua_pop(L, 1);
    }
  }
  return resumed;
}

// The number includes stopped coroutines until the next tick drops them from the list.
int Waiting(script::State& state) {
  auto& refs = state.Ext<WaitRefs>();
  if (refs.waiting == LUA_NOREF) return 0;
  lua_State* L = state.L();
  script::StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.waiting);
  if (lua_pcall(L, 0, 1, 0) != 0) return 0;
  return static_cast<int>(lua_tonumber(L, -1));
}

}  // namespace XLuaWaits
