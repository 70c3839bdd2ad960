// The binding registry against the live script tree, the delegate constructors, preloading,
// the cost line and the engine classes registered so far.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bindings/DelegateFactory.h"
#include "bindings/LuaBinder.h"
#include "core/script/SystemDelegates.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using ::testing::HasSubstr;

// Each test gets its own script state, bound before the test body runs, along with a world for
// engine objects. The helpers come in two kinds: Eval and Error run Lua source and hand back text,
// while PushPath, Keys and ModuleKeys inspect the live tables through the Lua stack and expect the
// caller to keep that stack balanced.
class BinderTest : public ::testing::Test {
 protected:
  engine::World world;
  // Filled from before the state is created, so lines logged during registration are caught as
  // well.
  std::vector<std::string> debugLines;
  std::unique_ptr<script::State> state;
  // Borrowed from the state. A test that replaces the state must assign this again, because the
  // helpers would otherwise work on a closed Lua state.
  lua_State* L = nullptr;

  void SetUp() override {
    script::SetDebugLog([this](const std::string& line) { debugLines.push_back(line); });
    state = std::make_unique<script::State>();
    L = state->L();
    LuaBinder::Bind(*state);
    DelegateFactory::Init();
  }
  void TearDown() override {
    // The state goes first, while the log hook and the vector it writes to still exist. The hook
    // captures this fixture, so it has to be removed before the fixture is destroyed.
    state.reset();
    script::SetDebugLog(nullptr);
  }
  // Runs the code as a function body, so it may hold several statements but must return a value:
  // "return 1 + 1" gives "2". The result passes through the global __r, and only the first
  // returned value is turned into text.
  std::string Eval(const std::string& code) {
    state->DoString("__r = tostring((function() " + code + " end)())");
    lua_getglobal(L, "__r");
    // Copied into a std::string before the pop, since Lua may free its own string once nothing
    // refers to it.
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  // Gives the script error's text, or an empty string when the code ran through. A HasSubstr check
  // on a non-empty text therefore also fails when no error was raised. Other exception types are
  // not caught here.
  std::string Error(const std::string& code) {
    try {
      state->DoString(code);
    } catch (const script::ScriptError& e) {
      return e.what();
    }
    return "";
  }
  // Pushes the table at a dotted path; false when some part is not a table.
  bool PushPath(const std::string& path) {
    // The walk starts at the globals table, so an empty path succeeds and leaves that table on the
    // stack.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start < path.size()) {
      size_t dot = path.find('.', start);
      std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      lua_getfield(L, -1, part.c_str());
      // Drops the parent from under the child, so a single slot is in use at any depth and failure
      // needs just one pop to restore the stack.
      lua_remove(L, -2);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
      }
      // For "Engine.UI" the first dot is at 6, so "Engine" is read and start becomes 7; the second
      // round finds no dot, reads "UI" and sets start to the path's size, which ends the loop.
      start = dot == std::string::npos ? path.size() : dot + 1;
    }
    return true;
  }
  // The keys of a table, raw.
  std::set<std::string> Keys() {
    // Expects the table on top of the stack and leaves it there. The traversal fires no
    // metamethods, so looking at the keys cannot open a class that is waiting for its first use.
    std::set<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      // Removes the value but keeps the key, which lua_next needs to find the following entry.
      lua_pop(L, 1);
      // The type is tested first because lua_tostring converts a number key in place, and that
      // would confuse the next lua_next call.
      if (lua_type(L, -1) == LUA_TSTRING) keys.insert(lua_tostring(L, -1));
    }
    return keys;
  }
  // The module's keys without the classes that the rows' wrappers registered (a class that is
  // also a module row stays); a module that is a class's own table keeps only the names not
  // taken by the class (its functions and metamethods).
  std::set<std::string> ModuleKeys(const std::set<std::string>& rowNames) {
    std::set<std::string> keys;
    // lua_getmetatable pushes nothing when there is no metatable, hence the pop only on success,
    // here and for the entries below.
    bool classTable = lua_getmetatable(L, -1) != 0;
    if (classTable) lua_pop(L, 1);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      // A table with a metatable counts as a class; a plain table without one is kept and has to
      // be expected by the caller.
      bool isClass = lua_istable(L, -1) && lua_getmetatable(L, -1) != 0;
      if (isClass) lua_pop(L, 1);
      bool isFunction = lua_isfunction(L, -1);
      lua_pop(L, 1);
      if (lua_type(L, -1) != LUA_TSTRING) continue;
      std::string key = lua_tostring(L, -1);
      // Only surplus names are dropped. An expected name that is absent from the table stays
      // absent from the result, so the comparison still fails for it.
      if (isClass && !rowNames.count(key)) continue;
      if (classTable && !rowNames.count(key) && (isFunction || key.starts_with("__"))) continue;
      keys.insert(key);
    }
    return keys;
  }
};

