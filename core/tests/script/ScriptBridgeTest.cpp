// The delegate bridge: creators and the bridge cache, holder counts and releases, removal,
// type checks, no-op defaults, result readers, argument pushes and reentrant calls.

#include <optional>

#include "core/script/ScriptClass.h"
#include "core/script/ScriptDelegate.h"
#include "core/tests/script/ScriptFixture.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"

namespace script::testing {
namespace {

using Notify = Delegate<void(int), struct NotifyTag>;
using Other = Delegate<void(int), struct OtherTag>;  // same shape, another type
using IntFunc = Delegate<int(int), struct IntFuncTag>;
using BoolFunc = Delegate<bool(), struct BoolFuncTag>;
using UIntFunc = Delegate<uint32_t(), struct UIntFuncTag>;
using TextFunc = Delegate<std::optional<std::string>(), struct TextFuncTag>;
using RotGetter = Delegate<engine::Quaternion(), struct RotGetterTag>;
using Probe = Delegate<void(int64_t, uint64_t, Bytes, engine::Object*, std::string), struct ProbeTag>;
enum class Mode { Off = 0, On = 1 };
using ModeCb = Delegate<void(Mode), struct ModeTag>;

struct Obj : engine::Object {};

// Ties delegate type D to a script name in three steps: the full name used in error texts, the
// creator that CreateDelegate looks up by type id, and a constructor function in the module open
// at the time of the call. SetUp calls it while T is open, so "Notify" becomes T.Notify.
template <class D>
void Row(Registrar& r, const char* full, const char* ctor) {
  Info(D::Id()).name = full;
  SetCreator(D::Id(), &D::Create);
  r.Function(ctor, &DelegateCtor<D>);
}

// The callback that CallAgain runs. A test must set it before any script reaches callAgain, and
// TearDown resets it so that no callback stays held from one test to the next.
IntFunc::Ptr gReentrant;

// Gives scripts a way back into the delegate that is already running. A C++ exception from the
// inner call is caught here and turned into a script error, so it does not unwind through the Lua
// frames in between.
int CallAgain(lua_State* L) {
  int n = static_cast<int>(lua_tonumber(L, 1));
  std::string err;
  try {
    // The delegate call is evaluated before lua_pushnumber runs, so the nested call has finished
    // with the stack when the result goes on it.
    lua_pushnumber(L, (*gReentrant)(n));
    return 1;
  } catch (const std::exception& e) {
    // The text is copied out so that the script error is raised after the handler has ended, when
    // the exception object is already gone.
    err = e.what();
  }
  return detail::RaiseCaught(L, err);
}

// Registers the delegate types under module T and a logging script function f. Tests build
// callbacks in script, fetch them with Global and compare what f recorded through Log.
class BridgeTest : public ScriptTest {
 protected:
  void SetUp() override {
    Registrar r(state);
    r.BeginModule(nullptr);
    r.BeginModule("T");
    Row<Notify>(r, "T.Notify", "Notify");
    Row<Other>(r, "T.Other", "Other");
    Row<IntFunc>(r, "T.IntFunc", "IntFunc");
    Row<BoolFunc>(r, "T.BoolFunc", "BoolFunc");
    Row<UIntFunc>(r, "T.UIntFunc", "UIntFunc");
    Row<TextFunc>(r, "T.TextFunc", "TextFunc");
    Row<RotGetter>(r, "T.RotGetter", "RotGetter");
    Row<Probe>(r, "T.Probe", "Probe");
    Row<ModeCb>(r, "T.ModeCb", "ModeCb");
    r.BeginEnum<Mode>("Mode").Value("Off", Mode::Off).Value("On", Mode::On).End();
    r.BeginClass<Obj>("Obj").End();
    r.EndModule();
    // Registered after T is closed, so scripts reach it as the plain global callAgain.
    r.Function("callAgain", CallAgain);
    r.EndModule();
    // Each call of f adds one log entry with its arguments joined by commas, and Log() joins the
    // entries with blanks. Calls with 1 and then 2 read "1 2".
    state.DoString("log = {} f = function(...) log[#log + 1] = table.concat({...}, ',') end");
  }
  void TearDown() override { gReentrant.reset(); }

