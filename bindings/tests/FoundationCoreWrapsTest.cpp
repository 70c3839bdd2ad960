// The foundation's and the core's classes as the scripts see them: every listed name resolves
// under its script name after the registry has run, no unlisted function is visible, constants
// and enumeration values read as listed, and file operations stay in the writable folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "bindings/DelegateFactory.h"
#include "bindings/LuaBinder.h"
#include "bindings/tests/FoundationCoreNames.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptState.h"
#include "core/tests/core_state.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"

namespace {

// The classes whose wrappers live with the script host; each must be registered.
const std::set<std::string> kHostClasses = {"XEngine",   "XEngineConst",  "XEngineVarient", "XFileUtil",
                                            "XUtility",  "XMath",         "XDoubleCalc",    "XLog",
                                            "XMd5",      "XTime",         "XJsonObj",       "XStreamWriter",
                                            "XStream",   "XStreamReader", "XLuaBehaviour",  "XSortingLayer",
                                            "XResMode",  "XLuaManager",   "XThreadManager", "ZelmoraLauncher",
                                            "XThreadObj"};

// Script helpers that look inside the binding's closures. sides() reads their upvalues by
// position: constants and static getters sit behind the metatable's __index, static setters behind
// its __newindex, and instance getters and setters behind the class's own pair. Changing the order
// of upvalues in the binding means changing these numbers. probe() answers "ok", "missing",
// "class" when there is no usable class table, or a text starting with "value" when a constant or
// enumeration value differs. It uses rawget for functions, so an inherited one does not count as
// the class's own.
constexpr const char* kProbe = R"lua(
local up = __upvalue
local function sides(C)
  local mt = getmetatable(C)
  return { consts = up(mt.__index, 1), sgetters = up(mt.__index, 2), ssetters = up(mt.__newindex, 1),
           getters = up(rawget(C, "__index"), 2), setters = up(rawget(C, "__newindex"), 1) }
end
function probe(cls, kind, name, value)
  local C = Tovrin[cls]
  if C == nil or getmetatable(C) == nil then return "class" end  -- absent, or a table of constructors only
  if kind == "enum value" then
    local v = rawget(C, "IntToEnum") and C[name]
    if v == nil then return "missing" end
    return C.IntToEnum(tonumber(value)) == v and "ok" or "value"
  end
  if kind == "function" then return type(rawget(C, name)) == "function" and "ok" or "missing" end
  local s = sides(C)
  if kind == "functions" or kind == "static functions" or kind == "function" or kind == "new" or
     kind == "delegate constructors" then
    return type(rawget(C, name)) == "function" and "ok" or "missing"
  elseif kind == "read-write" then
    return (s.getters and s.getters[name] and s.setters and s.setters[name]) and "ok" or "missing"
  elseif kind == "static read-write" then
    return (s.sgetters[name] and s.ssetters[name]) and "ok" or "missing"
  elseif kind == "static read-only" then
    return (s.sgetters[name] or s.consts[name] ~= nil) and "ok" or "missing"
  elseif kind == "constants" then
    if s.consts[name] == nil then return "missing" end
    return tostring(s.consts[name]) == value and "ok" or ("value " .. tostring(s.consts[name]))
  elseif kind == "enum value" then
    local v = C[name]
    if v == nil then return "missing" end
    return C.IntToEnum(tonumber(value)) == v and "ok" or "value"
  end
  return "missing"
end
function functions(cls)
  local out = {}
  for k, v in pairs(Tovrin[cls]) do
    if type(v) == "function" and not k:find("^__") then out[#out + 1] = k end
  end
  return table.concat(out, " ")
end
)lua";

// Formats a float as a Lua number prints it: widened to double, with up to 14 significant digits.
// 1.23f becomes "1.2300000190735", so comparing with a plain "1.23" would fail.
std::string tostring_of(float f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(f));
  return buf;
}

// The script state is declared last and so destroyed first, while the world and the fresh core
// state are still in place.
struct FoundationCoreWraps : ::testing::Test {
  coretest::FreshCoreState fresh;  // the scripts below set the log's separator
  engine::World world;
  script::State state;
  lua_State* L = state.L();

  FoundationCoreWraps() {
    LuaBinder::Bind(state);
    DelegateFactory::Init();
    // The hook must be installed before the probe is loaded, because the probe's first statement
    // copies __upvalue into a local. Loaded the other way round, that local would stay nil.
    wrapstest::InstallUpvalueHook(L);
    state.DoString(kProbe);
  }
  // Runs a global script function with string arguments and returns its result as text. A null
  // pointer is passed as nil, which lets rows without a value go through the same call. Failures
  // come back as text beginning with "error", and a nil result as "nil", so callers always get
  // something to compare or print.
  std::string Call(const char* fn, std::initializer_list<const char*> args) {
    script::StackGuard guard(L);
    lua_getglobal(L, fn);
    for (const char* a : args) {
      if (a)
        lua_pushstring(L, a);
      else
        lua_pushnil(L);
    }
    if (lua_pcall(L, static_cast<int>(args.size()), 1, 0) != 0)
      return std::string("error ") + lua_tostring(L, -1);
    return lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
  }
  std::string Eval(const std::string& expr) {
    script::StackGuard guard(L);
    state.DoString("__r = tostring(" + expr + ")");
    lua_getglobal(L, "__r");
    return lua_tostring(L, -1);
  }
};