// What each registered engine class puts into its table: functions and metamethods.
const std::map<std::string, std::set<std::string>> kEngineClasses = {
    {"Object", {"GetInstanceID", "Destroy", "DestroyImmediate"}},
    {"GameObject", {"SetActive", "CompareTag", "Find", "GetComponent", "AddComponent", "New"}},
    {"Component", {"CompareTag", "GetComponent"}},
    {"Transform",
     {"SetParent", "GetChild", "Find", "IsChildOf", "TransformPoint", "InverseTransformPoint",
      "TransformDirection"}},
    {"Behaviour", {}},
    {"MonoBehaviour", {}},
    {"Texture", {}},
    {"Texture2D", {"GetPixel", "EncodeToPNG"}},
};
// Metamethod keys found in the table of every class in kEngineClasses, besides the functions
// listed there.
const std::set<std::string> kHandleMeta = {"__index", "__newindex", "__gc", "__eq", "__tostring"};

TEST_F(BinderTest, TheLiveTreeHoldsExactlyTheRegisteredModulesClassesAndConstructors) {
  const auto& rows = LuaBinder::Modules();
  ASSERT_EQ(rows.size(), 79u);
  for (const auto& row : rows) {
    std::string path = LuaBinder::ModulePath(row.number);
    // Row 1 itself is not compared, but the rows inside it are still reached through their own
    // paths.
    if (row.number == 1) continue;
    ASSERT_TRUE(PushPath(path)) << path;
    std::set<std::string> expected;
    for (const auto& inner : rows)
      if (inner.inside == row.number) expected.insert(inner.name);
    // Comparing C function pointers shows that the name leads to this row's own constructor, not
    // merely to something callable.
    for (const auto& [name, ctor] : row.ctors) {
      expected.insert(name);
      lua_getfield(L, -1, name);
      EXPECT_EQ(lua_tocfunction(L, -1), ctor) << path << "." << name;
      lua_pop(L, 1);
    }
    // "Engine" matches none of the prefixes tested below, so its raw keys must equal this set
    // exactly. A class or value newly registered there has to be added here or to kEngineClasses.
    if (path == "Engine") {
      for (const auto& [cls, members] : kEngineClasses) expected.insert(cls);
      for (const char* value : {"Vector2", "Vector3", "Vector4", "Quaternion", "Color", "Rect", "LogType",
                                "AudioConfiguration", "IEnumerator", "Coroutine", "AssetBundle", "Touch", "TouchPhase",
                                "WebRequest", "CertificateHandler", "AnimationCurve", "MaterialPropertyBlock"})
        expected.insert(value);
    }
    if (path == "System") expected.insert({"ZipArchive", "HttpRequest"});
    if (path == "Engine.EventSystems")
      for (const char* cls : {"EventSystem", "BaseEventData", "PointerEventData", "AxisEventData", "RaycastResult"})
        expected.insert(cls);
    if (path == "Tweening.Tween") expected.insert({"Ease", "LoopType", "Tween", "Sequence"});
    if (path == "Engine.AI") expected.insert({"NavMeshAgent", "ObstacleAvoidanceType"});
    // the framework's modules, the engine UI toolkit's and the skeletal runtime's hold
    // registered classes besides the rows
    const bool withClasses =
        path.starts_with("Tovrin") || path.starts_with("Engine.UI") || path.starts_with("Skeletal.Runtime");
    EXPECT_EQ(withClasses ? ModuleKeys(expected) : Keys(), expected) << path;
    lua_pop(L, 1);
  }
  for (const auto& [cls, members] : kEngineClasses) {
    ASSERT_TRUE(PushPath("Engine." + cls)) << cls;
    std::set<std::string> expected = members;
    expected.insert(kHandleMeta.begin(), kHandleMeta.end());
    EXPECT_EQ(Keys(), expected) << cls;
    lua_pop(L, 1);
  }
  // Every successful PushPath above was matched by a pop.
  EXPECT_EQ(lua_gettop(L), 0);
}