  // The cast is unchecked, so D must be the type the script used to build the value. The returned
  // pointer holds the delegate by itself and keeps it alive after the script variable is set to
  // nil.
  template <class D>
  typename D::Ptr Global(const char* name) {
    lua_getglobal(L, name);
    auto d = DelegateAt(L, -1);
    lua_pop(L, 1);
    return std::static_pointer_cast<D>(d);
  }
  std::string Log() { return Eval("return table.concat(log, ' ')"); }
  // The Lua collection goes first, so delegates that scripts no longer reach have been finalized
  // before the state runs its own collection.
  void CollectAll() {
    lua_gc(L, LUA_GCCOLLECT, 0);
    state.Collect();
  }
};

TEST_F(BridgeTest, OneFunctionConvertedTwiceSharesOneBridgeObject) {
  state.DoString("d1 = T.Notify(f) d2 = T.Notify(f) both = d1 + d2");
  auto d1 = Global<Notify>("d1");
  auto d2 = Global<Notify>("d2");
  ASSERT_NE(d1, d2);
  EXPECT_EQ(d1->Entries()[0].Bridge(), d2->Entries()[0].Bridge());
  EXPECT_EQ(detail::BridgeCacheSize(), 1u);
  auto func = d1->Entries()[0].Bridge()->func;
  EXPECT_EQ(func->Holders(), 4);  // one per entry: d1, d2 and both entries of `both`

  // removing with either takes out exactly the first entry
  state.DoString("rest = both - d2 d1 = nil d2 = nil both = nil");
  // Both entries share one bridge, so subtracting d2 matches either of them, yet only one goes and
  // the count falls from 2 to 1.
  auto rest = Global<Notify>("rest");
  ASSERT_EQ(rest->Count(), 1u);
  (*rest)(5);
  EXPECT_EQ(Log(), "5");
  // Setting the script variables to nil was not enough: these C++ pointers still hold their
  // delegates, and through them two of the function's holders.
  d1.reset();
  d2.reset();
  CollectAll();
  EXPECT_EQ(func->Holders(), 1);  // only the entry of `rest` still holds the function
  EXPECT_TRUE(func->IsAlive());
  rest.reset();
  state.DoString("rest = nil");
  CollectAll();
  EXPECT_FALSE(func->IsAlive());
  EXPECT_EQ(detail::BridgeCacheSize(), 0u);
}

// The bridge is found by delegate type as well as by function. Sharing it between Notify and Other
// would hand one type a bridge made for the other, even though the signatures agree.
TEST_F(BridgeTest, OneFunctionConvertedToTwoTypesGivesTwoWorkingCallbacks) {
  state.DoString("n = T.Notify(f) o = T.Other(f)");
  auto n = Global<Notify>("n");
  auto o = Global<Other>("o");
  EXPECT_NE(n->Entries()[0].Bridge(), o->Entries()[0].Bridge());
  (*n)(1);
  (*o)(2);
  EXPECT_EQ(Log(), "1 2");
}

TEST_F(BridgeTest, RemovingOneCallbackKeepsTheFunctionOfAnotherSharingItsBridge) {
  // Two entries minus keep leaves one, and minus f leaves none. A callback without entries comes
  // back to the script as nil, while keep goes on holding the shared function.
  state.DoString("keep = T.Notify(f) both = T.Notify(f) + T.Notify(f) both = both - keep both = both - f");
  EXPECT_EQ(Eval("return both"), "nil");
  CollectAll();
  (*Global<Notify>("keep"))(9);
  EXPECT_EQ(Log(), "9");
}

TEST_F(BridgeTest, ScriptMinusFunctionRemovesOnlyEntriesWithoutSelf) {
  state.DoString(R"(
    t = {}
    d = T.Notify(f, t) + T.Notify(f) + T.Notify(f, nil)
    d = d - f
  )");
  // Of the three entries only T.Notify(f) matches. An explicit nil as second argument still makes
  // the self form, so T.Notify(f, nil) survives together with T.Notify(f, t).
  auto d = Global<Notify>("d");
  ASSERT_EQ(d->Count(), 2u);
  EXPECT_TRUE(d->Entries()[0].Bridge()->withSelf);
  EXPECT_TRUE(d->Entries()[1].Bridge()->withSelf);
  state.DoString("d = d - f");  // nothing left to match
  EXPECT_EQ(Global<Notify>("d")->Count(), 2u);
  // a callback that was never added changes nothing
  state.DoString("d = d - T.Notify(function() end)");
  EXPECT_EQ(Global<Notify>("d")->Count(), 2u);
  // with a table the bridge differs from the one made without
  state.DoString("d = d - T.Notify(f, t)");
  EXPECT_EQ(Global<Notify>("d")->Count(), 1u);
}

TEST_F(BridgeTest, RemovedEventHandlersReleaseTheirReferences) {
  Event<Notify> event;
  state.DoString("h = T.Notify(f)");
  auto handler = Global<Notify>("h");
  // Kept apart from the handler so that the function's state can still be asked after the handler
  // and the event entries are gone.
  auto func = handler->Entries()[0].Bridge()->func;
  event.Add(handler);
  event.Add(handler);
  event(3);
  // The handler was added twice and one Remove takes out one entry, so it takes two calls to empty
  // the event.
  event.Remove(handler);
  event.Remove(handler);
  EXPECT_EQ(event.Count(), 0u);
  handler.reset();
  state.DoString("h = nil");
  CollectAll();
  EXPECT_FALSE(func->IsAlive());
  EXPECT_EQ(Log(), "3 3");
}

TEST_F(BridgeTest, OperatorsOnCallbacks) {
  struct Case {
    const char* code;
    const char* error;  // "" when the code runs
  };
  // One operand has to be a callback, because it supplies the operator; nil or a plain function
  // may then stand on the other side of a plus. In "f + nil" neither operand does, so Lua's own
  // arithmetic error appears.
  const Case cases[] = {
      {"local d = nil + T.Notify(f) assert(d ~= nil)", ""},
      {"local d = f + T.Notify(f) d = d + nil", ""},
      {"local d = T.Notify(f) + f", ""},
      {"local d = f + nil", "attempt to perform arithmetic"},
      {"local d = nil - T.Notify(f)", "cannot remove a callback from no callback"},
      {"local d = T.Notify(f) + T.Other(f)", "T.Notify expected, got userdata"},
      {"local d = T.Notify(f) + 3", "T.Notify expected, got number"},
      {"local d = T.Notify(3)", "function expected, got number"},
      {"local d = T.Notify()", "function expected, got no value"},
      {"local d = T.Notify(f, 3)", "table expected, got number"},
  };
  for (const auto& [code, error] : cases) {
    if (*error)
      EXPECT_THAT(Error(code), ::testing::HasSubstr(error)) << code;
    else
      EXPECT_EQ(Error(code), "") << code;
  }
}

TEST_F(BridgeTest, TypeChecksAcceptNilAndCallbacksOfExactlyTheType) {
  state.DoString("n = T.Notify(f) o = T.Other(f)");
  struct Case {
    const char* value;
    bool fits;
  };
  // A plain function does not fit, although the constructor would convert it: the check looks at
  // what the value is, not at what it could become. Other is refused despite having the same
  // signature.
  const Case cases[] = {{"nil", true}, {"n", true},   {"o", false},        {"f", false},
                        {"1", false},  {"{}", false}, {"T.Mode.On", false}};
  for (const auto& [value, fits] : cases) {
    state.DoString(std::string("v = ") + value);
    lua_getglobal(L, "v");
    EXPECT_EQ(CheckDelegate<Notify>(L, -1), fits) << value;
    lua_pop(L, 1);
  }
  PushDelegateOf<Notify>(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
}

TEST_F(BridgeTest, MissingFunctionsGiveTheSharedNoOpDefault) {
  state.DoString("a = T.IntFunc(nil) b = T.IntFunc(nil, {})");
  EXPECT_EQ(Global<IntFunc>("a"), IntFunc::Noop());
  EXPECT_EQ(Global<IntFunc>("b"), IntFunc::Noop());
  EXPECT_EQ((*IntFunc::Noop())(5), 0);
  EXPECT_FALSE((*BoolFunc::Noop())());
  // The default result has all components at zero, which is not the identity rotation: the
  // identity has w = 1 and would make this sum 1.
  engine::Quaternion q = (*RotGetter::Noop())();
  EXPECT_EQ(q.x + q.y + q.z + q.w, 0.0f);
  // a released function counts as missing
  lua_getglobal(L, "f");
  auto released = state.SharedFunction(L, -1);
  lua_pop(L, 1);
  released->Dispose();
  auto c = Notify::Create(L, 0, 0, false);
  EXPECT_EQ(c, Notify::Noop());
}

TEST_F(BridgeTest, CreateDelegateForAnUnknownTypeNamesIt) {
  using Unknown = Delegate<void(), struct UnknownTag>;
  // Only the name is set and no creator, so the lookup fails but can still say which type was
  // asked for.
  Info(Unknown::Id()).name = "T.Holder.Unknown";
  lua_getglobal(L, "f");
  EXPECT_THROW(
      {
        try {
          CreateDelegate(Unknown::Id(), L, -1);
        } catch (const std::exception& e) {
          // The inner handler checks the text and throws again, so that EXPECT_THROW can check the
          // exception type as well.
          EXPECT_STREQ(e.what(), "Delegate T.Holder.Unknown not register");
          throw;
        }
      },
      std::runtime_error);
  lua_pop(L, 1);
  // Index 0 stands for no function here, and a registered type then answers with its shared
  // default.
  auto noop = CreateDelegate(IntFunc::Id(), L, 0);
  EXPECT_EQ(noop, IntFunc::Noop());
}

TEST_F(BridgeTest, ResultReadersConvertTheFirstResult) {
  struct Case {
    const char* ret;
    int value;
  };
  // Fractions are cut toward zero, so -7.9 gives -7 and not -8. Numeric text is converted, and
  // results after the first are ignored.
  const Case ints[] = {{"7.9", 7}, {"-7.9", -7}, {"'12'", 12}, {"3, 99", 3}};
  for (const auto& [ret, value] : ints) {
    state.DoString(std::string("g = T.IntFunc(function(v) return ") + ret + " end)");
    EXPECT_EQ((*Global<IntFunc>("g"))(0), value) << ret;
  }
  state.DoString("u = T.UIntFunc(function() return -1 end)");
  // A negative number wraps around modulo 2^32, so -1 becomes 4294967295.
  EXPECT_EQ((*Global<UIntFunc>("u"))(), 4294967295u);
  state.DoString("s1 = T.TextFunc(function() return nil end) s2 = T.TextFunc(function() return 5 end)");
  EXPECT_EQ((*Global<TextFunc>("s1"))(), std::nullopt);
  EXPECT_EQ((*Global<TextFunc>("s2"))(), "5");

  // The stack height is compared after each failure below: a call that throws must still remove
  // what it pushed, or the stack would grow with every error.
  int top = lua_gettop(L);
  state.DoString("b = T.BoolFunc(function() end) e = T.IntFunc(function() error('boom') end)");
  EXPECT_THAT([&] { (*Global<BoolFunc>("b"))(); },
              ::testing::ThrowsMessage<TypeError>("boolean expected, got no value"));
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_THAT([&] { (*Global<IntFunc>("e"))(1); },
              ::testing::ThrowsMessage<ScriptError>(::testing::HasSubstr("boom")));
  EXPECT_EQ(lua_gettop(L), top);
  state.DoString("x = T.IntFunc(function() return {} end)");
  EXPECT_THROW((*Global<IntFunc>("x"))(1), TypeError);
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(BridgeTest, ArgumentsArePushedByTheirDeclaredKind) {
  auto live = std::make_shared<Obj>();
  auto dead = std::make_shared<Obj>();
  // The object is destroyed for the engine while the shared pointer still owns its memory, so the
  // nil seen by the script comes from the destroyed state and not from a null pointer.
  engine::DestroyImmediate(dead.get());
  state.DoString(R"(
    p = T.Probe(function(i, u, bytes, obj, text)
      seen = table.concat({type(i), tostring(i), type(u), tostring(u), type(bytes), bytes.Length, tostring(bytes[2]),
                           tostring(obj), text}, ' ')
    end)
    m = T.ModeCb(function(self, mode) seenMode = tostring(self) .. ' ' .. tostring(mode) end, nil)
  )");
  (*Global<Probe>("p"))(9007199254740993LL, 18446744073709551615ULL, Bytes{1, 0, 3}, dead.get(), "x");
  EXPECT_EQ(Eval("return seen"),
            "userdata 9007199254740993 userdata 18446744073709551615 userdata 3 0 nil x");
  (*Global<Probe>("p"))(1, 2, Bytes{}, live.get(), "y");
  EXPECT_THAT(Eval("return seen"), ::testing::HasSubstr("(Obj) y"));
  (*Global<ModeCb>("m"))(Mode::On);  // a self-form callback made with nil passes nil first
  EXPECT_EQ(Eval("return seenMode"), "nil On");
}

TEST_F(BridgeTest, ACallbackMayRunAgainFromInsideItsOwnFunction) {
  state.DoString("r = T.IntFunc(function(n) if n <= 0 then return 0 end return n + callAgain(n - 1) end)");
  gReentrant = Global<IntFunc>("r");
  int top = lua_gettop(L);
  // Each level adds its n and re-enters the same delegate through callAgain: 4 + 3 + 2 + 1 + 0 =
  // 10.
  EXPECT_EQ((*gReentrant)(4), 10);
  EXPECT_EQ(lua_gettop(L), top);
  state.DoString("r2 = T.IntFunc(function(n) if n == 1 then error('deep') end return callAgain(n - 1) end)");
  gReentrant = Global<IntFunc>("r2");
  // Starting at 3, the error is raised at n = 1, two nested calls down. It passes through
  // CallAgain twice, and its text has to survive both conversions.
  EXPECT_THAT([&] { (*gReentrant)(3); }, ::testing::ThrowsMessage<ScriptError>(::testing::HasSubstr("deep")));
  EXPECT_EQ(lua_gettop(L), top);
}

}  // namespace
}  // namespace script::testing