TEST_F(FoundationCoreWraps, EveryListedNameResolvesUnderItsScriptName) {
  // Problems are collected and reported together after the loop, so one run shows them all. Being
  // sets, they name an absent class once, however many rows it has.
  std::set<std::string> missing, wrong;
  std::map<std::string, std::set<std::string>> listedFunctions;
  for (const ListedName& n : ListedNames()) {
    std::string got = Call("probe", {n.cls, n.kind, n.name, n.value});
    if (got == "class") {
      missing.insert(std::string(n.cls) + " (the class)");
      continue;
    }
    std::string kind = n.kind;
    // These are the kinds that are plain functions in the class table. They are gathered here for
    // the reverse check below, which asks each host class for its functions.
    if (kind == "functions" || kind == "static functions" || kind == "function" || kind == "new" ||
        kind == "delegate constructors")
      listedFunctions[n.cls].insert(n.name);
    std::string full = std::string(n.cls) + "." + n.name;
    if (got == "missing")
      missing.insert(full);
    else if (got != "ok")
      wrong.insert(full + ": " + got);
  }
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
  EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);

  // no function beyond the listed ones (IntToEnum belongs to every enumeration)
  for (const auto& cls : kHostClasses) {
    // If a host class is not registered, pairs() fails on nil and the answer starts with the word
    // "error". That word is not a listed function, so the check below fails for this case as well.
    std::string all = Call("functions", {cls.c_str()});
    std::istringstream words(all);
    for (std::string w; words >> w;)
      EXPECT_TRUE(listedFunctions[cls].count(w) || w == "IntToEnum") << cls << "." << w << " is not listed";
  }
}

// Each class table offers exactly its listed names, each with its listed kind (a read-only
// variable takes no writes, an unlisted variable is not there).
TEST_F(FoundationCoreWraps, EveryClassOffersExactlyItsListedNamesAndKinds) {
  // The constructor loads only the first probe; this one defines the offered() function called
  // below.
  state.DoString(wrapstest::kOfferedProbe);
  static const std::map<std::string, std::string> kOfferedAs = {{"new", "f"},
                                                                {"functions", "f"},
                                                                {"static functions", "f"},
                                                                {"function", "f"},
                                                                {"delegate constructors", "f"},
                                                                {"read-write", "rw"},
                                                                {"read-only", "r"},
                                                                {"static read-write", "srw"},
                                                                {"static read-only", "sr"},
                                                                {"constants", "c"}};
  std::map<std::string, std::map<std::string, std::string>> expected;
  std::set<std::string> enums;
  for (const ListedName& n : ListedNames()) {
    if (std::string(n.kind) == "enum value") {
      enums.insert(n.cls);
      continue;
    }
    // at() throws for a kind that is not in the table, so a new kind cannot slip through
    // unchecked.
    std::string as = kOfferedAs.at(n.kind);
    // A constant carries its value in the expected text, for example "c=16", so a changed value
    // fails here as well as a missing name.
    if (as == "c") as += std::string("=") + n.value;
    expected[n.cls][n.name] = as;
  }
  for (const auto& [cls, names] : expected) {
    if (enums.count(cls)) continue;  // values and IntToEnum: checked by value above
    // The maps must be equal, which catches extra names too, and variables and constants as well
    // as functions.
    EXPECT_EQ(wrapstest::ParseOffered(Call("offered", {cls.c_str()})), names) << cls;
  }
}

