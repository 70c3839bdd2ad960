// Class wrapper conventions: argument counts, overload choice, error texts, handles, variables,
// by-reference results, enumerations, events and delegate-typed variables.

#include <stdexcept>

#include "core/script/ScriptClass.h"
#include "core/tests/script/ScriptFixture.h"
#include "engine/Object.h"

namespace script::testing {
namespace {

// The values have gaps, so a test can tell a member's number from its position: UITop is 17
// although it is the fourth member.
enum class Layer { Undefined = 0, Default = 1, UIWnd = 16, UITop = 17 };

using Notify = Delegate<void(int), struct NotifyTag>;

// The class under test for most cases, with one member for each kind of binding. The const kind
// gives a read-only variable, onChange a single callback slot, and changed an event with many
// handlers.
struct Counter {
  int value = 0;
  std::string label;
  const std::string kind = "counter";
  // Shared by all instances and never reset, so its value depends on which tests ran before. The
  // test therefore asks only for at least 1.
  static inline int gCreated = 0;
  Notify::Ptr onChange;
  script::Event<Notify> changed;

  Counter() { ++gCreated; }
  Counter(int v, std::string l) : value(v), label(std::move(l)) { ++gCreated; }
  int Add(int d) { return value += d; }
  std::string Over(int) { return "int"; }
  // Nil fits both this parameter and the callback one below. SetUp lists the overloads in this
  // same order, and the first fit wins, so Over(nil) answers "string".
  std::string Over(const std::string&) { return "string"; }
  std::string Over(int, int) { return "int,int"; }
  std::string Over(Notify::Ptr) { return "notify"; }
  // Splits the key at bit 16 into a and b: 0x00050007 gives 5 and 7. The values passed in for a
  // and b are overwritten without being read.
  static void GetKey32(int key, int& a, int& b) {
    a = key >> 16;
    b = key & 0xffff;
  }
  int Throwing() const { throw std::runtime_error("counter is broken"); }
  Layer GetLayer() const { return Layer::UIWnd; }
  int LayerNumber(Layer l) const { return static_cast<int>(l); }
  // Runs the single callback first and then the event. onChange is null until set and again after
  // a script assigns nil, hence the test, while the event may be called with no handlers.
  void Fire(int v) {
    if (onChange) (*onChange)(v);
    changed(v);
  }
};

struct Special : Counter {
  int extra = 5;
};

// An engine object, so unlike Counter it can be destroyed while scripts still hold a handle to it.
// The two classes cover the two kinds of lifetime.
struct Node : engine::Object {
  int depth = 3;
  int Depth() const { return depth; }
  int Broken() const { throw std::runtime_error("node getter failed"); }
  static std::shared_ptr<Node> Make(std::string name) {
    auto n = std::make_shared<Node>();
    n->set_name(std::move(name));
    return n;
  }
};

// An engine class with no class table of its own.
struct Leaf : Node {};
// Registered on Node, but asks for a Leaf. That makes the argument check decide by the object's
// own class, since Leaf has no class table to compare with.
int LeafDepth(Leaf* leaf) { return leaf ? leaf->depth : -1; }

// Accessors written as free functions: of the instance, of the class, and raw.
int DoubledValue(Counter* c) { return c->value * 2; }
// Integer division loses the odd unit: storing 10 sets value to 5 and reads back as 10, but
// storing 7 sets 3 and reads back as 6.
void SetDoubledValue(Counter* c, int v) { c->value = v / 2; }
int gClassLevel = 3;
int ClassLevel() { return gClassLevel; }
// A raw accessor works on the Lua stack itself: it takes the instance from index 1, pushes one
// value and returns the number of results. Check raises the type error if index 1 is not a
// Counter.
int RawLabelLength(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(Check<Counter*>(L, 1)->label.size()));
  return 1;
}

// The fixture owns both nodes through shared pointers, and the script handles do not keep them
// alive. Tests can therefore end a node from C++ and look at what the handle does next.
class ClassTest : public ScriptTest {
 protected:
  std::shared_ptr<Node> nodeA = Node::Make("a");
  std::shared_ptr<Node> nodeB = Node::Make("b");

