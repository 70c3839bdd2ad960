// Value kinds, counted references with the release queue, protected calls and XLuaCallUtil.

#include <cmath>

#include "core/script/ScriptCall.h"
#include "core/script/ScriptClass.h"
#include "core/script/XLuaCallUtil.h"
#include "core/tests/script/ScriptFixture.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Log.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace script::testing {
namespace {

// Checks how values cross between C++ and script, and how script functions are held, called and
// released. Echo's static functions mostly hand their argument back, so one script expression
// tests both reading a kind from the stack and pushing it again. RuntimeTest registers them in
// SetUp under E.Echo; the tests then run snippets through the fixture's Eval and Error, or work on
// the Lua stack directly and must leave it balanced. Each test has its own state, so script
// globals such as got do not carry over.
struct Echo {
  static Bytes Bytes_(Bytes b) { return b; }
  static int64_t Big(int64_t v) { return v; }
  static uint64_t UBig(uint64_t v) { return v; }
  static engine::Vector3 Vec(engine::Vector3 v) { return v * 2; }
  static engine::Quaternion Rot(engine::Quaternion q) { return q; }
  static engine::Color Col(engine::Color c) { return c; }
  static engine::Rect Rect_(engine::Rect r) { return r; }
  static std::vector<float> Floats(int n) { return std::vector<float>(static_cast<size_t>(n), 1.5f); }
  static int Sum(std::vector<int> v) {
    int s = 0;
    for (int x : v) s += x;
    return s;
  }
  // The brackets keep nil and empty text apart: nil gives "none", '' gives "[]", and the number 12
  // is accepted as text and gives "[12]".
  static std::string Text(std::optional<std::string> s) { return s ? "[" + *s + "]" : "none"; }
  static bool Not(bool b) { return !b; }
};

class RuntimeTest : public ScriptTest {
 protected:
  void SetUp() override {
    Registrar r(state);
    r.BeginModule(nullptr);
    r.BeginModule("E");
    r.BeginStaticLib<Echo>("Echo")
        .Func<&Echo::Bytes_>("Bytes")
        .Func<&Echo::Big>("Big")
        .Func<&Echo::UBig>("UBig")
        .Func<&Echo::Vec>("Vec")
        .Func<&Echo::Rot>("Rot")
        .Func<&Echo::Col>("Col")
        .Func<&Echo::Rect_>("Rect")
        .Func<&Echo::Floats>("Floats")
        .Func<&Echo::Sum>("Sum")
        .Func<&Echo::Text>("Text")
        .Func<&Echo::Not>("Not")
        .End();
    // Modules close innermost first: this ends E, the next call ends the unnamed outer one.
    r.EndModule();
    r.EndModule();
    // the value kinds' tables, as the engine module exposes them
    for (auto [name, kind] : {std::pair{"Vector3", State::Meta::Vector3},
                              {"Quaternion", State::Meta::Quaternion},
                              {"Color", State::Meta::Color},
                              {"Rect", State::Meta::Rect}}) {
      // The table pushed here is the kind's own metatable, and lua_setglobal pops it again. Script
      // therefore sees the same table as the global, which the case comparing getmetatable(...)
      // with Vector3 relies on.
      lua_rawgeti(L, LUA_REGISTRYINDEX, state.MetaRef(kind));
      lua_setglobal(L, name);
    }
  }
};

TEST_F(RuntimeTest, ValueKindsRoundTrip) {
  struct Case {
    const char* code;
    const char* result;
  };
  // Big integers go in as text because 9007199254740993 is 2^53 + 1, which a double cannot hold.
  // Big(5.7) equals Big(5) as the fraction is cut, and UBig(-1) wraps to 2^64 - 1.
  // "userdata331.5nil" is five results run together: the type, Length 3, # 3, a[1] = 1.5, and nil
  // for a[4], so reading past the end gives nil while the error cases show that writing there
  // raises.
  const Case cases[] = {
      {"local s = E.Echo.Bytes('a\\0b\\0') return #s .. ':' .. s:byte(2) .. s:byte(4)", "4:00"},
      {"return E.Echo.Bytes(nil) == ''", "true"},
      {"return tostring(E.Echo.Big('9007199254740993'))", "9007199254740993"},
      {"return type(E.Echo.Big(5))", "userdata"},
      {"return E.Echo.Big(5) == E.Echo.Big(5.7)", "true"},
      {"return E.Echo.Big(-2) < E.Echo.Big(3)", "true"},
      {"return tostring(E.Echo.UBig(-1))", "18446744073709551615"},
      {"return tostring(E.Echo.UBig(E.Echo.UBig('18446744073709551615')))", "18446744073709551615"},
      {"local v = E.Echo.Vec(Vector3.New(1, 2, 3)) return v.x + v.y + v.z", "12"},
      {"return getmetatable(E.Echo.Vec(Vector3.New())) == Vector3", "true"},
      {"local q = E.Echo.Rot(Quaternion.New(0, 0, 0, 1)) return q.w", "1"},
      {"local c = E.Echo.Col(Color.New(1, 0.5, 0, 1)) return c.g", "0.5"},
      {"local r = E.Echo.Rect(Rect.New(1, 2, 3, 4)) return r.width * r.height", "12"},
      {"return tostring(Vector3.New(1, 2, 3))", "(1, 2, 3)"},
      {"local a = E.Echo.Floats(3) return type(a) .. a.Length .. #a .. a[1] .. tostring(a[4])",
       "userdata331.5nil"},
      {"local a = E.Echo.Floats(2) a[2] = 4 return a[2]", "4"},
      {"return E.Echo.Sum({1, 2, 3})", "6"},
      {"return E.Echo.Text(nil) .. E.Echo.Text('') .. E.Echo.Text(12)", "none[][12]"},
      {"return E.Echo.Not(false)", "true"},
      {"return tostring(rawget(E.Echo, '__index'))", "nil"},  // a static library has no instances
  };
  for (const auto& [code, result] : cases) EXPECT_EQ(Eval(code), result) << code;
  const Case errors[] = {
      {"E.Echo.Not(nil)", "boolean expected, got nil"},
      {"E.Echo.Not(0)", "boolean expected, got number"},
      {"E.Echo.Vec({x = 1, y = 2, z = 3})", "Vector3 expected, got table"},
      {"E.Echo.Rot(Vector3.New())", "Quaternion expected, got table"},
      {"E.Echo.Big('12x')", "int64 expected, got string"},
      {"E.Echo.Bytes(5)", "byte[] expected, got number"},
      {"E.Echo.Floats(2)[3] = 1", "array index out of range"},
      {"E.Echo.Floats(2)[1] = 'x'", "number expected, got string"},
      {"E.Echo.Sum({1, 'x'})", "number expected, got string"},
  };
  // Error gives "" when nothing was raised, and that contains none of these texts, so a snippet
  // that wrongly succeeds fails here too.
  for (const auto& [code, text] : errors) EXPECT_THAT(Error(code), ::testing::HasSubstr(text)) << code;
}

// An lpeg pattern is userdata with a metatable of its own, so the Lua type alone must not be
// enough to accept a value as a handle or as bytes.
TEST_F(RuntimeTest, ForeignUserdataIsNeverTakenForAHandle) {
  state.OpenNatives();
  state.DoString("lpeg = require 'lpeg' pat = lpeg.P('abcdefgh') ^ 1");
  lua_getglobal(L, "pat");
  EXPECT_EQ(ToHandle(L, -1), nullptr);
  EXPECT_FALSE(Traits<Bytes>::Is(L, -1));
  lua_pop(L, 1);
  EXPECT_EQ(Eval("return require('cjson').encode({1, 2})"), "[1,2]");
  EXPECT_EQ(Eval("return require('cjson.safe').decode('{') == nil"), "true");
}

TEST_F(RuntimeTest, ReferencesCountHoldersAndReleaseThroughTheQueue) {
  state.DoString("fn = function() end tbl = {}");
  lua_getglobal(L, "fn");
  auto f = state.ToFunction(L, -1);
  lua_getglobal(L, "tbl");
  auto t = state.ToTable(L, -1);
  lua_pop(L, 2);
  EXPECT_EQ(f->Holders(), 1);
  f->Retain();
  // The holder count is 2 by now. Queuing only records the release, and Collect applies it,
  // bringing the count to 1; the direct Release further down then takes the last holder at once.
  f->QueueRelease();
  EXPECT_EQ(state.PendingReleases(), 1u);
  EXPECT_TRUE(f->IsAlive());
  state.Collect();
  EXPECT_EQ(state.PendingReleases(), 0u);
  EXPECT_TRUE(f->IsAlive());
  f->Release();
  EXPECT_FALSE(f->IsAlive());
  f->QueueRelease();  // a released reference queues nothing
  EXPECT_EQ(state.PendingReleases(), 0u);
  // A dead reference still pushes one value, nil, so the caller's pop stays balanced.
  f->Push(L);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  EXPECT_TRUE(t->IsAlive());
  lua_getglobal(L, "tbl");
  auto shared1 = state.SharedTable(L, -1);
  auto shared2 = state.SharedTable(L, -1);
  lua_pop(L, 1);
  EXPECT_EQ(shared1, shared2);
  // SharedTable gives one wrapper per table, while ToTable made a separate reference to the same
  // table, hence the different numbers.
  EXPECT_NE(shared1->RefNumber(), t->RefNumber());
  lua_pushnumber(L, 1);
  EXPECT_THROW(state.ToFunction(L, -1), TypeError);
  lua_pop(L, 1);
}

TEST_F(RuntimeTest, ProtectedCallsRestoreTheStackAndRaiseScriptErrors) {
  state.DoString("ok = function(a, b) return a + b, 'x' end bad = function() error('bad thing') end");
  // Taken before anything is pushed, so every later comparison is against the untouched stack.
  int top = lua_gettop(L);
  lua_getglobal(L, "ok");
  auto ok = state.ToFunction(L, -1);
  lua_getglobal(L, "bad");
  auto bad = state.ToFunction(L, -1);
  lua_pop(L, 2);
  {
    Call call(ok.get());
    call.Arg(2).Arg(3.5);
    call.Run();
    EXPECT_EQ(call.ResultCount(), 2);
    EXPECT_EQ(call.Result<double>(), 5.5);
    EXPECT_EQ(call.Result<std::string>(), "x");
    // Each Result call moves on to the next value. The two results are used up by now, so this
    // third read finds no boolean.
    EXPECT_THROW(call.Result<bool>(), TypeError);
    EXPECT_EQ(lua_gettop(L), top);
  }
  // The check inside the block ran while call still existed; this one covers its destructor as
  // well.
  EXPECT_EQ(lua_gettop(L), top);
  try {
    Call call(bad.get());
    call.Run();
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("bad thing"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("stack traceback"));
  }
  EXPECT_EQ(lua_gettop(L), top);
  ok->Dispose();
  // A disposed function is refused when the Call is built, before any argument is pushed.
  EXPECT_THROW(Call{ok.get()}, ScriptError);
}

TEST_F(RuntimeTest, CallFunctionPushesTypedArgumentsAndReleasesOnRequest) {
  state.DoString(R"(
    got = nil
    record = function(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end
                            got = table.concat(t, ',') end
    fails = function() error('no') end
  )");
  lua_getglobal(L, "record");
  auto record = state.ToFunction(L, -1);
  lua_getglobal(L, "fails");
  auto fails = state.ToFunction(L, -1);
  lua_pop(L, 2);

  XLuaCallUtil::CallFunction(false, record, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.5f);
  EXPECT_EQ(Eval("return got"), "1,2,3,4,5,6,7,8,9,10.5");
  XLuaCallUtil::CallFunction(false, record, true, 3, std::string("s"), Bytes{'a', 0, 'b'},
                             engine::LogType::Warning);
  // The length is given because the text holds a zero byte, which would otherwise end it after
  // "a": 9 characters for "true,3,s,", 3 for the bytes and 2 for ",2" make 14.
  EXPECT_EQ(Eval("return got"), std::string("true,3,s,a\0b,2", 14));  // log type unregistered here: a number
  XLuaCallUtil::CallFunction(true, record);
  EXPECT_FALSE(record->IsAlive());
  // The call that released record also ran it without arguments and left got empty, so a marker is
  // set to show that the next two calls never reach the script.
  state.DoString("got = 'unchanged'");
  XLuaCallUtil::CallFunction(true, record, 1);  // released: nothing happens
  XLuaCallUtil::CallFunction(true, nullptr);
  EXPECT_EQ(Eval("return got"), "unchanged");

  int top = lua_gettop(L);
  EXPECT_THROW(XLuaCallUtil::CallFunction(true, fails), ScriptError);
  EXPECT_TRUE(fails->IsAlive());  // an error keeps the function held
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(RuntimeTest, CallFunctionAsyncNeedsTheHostsRunner) {
  state.DoString("n = 0 inc = function(k) n = n + k end");
  lua_getglobal(L, "inc");
  auto inc = state.ToFunction(L, -1);
  lua_pop(L, 1);
  // With no runner installed the step is dropped whole: the function is neither called nor
  // released, although release was requested.
  XLuaCallUtil::CallFunctionAsync(true, inc, 1);
  EXPECT_EQ(Eval("return n"), "0");
  EXPECT_TRUE(inc->IsAlive());
  // This runner performs the step at once, so the outcome can be checked right after the call.
  XLuaCallUtil::SetAsyncRunner([](std::function<void()> step) {
    step();
    return true;
  });
  XLuaCallUtil::CallFunctionAsync(true, inc, 2);
  // The runner is set through a static call and is not part of this test's state, so it is cleared
  // before later tests run.
  XLuaCallUtil::SetAsyncRunner(nullptr);
  // A result of 2 rather than 3 shows that the earlier call with 1 was not kept and run later.
  EXPECT_EQ(Eval("return n"), "2");
  EXPECT_FALSE(inc->IsAlive());
}

}  // namespace
}  // namespace script::testing