// What decides is whether a second argument was given, not its value. Without one the function
// receives just the delegate's arguments ("1:4"); with a table that table comes first ("t4"); an
// explicit nil is still passed as the first argument ("nil4").
TEST_F(BinderTest, DelegateConstructorsFollowOneRule) {
  state->DoString(R"(
    got = ''
    plain = System.Action_int(function(...) got = got .. select('#', ...) .. ':' .. tostring((...)) .. ' ' end)
    withSelf = System.Action_int(function(self, v) got = got .. self.name .. v .. ' ' end, {name = 't'})
    withNil = System.Action_int(function(self, v) got = got .. tostring(self) .. v .. ' ' end, nil)
  )");
  for (const char* name : {"plain", "withSelf", "withNil"}) {
    lua_getglobal(L, name);
    // The static cast checks nothing at run time, so the type must match the System.Action_int
    // constructor used in the script.
    auto d = std::static_pointer_cast<script::sys::Action_int>(script::DelegateAt(L, -1));
    lua_pop(L, 1);
    ASSERT_TRUE(d) << name;
    (*d)(4);
  }
  EXPECT_EQ(Eval("return got"), "1:4 t4 nil4 ");
  lua_settop(L, 0);
  // A nil function is accepted and gives the one shared no-op delegate, so both globals hold the
  // same object. Leaving the argument out is an error instead, as checked below.
  state->DoString("a = System.Action(nil) b = System.Action(nil)");
  lua_getglobal(L, "a");
  lua_getglobal(L, "b");
  EXPECT_EQ(script::DelegateAt(L, -1), script::sys::Action::Noop());
  EXPECT_EQ(script::DelegateAt(L, -2), script::DelegateAt(L, -1));
  lua_settop(L, 0);
  EXPECT_THAT(Error("System.Action(5)"), HasSubstr("function expected, got number"));
  EXPECT_THAT(Error("System.Action()"), HasSubstr("function expected, got no value"));
  EXPECT_THAT(Error("System.Action(print, 5)"), HasSubstr("table expected, got number"));
}

TEST_F(BinderTest, RegistrationCanRunAgainAndLogsItsCostOnce) {
  // SetUp has already registered everything once, which accounts for the single line.
  ASSERT_EQ(debugLines.size(), 1u);
  EXPECT_THAT(debugLines[0], ::testing::StartsWith("Register lua type cost time: "));
  EXPECT_EQ(script::CreatorCount(), DelegateFactory::Rows().size());
  // Running it again replaces the creators instead of adding to them, and logs no second cost
  // line.
  DelegateFactory::Register();
  EXPECT_EQ(script::CreatorCount(), DelegateFactory::Rows().size());
  EXPECT_EQ(debugLines.size(), 1u);
  EXPECT_EQ(Eval("return tostring(Tweening.Tween.Core.Getter_float(function() return 1 end))"),
            "Tweening.Tween.Core.Getter<float>");
}

struct Lazy : engine::Object {
  int level = 2;
};
void Wrap_Lazy(script::Registrar& r) {
  r.BeginClass<Lazy, engine::Object>("Lazy").Var<&Lazy::level>("level").End();
}