  void SetUp() override {
    // The callback type gets its creator and name before the class that uses it is registered. The
    // name is the one that appears in texts such as "Test.Counter.Notify expected".
    SetCreator(Notify::Id(), &Notify::Create);
    Info(Notify::Id()).name = "Test.Counter.Notify";
    Registrar r(state);
    r.BeginModule(nullptr);
    r.BeginModule("Test");
    // The accessors given decide how a member may be used. Without a setter it is read-only, as
    // doubledRead is next to doubled, although both read through DoubledValue. A getter without
    // parameters, such as ClassLevel, belongs to the class and not to an instance.
    r.BeginClass<Counter>("Counter")
        .Func<&Counter::Add>("Add")
        .Func<Overload<std::string (Counter::*)(int)>(&Counter::Over),
              Overload<std::string (Counter::*)(const std::string&)>(&Counter::Over),
              Overload<std::string (Counter::*)(int, int)>(&Counter::Over),
              Overload<std::string (Counter::*)(Notify::Ptr)>(&Counter::Over)>("Over")
        .Func<&Counter::GetKey32>("GetKey32")
        .Func<&Counter::LayerNumber>("LayerNumber")
        .Func<&Counter::Fire>("Fire")
        .New<Ctor<>, Ctor<int, std::string>>()
        .Var<&Counter::value>("value")
        .Var<&Counter::label>("label")
        .Var<&Counter::kind>("kind")
        .Var<&Counter::gCreated>("gCreated")
        .Var<&Counter::onChange>("onChange")
        .Prop<&Counter::Throwing>("throwing")
        .Prop<&Counter::GetLayer>("layer")
        .Prop<&DoubledValue, &SetDoubledValue>("doubled")
        .Var<&DoubledValue>("doubledRead")
        .Var<&ClassLevel>("classLevel")
        .Var<&RawLabelLength, nullptr>("labelLength")
        .Const("MAX", 99)
        .Event<&Counter::changed>("changed")
        .Delegate<Notify>("Notify")
        .End();
    // Only the constructor and extra are registered here. Add, value and the rest are reached
    // through the base named in the template arguments.
    r.BeginClass<Special, Counter>("Special").New<Ctor<>>().Var<&Special::extra>("extra").End();
    r.BeginClass<Node>("Node")
        .Func<&Node::Depth>("Depth")
        .Var<&Node::depth>("depth")
        .Prop<&Node::Broken>("broken")
        .Func<&LeafDepth>("LeafDepth")
        .End();
    r.BeginEnum<Layer>("Layer")
        .Value("Undefined", Layer::Undefined)
        .Value("Default", Layer::Default)
        .Value("UIWnd", Layer::UIWnd)
        .Value("UITop", Layer::UITop)
        .End();
    r.EndModule();
    r.EndModule();
    // The same node is pushed twice under two names so that tests can compare a with a2; b is the
    // different object.
    Push(L, engine::Ref<Node>(nodeA));
    lua_setglobal(L, "a");
    Push(L, engine::Ref<Node>(nodeA));
    lua_setglobal(L, "a2");
    Push(L, engine::Ref<Node>(nodeB));
    lua_setglobal(L, "b");
    state.DoString("c = Test.Counter.New(4, 'four')");
  }
};

TEST_F(ClassTest, ScriptVisibleErrorTexts) {
  struct Case {
    const char* code;
    const char* text;
  };
  // The count in an overload error includes the instance: "c:Add(1, 2)" passes three arguments,
  // while "c.Add()" with a dot passes none. Over also refuses a plain function, since overload
  // choice accepts only a ready callback.
  const Case cases[] = {
      {"c:Add(1, 2)", "no overload for method takes '3' arguments"},
      {"c.Add()", "no overload for method takes '0' arguments"},
      {"c:Over(true)", "invalid arguments to method: Test.Counter.Over"},
      {"c:Over(function() end)", "invalid arguments to method: Test.Counter.Over"},
      {"Test.Counter.New(1)", "invalid arguments to ctor method: Test.Counter.New"},
      {"Test.Special.New(1)", "invalid arguments to ctor method: Test.Special.New"},
      {"Test.Counter.New('x', 'y')", "invalid arguments to ctor method: Test.Counter.New"},
      {"c:Add('x')", "number expected, got string"},
      {"c:Add({})", "number expected, got table"},
      {"local x = c.throwing", "counter is broken"},
      {"local x = a.broken", "node getter failed"},
      {"c.kind = 'other'", "field or property kind is read-only"},
      {"c.nothing = 1", "field or property nothing does not exist"},
      {"Test.Counter.MAX = 1", "field or property MAX is read-only"},
      {"c.doubledRead = 1", "field or property doubledRead is read-only"},
      {"Test.Counter.classLevel = 1", "field or property classLevel is read-only"},
      // a getter is never run on a handle of an unrelated class
      {"local x = Test.Counter.__index(a, 'value')", "Test.Counter expected, got userdata"},
      {"Test.Counter.__newindex(a, 'value', 1)", "Test.Counter expected, got userdata"},
      {"Test.Counter.Add(a, 1)", "Test.Counter expected, got userdata"},
      {"c.changed = nil",
       "The event 'Test.Counter.changed' can only appear on the left hand side of += or -= when used outside "
       "of the type "
       "'Test.Counter'"},
      {"c.changed = function() end",
       "The event 'Test.Counter.changed' can only appear on the left hand side of += or -= when used outside "
       "of the type "
       "'Test.Counter'"},
      {"c.changed = c.changed", "can only appear on the left hand side"},
      {"c.onChange = 5", "Test.Counter.Notify expected, got number"},
      {"c:LayerNumber('x')", "Test.Layer expected, got string"},
  };
  // Matched as a part of the message, because the script's position may stand before the text.
  for (const auto& [code, text] : cases) EXPECT_THAT(Error(code), ::testing::HasSubstr(text)) << code;
  // This compares with the text of the last row in the table, so a row added after it has to be
  // matched here. The kept text carries no position in front.
  EXPECT_EQ(state.LastError(), "Test.Layer expected, got string");  // kept as the last error
}

TEST_F(ClassTest, MembersConvertAndChooseOverloads) {
  struct Case {
    const char* code;
    const char* result;
  };
  // The rows run in order on one shared c, so each starts from what the one before left. Value
  // begins at 4, then adding 3 gives 7, '2.9' counts as 2 and gives 9, and -1.9 counts as -1 and
  // gives 8. Moving a row changes the numbers below it.
  const Case cases[] = {
      {"return c:Add(3)", "7"},
      {"return c:Add('2.9')", "9"},  // numeric text, truncated toward zero
      {"return c:Add(-1.9)", "8"},
      {"return c:Over(1)", "int"},
      {"return c:Over('s')", "string"},
      {"return c:Over(nil)", "string"},  // nil fits a string before a callback in declaration order
      {"return c:Over(1, 2)", "int,int"},
      {"return c:Over(Test.Counter.Notify(function() end))", "notify"},
      {"return c.label .. c.kind", "fourcounter"},
      {"c.label = nil return c.label == ''", "true"},
      {"return Test.Counter.MAX", "99"},
      {"return Test.Counter.gCreated >= 1", "true"},
      {"local s = Test.Special.New() s.value = 2 return s:Add(1) + s.extra", "8"},
      {"return tostring(c)", "Test.Counter"},
      {"return tostring(a)", "a (Node)"},
      {"return a:Depth() + b.depth", "6"},
      {"c.doubled = 10 return c.value .. ' ' .. c.doubled .. ' ' .. c.doubledRead", "5 10 10"},
      {"return Test.Counter.classLevel", "3"},
      {"c.label = 'four' return c.labelLength", "4"},
  };
  for (const auto& [code, result] : cases) EXPECT_EQ(Eval(code), result) << code;
}

TEST_F(ClassTest, BaseMembersStayReachableAndScriptAdditionsAreSeenAsTheyChange) {
  // The value starts at 0 and is changed through both a base method and a base variable: 2 + 3 + 1
  // = 6.
  EXPECT_EQ(Eval("local s = Test.Special.New() s:Add(2) s:Add(3) s.value = s.value + 1 return s.value"), "6");
  // a script function added to the base is looked up afresh on every call through the derived class
  EXPECT_EQ(Eval(R"(
    local s = Test.Special.New()
    Test.Counter.Twice = function(self) return 2 end
    local first = s:Twice()
    Test.Counter.Twice = function(self) return 3 end
    return first .. s:Twice())"),
            "23");
  // errors raised under the index functions are placed at the script's own line
  for (const char* code :
       {"local x = c.throwing", "c.kind = 'x'", "local s = Test.Special.New() s.extra = 'x'"}) {
    // The three codes fail in different places: inside a getter, at a read-only member, and while
    // converting a value for a member of the derived class.
    const std::string error = Error(code);
    EXPECT_THAT(error, ::testing::HasSubstr(":1:")) << code;
    EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("zelmora.index"))) << code;
  }
}