TEST_F(FoundationCoreWraps, ConstantsEnumerationsAndStaticVariablesReadAsListed) {
  EXPECT_EQ(Eval("Tovrin.XEngineConst.ScreenDesignAspectHeight"), "16");
  EXPECT_EQ(Eval("Tovrin.XEngineConst.OSID_WEBGL"), "4");
  EXPECT_EQ(Eval("Tovrin.XEngineConst.BundleName_Lua"), "a__007_lua");
  EXPECT_EQ(Eval("Tovrin.XEngineConst.OS_LOGO_ANDROID"), "ando");
  EXPECT_EQ(Eval("Tovrin.XEngineConst.LuaBundleSingle.lua_app_ui_wnd"), "");
  EXPECT_EQ(Eval("Tovrin.XSortingLayer.IntToEnum(16) == Tovrin.XSortingLayer.UIWnd"), "true");
  // A fraction is cut off, not rounded: 16.9 still gives the value 16.
  EXPECT_EQ(Eval("Tovrin.XSortingLayer.IntToEnum(16.9) == Tovrin.XSortingLayer.UIWnd"), "true");
  EXPECT_EQ(Eval("Tovrin.XResMode.IntToEnum(21) == Tovrin.XResMode.Pak"), "true");
  state.DoString("Tovrin.XLog.XLOG_SPLIT = ' / '");
  EXPECT_EQ(Eval("Tovrin.XLog.XLOG_SPLIT"), " / ");
  EXPECT_EQ(Eval("Tovrin.XMd5.md5FromString('abc')"), "900150983cd24fb0d6963f7d28e17f72");
  // The slash already at the end of the first part is not doubled.
  EXPECT_EQ(Eval("Tovrin.XFileUtil.PathConcat('a/', 'b')"), "a/b");
  // Nothing in this fixture creates the manager, so its instance reads as nil.
  EXPECT_EQ(Eval("Tovrin.XLuaManager.Instance"), "nil");
  // The two zeros fill the places of the output parameters, and the results come back as return
  // values. select(2, ...) picks the second, which is the 4 packed by MakeKey32(3, 4).
  EXPECT_EQ(Eval("select(2, Tovrin.XUtility.GetKey32(Tovrin.XUtility.MakeKey32(3, 4), 0, 0))"), "4");
  EXPECT_EQ(Eval("Tovrin.XUtility.LoadAssembly('Downloaded.dll')"), "nil");  // only built-in modules
  EXPECT_EQ(Eval("Tovrin.XDoubleCalc.CalcLongVal(10, true, Tovrin.XDoubleCalc.Mul, 1.5)"), "15");
  // 1.23456 kept to two decimals is 1.23, but as a float, so the expected text goes through
  // tostring_of.
  EXPECT_EQ(Eval("Tovrin.XMath.Float45dot(1.23456, 2)"), tostring_of(1.23f));
}

TEST_F(FoundationCoreWraps, StreamsRoundTripThroughScripts) {
  // The reads must follow the order of the writes. In the raw C++ string the \0 reaches Lua as an
  // escape, so three bytes are written with a zero in the middle; the length 3 at the end shows
  // that the zero did not cut them short.
  state.DoString(R"(
    local w = Tovrin.XStreamWriter.New()
    w:WriteInt32(-7) w:WriteString("héllo", true) w:WriteBytes("a\0b")
    local r = Tovrin.XStreamReader.New(w:StreamToBytes())
    out = r:ReadInt32() .. "|" .. r:ReadString(true) .. "|" .. #r:ReadBytes(3))");
  EXPECT_EQ(Eval("out"), "-7|héllo|3");
}

TEST_F(FoundationCoreWraps, ScriptFileWritesAndDeletesStayInTheWritableFolders) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's folders.
  fs::path base = fs::temp_directory_path() / ("fcwraps_" + std::to_string(::getpid()));
  fs::create_directories(base / "root");
  fs::create_directories(base / "outside");
  // Roots left from earlier in the process are dropped first, so that only this test's folder is
  // writable.
  XPathGuard::ResetRoots();
  ASSERT_TRUE(XPathGuard::SetAllowedRoots({(base / "root").string()}));
  std::string root = (base / "root").string(), outside = (base / "outside").string();
  // The paths are handed over as globals, not pasted into the script text, so they need no
  // quoting.
  lua_pushstring(L, root.c_str());
  lua_setglobal(L, "root");
  lua_pushstring(L, outside.c_str());
  lua_setglobal(L, "outside");
  // The second path begins with the allowed root but leaves it through "..", so comparing prefixes
  // alone would let it pass. The move starts inside and ends outside, which shows that the
  // destination is checked as well as the source.
  state.DoString(R"(
    local F = Tovrin.XFileUtil
    inside = F.FileWriteText(root .. "/a.txt", "x", false)
    escaped = F.FileWriteText(root .. "/../outside/b.txt", "x", false)
    moved = F.FileMove(root .. "/a.txt", outside .. "/a.txt"))");
  EXPECT_EQ(Eval("inside"), "true");
  EXPECT_EQ(Eval("escaped"), "false");
  EXPECT_EQ(Eval("moved"), "false");
  // The refused move has left its source where it was.
  EXPECT_TRUE(fs::exists(base / "root/a.txt"));
  EXPECT_FALSE(fs::exists(base / "outside/b.txt"));
  // The subfolder gives the refused delete something to spare: its survival is the evidence, as
  // the call's result is not read.
  fs::create_directories(base / "outside/keep");
  state.DoString("Tovrin.XFileUtil.DirectoryDelete(outside, false)");
  EXPECT_TRUE(fs::exists(base / "outside/keep"));
  fs::remove_all(base);
}

}  // namespace