TEST_F(BinderTest, PreloadedClassesOpenOnceOnFirstUse) {
  {
    script::Registrar r(*state);
    // The path serves the lookup through require, and the type id serves the first push of an
    // object; the two halves of this test take one route each.
    r.AddPreload("Engine.Lazy", &script::PreloadOpener<&Wrap_Lazy, Lazy>, script::TypeId<Lazy>());
  }
  // rawget bypasses metamethods, so the check does not itself open the class.
  EXPECT_EQ(Eval("return rawget(Engine, 'Lazy')"), "nil");
  EXPECT_EQ(Eval("return require('Engine.Lazy') == Engine.Lazy and require('Engine.Lazy') == Engine.Lazy"),
            "true");
  // a fresh state opens it when one of its objects is first pushed
  state = std::make_unique<script::State>();
  // The previous state is gone by now, and its pointer with it. The new state needs its own
  // binding and its own preload entry.
  L = state->L();
  LuaBinder::Bind(*state);
  {
    script::Registrar r(*state);
    r.AddPreload("Engine.Lazy", &script::PreloadOpener<&Wrap_Lazy, Lazy>, script::TypeId<Lazy>());
  }
  auto lazy = std::make_shared<Lazy>();
  script::Push(L, engine::Ref<Lazy>(lazy));
  lua_setglobal(L, "lazy");
  // Multiplying by zero keeps the unpredictable id out of the result while still proving that a
  // method inherited from Object can be called: 2 + id * 0 is 2.
  EXPECT_EQ(Eval("return lazy.level + lazy:GetInstanceID() * 0"), "2");
}

// Classes opened on first use that nothing has touched before their test: the run-time lookup
// cannot know them from an earlier registration.
struct LazyCollider : engine::MonoBehaviour {
  float radius = 3;
};
struct PlainCollider : LazyCollider {};  // no class of its own: travels as LazyCollider
void Wrap_LazyCollider(script::Registrar& r) {
  r.BeginClass<LazyCollider, engine::MonoBehaviour>("LazyCollider")
      .Var<&LazyCollider::radius>("radius")
      .End();
}
struct LazyMesh : engine::MonoBehaviour {
  int vertexCount = 8;
};
void Wrap_LazyMesh(script::Registrar& r) {
  r.BeginClass<LazyMesh, engine::MonoBehaviour>("LazyMesh").Var<&LazyMesh::vertexCount>("vertexCount").End();
}

TEST_F(BinderTest, AClassOpenedOnFirstUseOpensForItsFirstObjectPushedThroughABase) {
  // Reads the state member when called, so the same lambda also serves the second state created
  // further down.
  const auto announce = [this] {
    script::Registrar r(*state);
    r.AddPreload("Engine.LazyCollider", &script::PreloadOpener<&Wrap_LazyCollider, LazyCollider>,
                 script::TypeId<LazyCollider>());
  };
  announce();
  engine::GameObject* go = engine::GameObject::Create("rock");
  auto* collider = go->AddComponent<LazyCollider>();
  auto* plain = go->AddComponent<PlainCollider>();
  plain->radius = 5;
  // This push comes before any use of the class by name, and through a base pointer, so the opener
  // has to be found from the object's run-time type. Radius 5, not the default 3, shows that the
  // right object arrived.
  script::Push(L, static_cast<engine::Behaviour*>(plain));
  lua_setglobal(L, "plain");
  EXPECT_EQ(Eval("return plain.radius .. ' ' .. tostring(plain.enabled) .. ' ' .. tostring(rawget(Engine, "
                 "'LazyCollider') ~= nil)"),
            "5 true true");
  script::Push(L, static_cast<engine::Component*>(collider));
  lua_setglobal(L, "collider");
  script::Push(L, collider);
  lua_setglobal(L, "same");
  // rawequal ignores __eq, so this proves that pushing one object through two pointer types gives
  // the very same script value.
  EXPECT_EQ(Eval("return collider.radius .. ' ' .. tostring(rawequal(collider, same))"), "3 true");
  // a fresh state opens it again for its first object there
  state = std::make_unique<script::State>();
  L = state->L();
  LuaBinder::Bind(*state);
  announce();
  script::Push(L, static_cast<engine::Component*>(collider));
  lua_setglobal(L, "collider");
  EXPECT_EQ(Eval("return collider.radius"), "3");
}