TEST_F(ClassTest, ByReferenceParametersComeBackAsExtraResults) {
  // The caller has to pass something for the two reference parameters, here zeros, as they count
  // as arguments. The function itself returns void, so the two written values are the only
  // results.
  EXPECT_EQ(Eval("local a, b = Test.Counter.GetKey32(0x00050007, 0, 0) return a .. ',' .. b"), "5,7");
  EXPECT_EQ(Eval("return select('#', Test.Counter.GetKey32(1, 0, 0))"), "2");
}

TEST_F(ClassTest, HandlesOfOneEngineObjectAreEqualAndTestDeadOnceDestroyed) {
  EXPECT_EQ(Eval("return a == a2"), "true");
  EXPECT_EQ(Eval("return a == b"), "false");
  EXPECT_EQ(Eval("return rawequal(a, a2)"), "true");  // one handle per live object
  // nodeA still owns the memory after this call, so the handle reads as nil because the object is
  // marked destroyed, not because it was freed. The freed case follows with nodeB.
  engine::DestroyImmediate(nodeA.get());
  // Methods, variables and properties all have to fail before the member is used. The property
  // "broken" shows it: its getter would throw its own text if it were run on the dead object.
  EXPECT_THAT(Error("local d = a.depth"),
              ::testing::StartsWith("chunk:1: attempt to index depth on a nil value"));
  EXPECT_THAT(Error("local d = a.broken"), ::testing::HasSubstr("attempt to index broken on a nil value"));
  EXPECT_THAT(Error("a.depth = 1"), ::testing::HasSubstr("attempt to index depth on a nil value"));
  EXPECT_THAT(Error("a:Depth()"), ::testing::HasSubstr("attempt to index Depth on a nil value"));
  EXPECT_EQ(Eval("return tostring(a)"), "nil");
  state.StepCollect();  // the sweep drops the cache entry; the script's handle stays dead
  EXPECT_THAT(Error("local d = a2.depth"), ::testing::HasSubstr("attempt to index depth on a nil value"));
  // Pushing a destroyed object gives nil and not a new handle, although the shared pointer itself
  // is not null.
  Push(L, engine::Ref<Node>(nodeA));
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  nodeB.reset();  // freed, not only destroyed
  EXPECT_THAT(Error("local d = b.depth"), ::testing::HasSubstr("attempt to index depth on a nil value"));
}

