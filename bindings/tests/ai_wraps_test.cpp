// The AI and navigation classes as the scripts see them: exactly the listed names, constants and
// enumeration values, and scripts driving behaviour-tree metas and a path grid.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeAgent.h"
#include "ai/XBehavTreeConst.h"
#include "ai/XBehavTreeManager.h"
#include "ai/XBehavTreeMeta.h"
#include "ai/XPathGridAgent.h"
#include "ai/XPathGridManager.h"
#include "ai/XPathGridMeta.h"
#include "ai/XPathGridSafeData.h"
#include "ai/XPathGridThread.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"

namespace {

using wrapstest::Words;

// Checks the behaviour-tree and path-grid bindings by running Lua against them and comparing the
// outcome in C++. The name test holds a table against what the fixture's Offered reports for each
// class, while the other tests pass engine components to the script as globals and read results
// back as text through Global or Eval. The path-grid test depends on order: cells are filled and
// indexed while the grid object is inactive, the object is then activated, and the world is
// stepped until a request reports its status. Process-wide state is put back or destroyed so that
// it does not reach the next test.
struct AIWraps : wrapstest::ScriptWrapsFixture {
  AIWraps() : ScriptWrapsFixture("aiwraps") {}
  ~AIWraps() override {
    // Both singletons outlive a single test unless they are destroyed here. This body runs before
    // the base fixture's destructor, so the Lua state and the world are still there.
    XPathGridThreadMgr::DestroyInstance();
    XSafeDataDict<XPathGridSafeData>::DestroyInstance();
  }
  // Evaluates one Lua expression and returns its text, going through the global __r. The code is
  // placed inside a tostring call, so a statement would not compile; a nil result comes back as
  // "nil".
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
};

TEST_F(AIWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // One row per script class, with names separated by spaces. Static fields and constants have
  // columns of their own because Offered reports them under different codes from instance members.
  struct Listed {
    const char* cls;
    const char* functions;  // instance and static
    const char* readWrite;
    const char* readOnly;
    const char* staticReadWrite;
    const char* constants;  // name=value
  };
  for (const Listed& l : {
           Listed{"XBehavTreeConst", "New", "", "",
                  "BTRunStatusList BTRunStatusIdNameDict BTNodeBaseList BTNodeBaseNameTypeDict", ""},
           Listed{
               "XBehavTreeManager",
               "PrintMgrLog ClearBehavTreePool OnBTAgentRemove OnBTAgentInsert OnBTAgentModify OnBTAgentRun",
               "btPrintMgrLog btAgentMaxId btAgentDict", "btTreeConfig", "", ""},
           Listed{
               "XBehavTreeAgent",
               "BTAgentDestroy BTAgentRemove BTAgentInsert SetBTAgentId IsBTAgentRegisted BTAgentModifyParam",
               "btManager btBundlePath btFileName btStepTime btAgentId btAgentMeta btLogLevel", "", "", ""},
           Listed{"XBehavTreeMeta",
                  "New TryCreate ClearBTMeta DestroyBTTreeClass DestroyBTLuaTable InitBTLuaTable HasAITarget "
                  "HasAtkTarget IsAtkInRange",
                  "btLogLevel btTreeClass btLua btMetaIndex btMetaId btMetaPosition btAITarget btAtkTarget",
                  "", "", ""},
           Listed{"XPathGridConst", "New IsCellObstacle", "", "",
                  "PathCellClosedVal PathCellLayerNone PathCellLayerObstacle",
                  "PathResultError=-1 PathResultNone=0 PathResultWorking=1 PathResultOk=2"},
           Listed{"XPathGridAgent",
                  "IsPathGridAgentRegisted PathGridAgentRemove PathGridRequest ClearPathCell "
                  "OnPathGridAgentDone",
                  "onPathGridAgentStatus pathGridMgr cellBeginX cellBeginY cellEndX cellEndY pathGridAgentId "
                  "cellPathIndex "
                  "cellPathIsMoveBack pathResultRet pathResultDistance pathResultPoints",
                  "", "", ""},
           Listed{"XPathGridManager",
                  "IsPathGridValid OnPathGridAgentRemove OnPathGridAgentInsert OnPathGridAgentUpdate "
                  "GetRandCellCoord",
                  "pathGridMgrTag pathGridMeta threadCount runtimeStep stepCalcMax isInitStarted",
                  "pathGridSafeData pathGridThreadMgr", "", ""},
           Listed{"XPathGridMeta", "InitGridCellIndexDict FindCellMeta FindCellMetaIndex",
                  "gridRow gridCol cellSize cellMetas cellMetaIndexDict", "", "", ""},
           Listed{"XPathGridResult", "New SetPathGridRet IsPathGridResultDone IsPathGridResultOk",
                  "ret pathDistance pathPoints", "", "", ""},
           Listed{"XPathGridPos", "New", "cellX cellY cellPosition", "", "", ""},
       }) {
    // Maps a name to its access code: f for functions, rw and r for instance fields, srw for
    // static ones, and c= followed by the value for constants. A name repeated in a later column
    // would overwrite the earlier code.
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    for (const std::string& c : Words(l.constants)) {
      // Splits at the first equals sign, so "PathResultError=-1" gives the key PathResultError and
      // the code "c=-1"; the constant's value is thus checked along with its name.
      const auto eq = c.find('=');
      expected[c.substr(0, eq)] = "c=" + c.substr(eq + 1);
    }
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
}

TEST_F(AIWraps, LogLevelsReadAsListed) {
  // LogNone to LogIfElse are single bits, so levels can be combined. LogTaskDebug is such a
  // combination: 32650 is 2 + 8 plus the eight bits from 128 to 16384, that is LogTreeBegin,
  // LogPass and LogEnter up to LogIfElse. LogAll, 65535, sets the low sixteen bits.
  state.DoString(R"(
    local L = Tovrin.XBehavTreeLogLevel
    local listed = { LogNone = 1, LogTreeBegin = 2, LogEvaluate = 4, LogPass = 8, LogCond = 16, LogRun = 32,
      LogRunEnd = 64, LogEnter = 128, LogExecute = 256, LogExit = 512, LogSelector = 1024, LogSequence = 2048,
      LogParallelOr = 4096, LogParallelAnd = 8192, LogIfElse = 16384, LogTaskDebug = 32650, LogAll = 65535 }
    wrong = {}
    for name, value in pairs(listed) do
      if L[name] == nil or L.IntToEnum(value) ~= L[name] then wrong[#wrong + 1] = name end
    end
    wrong = table.concat(wrong, " ")
  )");
  EXPECT_EQ(Global("wrong"), "");
}

TEST_F(AIWraps, ScriptsDriveBehaviourTreeMetas) {
  auto* manager = engine::GameObject::Create("bt")->AddComponent<XBehavTreeManager>();
  auto* agent = engine::GameObject::Create("agent")->AddComponent<XBehavTreeAgent>();
  script::Push(L, static_cast<engine::Component*>(manager));
  lua_setglobal(L, "manager");
  script::Push(L, static_cast<engine::Component*>(agent));
  lua_setglobal(L, "agent");
  // Gives the agent's meta a tree to begin with, so the script has one to move elsewhere.
  agent->btAgentMeta->btTreeClass = std::make_shared<XBehavTree>();
  // The tree handle is copied to the script's meta before the agent's slot is set to nil, so
  // shared ownership keeps the tree alive; in the opposite order there would be nothing left to
  // move. The global keep holds the local meta beyond the end of the chunk. The last pcall tries
  // to store an agent where a tree belongs and records that this raises an error.
  state.DoString(R"(
    local C = Tovrin.XBehavTreeConst
    statuses = {}
    for _, row in ipairs(C.BTRunStatusList) do statuses[#statuses + 1] = row.id .. "=" .. row.name end
    statuses = table.concat(statuses, " ")
    firstBase = C.BTNodeBaseList[1].name .. ":" .. C.BTNodeBaseList[1].type
    taskBase = C.BTNodeBaseNameTypeDict.XBehavTreeTask
    working = C.BTRunStatusIdNameDict[1]

    agent.btManager = manager
    agent.btBundlePath = "bt/a"
    agent.btStepTime = 0.5
    agent.btLogLevel = Tovrin.XBehavTreeLogLevel.LogRun
    manager:OnBTAgentInsert(agent)
    id = agent.btAgentId
    dict = manager.btAgentDict[id] == agent

    -- a tree moves from the agent's meta to a meta of the script's own
    local mine = Tovrin.XBehavTreeMeta.New()
    mine.btTreeClass = agent.btAgentMeta.btTreeClass
    agent.btAgentMeta.btTreeClass = nil
    moved = tostring(mine.btTreeClass)
    mine:InitBTLuaTable({})
    adapter = mine.btLua ~= nil
    mine.btMetaId = 7
    mine.btMetaPosition = Engine.Vector3.New(1, 2, 3)
    posY = mine.btMetaPosition.y
    keep = mine
    wrongKind = pcall(function() mine.btTreeClass = agent end)
    config = manager.btTreeConfig ~= nil
  )");
  // ipairs walks the list in order, so this fixes the order of the rows as well as their ids and
  // names.
  EXPECT_EQ(Global("statuses"), "-1=Error 0=None 1=Working 2=Success 3=Failure");
  EXPECT_EQ(Global("firstBase"), "XBehavTreeComposite:XBehavTreeComposite");
  EXPECT_EQ(Global("taskBase"), "XBehavTreeTask");
  EXPECT_EQ(Global("working"), "Working");
  // The agent gets its id from the insert call, and the first one a new manager hands out is 1.
  EXPECT_EQ(Global("id"), "1");
  EXPECT_EQ(Global("dict"), "true");
  EXPECT_EQ(agent->btBundlePath, "bt/a");
  EXPECT_EQ(agent->btStepTime, 0.5f);
  EXPECT_EQ(agent->GetBTLogLevel(), XBehavTreeLogLevel::LogRun);
  // The agent's slot is empty while "moved" below still prints the tree's type: the script's nil
  // cleared one reference, not the tree.
  EXPECT_FALSE(agent->btAgentMeta->btTreeClass);
  EXPECT_EQ(Global("moved"), "XBehavTree");
  EXPECT_EQ(Global("adapter"), "true");
  EXPECT_EQ(Global("wrongKind"), "false");
  EXPECT_EQ(Global("config"), "true");
  EXPECT_EQ(Global("posY"), "2");

  // The tables can be replaced from scripts.
  std::vector<XKVPair> saved = XBehavTreeConst::BTRunStatusList;
  // A plain Lua table of id and name rows is converted into the C++ vector and replaces the whole
  // list; nothing is merged with the old rows.
  state.DoString("Tovrin.XBehavTreeConst.BTRunStatusList = { { id = 9, name = 'Nine' } }");
  // The size is asserted, not just expected, because the next line indexes the first row.
  ASSERT_EQ(XBehavTreeConst::BTRunStatusList.size(), 1u);
  EXPECT_EQ(XBehavTreeConst::BTRunStatusList[0].name, "Nine");
  // The list is static and outlives this test, so the saved rows go back for whatever runs next.
  XBehavTreeConst::BTRunStatusList = saved;
}

TEST_F(AIWraps, ScriptsAskAPathGridForPaths) {
  engine::GameObject* go = engine::GameObject::Create("grid");
  // Kept inactive until the manager's settings and the cells are in place; isInitStarted is
  // asserted right after activation.
  go->SetActive(false);
  auto* meta = go->AddComponent<XPathGridMeta>();
  auto* manager = go->AddComponent<XPathGridManager>();
  manager->pathGridMgrTag = "scripted";
  manager->pathGridMeta = engine::Ref<XPathGridMeta>(meta);
  manager->threadCount = 0;
  manager->runtimeStep = 0.01f;
  script::Push(L, static_cast<engine::Component*>(meta));
  lua_setglobal(L, "meta");
  // Builds a 3 by 3 grid with x in the outer loop and y in the inner one, and gives the centre
  // cell a cost of -1. InitGridCellIndexDict has to come after cellMetas is assigned, since the
  // lookups that follow are by coordinate. (4, 4) lies outside the grid and yields nil instead of
  // an error.
  state.DoString(R"(
    meta.gridCol = 3
    meta.gridRow = 3
    meta.cellSize = 2
    local cells = {}
    for x = 1, 3 do for y = 1, 3 do cells[#cells + 1] = { cellX = x, cellY = y, cellCost = (x == 2 and y == 2) and -1 or 0 } end end
    meta.cellMetas = cells
    meta:InitGridCellIndexDict()
    center = meta:FindCellMeta(2, 2).cellCost
    index = meta:FindCellMetaIndex(3, 1)
    missing = tostring(meta:FindCellMeta(4, 4))
    count = #meta.cellMetas
  )");
  EXPECT_EQ(Global("center"), "-1");
  // Indices count from zero in fill order: (3 - 1) * 3 + (1 - 1) = 6, although the same cell is
  // entry 7 of the Lua table.
  EXPECT_EQ(Global("index"), "6");
  EXPECT_EQ(Global("missing"), "nil");
  EXPECT_EQ(Global("count"), "9");
  go->SetActive(true);
  ASSERT_TRUE(manager->isInitStarted);

  auto* agent = engine::GameObject::Create("walker")->AddComponent<XPathGridAgent>();
  script::Push(L, static_cast<engine::Component*>(agent));
  lua_setglobal(L, "walker");
  script::Push(L, static_cast<engine::Component*>(manager));
  lua_setglobal(L, "manager");
  // The status callback is set before the request, so no code can be missed. GetRandCellCoord
  // returns three values, a success flag followed by the cell's x and y.
  state.DoString(R"(
    codes = {}
    walker.pathGridMgr = manager
    walker.onPathGridAgentStatus = function(code) codes[#codes + 1] = code end
    walker:PathGridRequest(1, 1, 3, 3)
    registered = walker:IsPathGridAgentRegisted()
    ok, x, y = manager:GetRandCellCoord(0, 0, 50)
    valid = manager:IsPathGridValid()
  )");
  EXPECT_EQ(Global("registered"), "true");
  EXPECT_EQ(Global("ok"), "true");
  // The cell is random, so only its range is checked: (1,1), (1,2) and (2,1) pass, while the
  // blocked centre (2,2) must not be picked.
  EXPECT_EQ(Eval("x >= 1 and x <= 2 and y >= 1 and y <= 2 and not (x == 2 and y == 2)"), "true");
  EXPECT_EQ(Global("valid"), "true");
  // Steps until the first status arrives, at most ten times or 0.2 in all. If none comes, the loop
  // still ends and codes[1] reads as nil, which fails the check below instead of hanging the test.
  for (int i = 0; i < 10 && Eval("#codes") == "0"; ++i) world.Step(0.02);
  state.DoString(R"(
    local points = walker.pathResultPoints
    path = {}
    for i = 1, #points do path[#path + 1] = points[i].cellX .. "," .. points[i].cellY end
    path = table.concat(path, " ")
  )");
  // 2 is PathResultOk in the constants listed above.
  EXPECT_EQ(Eval("codes[1]"), "2");
  // The straight diagonal would cross the blocked centre, so the path goes round it: up to 1,2,
  // diagonally to 2,3, then across to the goal.
  EXPECT_EQ(Global("path"), "1,1 1,2 2,3 3,3");
  EXPECT_EQ(Eval("walker.pathResultRet"), "2");
  EXPECT_EQ(Eval("Tovrin.XPathGridConst.IsCellObstacle(3)"), "true");
  EXPECT_EQ(Eval("Tovrin.XPathGridConst.IsCellObstacle(2)"), "false");
  // A result made by the script, with no grid behind it, counts as both done and ok once its code
  // is 2.
  state.DoString(R"(
    local r = Tovrin.XPathGridResult.New()
    r:SetPathGridRet(2)
    done = r:IsPathGridResultDone() and r:IsPathGridResultOk()
  )");
  EXPECT_EQ(Global("done"), "true");
}

}  // namespace