TEST_F(BinderTest, AClassNeverTouchedBeforeIsFoundByItsNameAndOpensForItsFirstObject) {
  {
    script::Registrar r(*state);
    r.AddPreload("Engine.LazyMesh", &script::PreloadOpener<&Wrap_LazyMesh, LazyMesh>,
                 script::TypeId<LazyMesh>());
  }
  engine::GameObject* go = engine::GameObject::Create("tree");
  // Added from C++ without pushing it, so the class is still unopened when the script asks for the
  // component.
  go->AddComponent<LazyMesh>();
  script::Push(L, go);
  lua_setglobal(L, "go");
  // the lookup by name sees the class before it is open; the object it hands out opens it
  EXPECT_EQ(Eval("local before = rawget(Engine, 'LazyMesh') "
                 "local m = go:GetComponent('LazyMesh') "
                 "return tostring(before) .. ' ' .. m.vertexCount .. ' ' .. "
                 "tostring(go:GetComponent('Behaviour') == m)"),
            "nil 8 true");
}

// Deliberately never registered, so scripts can see it only through a base class.
struct Hidden : engine::MonoBehaviour {};

TEST_F(BinderTest, EngineObjectsThroughTheirRegisteredClasses) {
  engine::GameObject* go = engine::GameObject::Create("hero");
  // a class without a wrapper is seen through its most derived registered base, whatever
  // pointer type it was pushed through
  auto* hidden = go->AddComponent<Hidden>();
  script::Push(L, static_cast<engine::Component*>(hidden));
  lua_setglobal(L, "comp");
  EXPECT_EQ(Eval("return tostring(comp.enabled)"), "true");
  script::Push(L, static_cast<engine::Behaviour*>(hidden));
  lua_setglobal(L, "beh");
  EXPECT_EQ(Eval("return rawequal(comp, beh) and comp.enabled"), "true");
  script::Push(L, go);
  lua_setglobal(L, "go");
  script::Push(L, go->transform());
  lua_setglobal(L, "tr");
  struct Case {
    const char* code;
    const char* result;
  };
  // The cases run in order on the same object: the first two need the name "hero", and the Find
  // case relies on the rename before it. Numbers with a fraction are accepted where an integer is
  // stored, so 5.7 reads back as 5.
  const Case cases[] = {
      {"return go.name", "hero"},
      {"return tostring(go)", "hero (GameObject)"},
      {"return go.transform == tr", "true"},
      {"return tr.gameObject == go", "true"},
      {"tr.position = Engine.Vector3.New(1, 2, 3) return tr.position.y", "2"},
      {"go.name = 'renamed' return go.name", "renamed"},
      {"return Engine.GameObject.Find('renamed') == go", "true"},
      {"go.layer = 5.7 return go.layer", "5"},
      {"return Engine.LogType.IntToEnum(2.5) == Engine.LogType.Warning", "true"},
  };
  for (const auto& [code, result] : cases) EXPECT_EQ(Eval(code), result) << code;
  // Lua truthiness is not applied: a number is refused where a boolean is expected.
  EXPECT_THAT(Error("go:SetActive(1)"), HasSubstr("boolean expected, got number"));
  EXPECT_THAT(Error("tr:SetParent(go, true)"), HasSubstr("Engine.Transform expected, got userdata"));
  // The script globals still hold their handles afterwards, but reading a member fails as it would
  // on nil. The transform is destroyed along with its game object, so tr behaves the same way.
  state->DoString("Engine.Object.DestroyImmediate(go)");
  EXPECT_THAT(Error("local n = go.name"), HasSubstr("attempt to index name on a nil value"));
  EXPECT_THAT(Error("local p = tr.position"), HasSubstr("attempt to index position on a nil value"));
}

}  // namespace