TEST_F(ClassTest, AnEngineObjectOfAnUnregisteredClassTravelsAsItsRegisteredBase) {
  auto leaf = std::make_shared<Leaf>();
  leaf->depth = 8;
  // Leaf has no class table, so the handle gets that of Node, the nearest registered base, and
  // Depth is found there.
  Push(L, engine::Ref<Leaf>(leaf));
  lua_setglobal(L, "leaf");
  EXPECT_EQ(Eval("return leaf:Depth()"), "8");
  EXPECT_EQ(Eval("return leaf == nil"), "false");
  // taken back as its own class, which decides by the object's run-time class
  EXPECT_EQ(Eval("return Test.Node.LeafDepth(leaf)"), "8");
  // The handle a has the same class table as leaf, but its object is only a Node. The table alone
  // cannot tell them apart, so the check has to look at the object.
  EXPECT_THAT(Error("Test.Node.LeafDepth(a)"), ::testing::HasSubstr("Leaf expected"));
  engine::DestroyImmediate(leaf.get());
  EXPECT_EQ(Eval("return tostring(leaf)"), "nil");
}

TEST_F(ClassTest, EnumerationValuesAreBoxedAndIntToEnumTruncates) {
  struct Case {
    const char* code;
    const char* result;
  };
  // IntToEnum cuts 16.9 to 16 and returns the same boxed value as the member, as rawequal shows.
  // Text that is no number gives the zero member instead of an error, and a plain number is
  // accepted where an enumeration is expected.
  const Case cases[] = {
      {"return Test.Layer.IntToEnum(16) == Test.Layer.UIWnd", "true"},
      {"return Test.Layer.IntToEnum(16.9) == Test.Layer.UIWnd", "true"},
      {"return rawequal(Test.Layer.IntToEnum(16.9), Test.Layer.UIWnd)", "true"},
      {"return Test.Layer.IntToEnum('x') == Test.Layer.Undefined", "true"},
      {"return tostring(Test.Layer.UITop)", "UITop"},
      {"return type(Test.Layer.UIWnd)", "userdata"},
      {"return c.layer == Test.Layer.UIWnd", "true"},
      {"return c:LayerNumber(Test.Layer.UITop)", "17"},
      {"return c:LayerNumber(1)", "1"},
  };
  for (const auto& [code, result] : cases) EXPECT_EQ(Eval(code), result) << code;
  EXPECT_THAT(Error("Test.Layer.UIWnd = 3"), ::testing::HasSubstr("read-only"));
}

TEST_F(ClassTest, DelegateVariablesTakeFunctionsCallbacksAndNil) {
  state.DoString("got = 0 c.onChange = function(v) got = v end");
  // The comma expression first pushes c and then passes -1 as its index. The pointer stays usable
  // after the pop because the script variable c still holds the userdata.
  Counter* counter = Check<Counter*>(L, (lua_getglobal(L, "c"), -1));
  lua_pop(L, 1);
  counter->Fire(7);
  EXPECT_EQ(Eval("return got"), "7");
  // The table given to the constructor arrives as self, so firing 1 gives 100 + 1 = 101. The plain
  // function above received only the value.
  state.DoString("c.onChange = Test.Counter.Notify(function(self, v) got = self.k + v end, {k = 100})");
  counter->Fire(1);
  EXPECT_EQ(Eval("return got"), "101");
  state.DoString("c.onChange = nil");
  EXPECT_EQ(counter->onChange, nullptr);
  EXPECT_EQ(Eval("return c.onChange"), "nil");
}

TEST_F(ClassTest, EventsAcceptOnlyAddAndRemove) {
  state.DoString(R"(
    log = {}
    function h1(v) log[#log + 1] = 'h1:' .. v end
    function h2(v) log[#log + 1] = 'h2:' .. v end
    c.changed = c.changed + h1
    c.changed = c.changed + h2
    c.changed = c.changed + h1
  )");
  lua_getglobal(L, "c");
  Counter* counter = Check<Counter*>(L, -1);
  lua_pop(L, 1);
  EXPECT_EQ(counter->changed.Count(), 3u);
  // The handlers are h1, h2, h1. Dropping the last h1 leaves h1 before h2, which the log order
  // confirms; dropping the first would give "h2:2 h1:2".
  state.DoString("c.changed = c.changed - h1");  // the last entry added for h1 goes
  counter->Fire(2);
  EXPECT_EQ(Eval("return table.concat(log, ' ')"), "h1:2 h2:2");
  // Adding nil leaves the event as it is, so after the two removals the count is 0.
  state.DoString("c.changed = c.changed - h1 c.changed = c.changed - h2 c.changed = c.changed + nil");
  EXPECT_EQ(counter->changed.Count(), 0u);
  EXPECT_THAT(Error("c.changed = c.changed + 5"),
              ::testing::HasSubstr("Test.Counter.Notify expected, got number"));
}

}  // namespace
}  // namespace script::testing
