// The crowd classes as the scripts see them: exactly the listed names, the enumeration values,
// settings reached by reference, and a script driving a crowd agent and its events.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ai/RVOSimulator.h"
#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "ai/XAIMoveThread.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace {

using wrapstest::Words;

// Runs Lua scripts against the crowd bindings and checks, from both sides, that names, enumeration
// values and live objects come across as expected. The base fixture supplies the Lua state, the
// engine world and the helpers; scripts leave findings in Lua globals, which Global returns as
// text for the C++ checks. The last test shares a manager and an agent with the script, and order
// matters there: the agent is configured while inactive, then activated, and only then is the
// world stepped.
struct AIMoveWraps : wrapstest::ScriptWrapsFixture {
  AIMoveWraps() : ScriptWrapsFixture("aimovewraps") {}
  // A derived destructor body runs before the base is torn down, so the thread manager ends while
  // the Lua state and the world still exist.
  ~AIMoveWraps() override { XAIMoveThreadMgr::DestroyInstance(); }
};

TEST_F(AIMoveWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Names are separated by spaces. Adjacent literals are joined by the compiler, so a piece that
  // another one follows must end in a space, or two names would fuse.
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
    const char* readOnly;
  };
  for (const Listed& l : {
           Listed{"XAIMoveAgent",
                  "IsAIAgentRegisted AIAgentStopMove AIAgentFreeze AIAgentStartMove AIAgentModifyParam "
                  "IsSameMoveTarget GetMoveTargetPosition",
                  "moveManager moveTo moveTarget movePos moveAgentIndex moveAgentId flockReynoldAgentParam "
                  "rvo2DAgentParam",
                  "agentEvent"},
           Listed{"XAIMoveManager",
                  "OnAiStyleDictCreate FindAIAgentMeta OnAIAgentRemove OnAIAgentInsert OnAIAgentModify "
                  "OnAIAgentFreeze OnAIAgentMove ApplyParamToAllAgents ApplyStyleParam Test GetRVO2DSpeed "
                  "ObstaclesApply PrintLog",
                  "printLog aiMgrTag flockReynoldParam rvo2DParam aiMoveObstacles moveAgentMaxId moveAgentList "
                  "moveMetaList _button1 aiMgrStyle",
                  ""},
           Listed{"XAIStyleFlockReynoldParam", "New", "updateStepCount agentParam", ""},
           Listed{"XAIStyleFlockReynoldAgentParam", "New CopyAgentParam",
                  "moveStyle moveSpeed rotateSpeed randomRangeMin randomRangeMax randomForce separateRange "
                  "separateForce alignRange alignForce centerRange centerForce limitWorldPosMinY limitWorldPosMaxY "
                  "limit2DWorldFlag limit2DWorldPosX limit2DWorldPosY limit2DWorldPosZ",
                  ""},
           Listed{"XAIStyleRVO2DParam", "New", "runtimeStep moveStep stepRunCount stepThreadCount agentParam", ""},
           Listed{"XAIStyleRVO2DAgentParam", "New CopyAgentParam",
                  "neighborDist maxNeighbors timeHorizon timeHorizonObst radius maxSpeed velocity printAgentLog "
                  "colliderLayer colliderWith colliderPriority colliderMass trafficMaxNeighbors "
                  "trafficAttenVelocity trafficMinAtten autoFaceDir stopRadius stopMass stopRadius_default freeze",
                  ""},
           Listed{"XAIMoveAgentEvtMgr", "New EventReg_WayCurve", "", ""},
           Listed{"XAIMoveObstacle", "New IsValidObstacle",
                  "obstacleTag obstacleCollider obstacleMeta obstacleBounding obstacleWorking", ""},
           Listed{"XAgentBaseEvtMgr", "New Destroy SetEvtFactory OnUpdate RegistEvent RemoveEvent", "", ""},
       }) {
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    // Whole maps are compared, so a missing name, an extra one or a wrong access kind fails; the
    // class is printed because this one line serves all rows.
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
}

TEST_F(AIMoveWraps, EnumerationsReadAsListed) {
  // Mismatches are gathered as enum.name, so one failure reports them all. Values 1 and 2 already
  // have names, so the loop runs from Layer2 = 4 to Layer30 = 1073741824; bit 31 is the sign bit
  // of a 32-bit integer, hence -2147483648.
  state.DoString(R"(
    local listed = {
      XAIMoveTo = { TargetObject = 0, TargetPosition = 1 },
      XAIStyle = { None = 0, Empty = 1, FlockReynold = 2, RVO2D = 3 },
      XAIStyleFlockReynold = { None = 0, Seek = 1, Flocking = 2 },
      XAIStyleRVO2DLayer = { Default = 1, Obstacle = 2, All = 65535, Layer31 = -2147483648 },
    }
    for bit = 2, 30 do listed.XAIStyleRVO2DLayer["Layer" .. bit] = 2 ^ bit end
    wrong = {}
    for enum, values in pairs(listed) do
      local E = Tovrin[enum]
      for name, value in pairs(values) do
        if E == nil or E[name] == nil or E.IntToEnum(value) ~= E[name] then wrong[#wrong + 1] = enum .. "." .. name end
      end
    end
    wrong = table.concat(wrong, " ")
  )");
  EXPECT_EQ(Global("wrong"), "");
}

TEST_F(AIMoveWraps, ScriptsReachSettingsByReferenceAndDriveAnAgent) {
  engine::GameObject* crowdObject = engine::GameObject::Create("crowd");
  crowdObject->SetActive(false);
  auto* manager = crowdObject->AddComponent<XAIMoveManager>();
  manager->aiMgrTag = "wraps";
  manager->set_aiMgrStyle(XAIStyle::RVO2D);
  manager->rvo2DParam.stepRunCount = 0;
  crowdObject->SetActive(true);
  engine::GameObject* agentObject = engine::GameObject::Create("agent");
  agentObject->SetActive(false);
  auto* agent = agentObject->AddComponent<XAIMoveAgent>();
  agent->moveManager = engine::Ref<XAIMoveManager>(manager);
  // Pushed as the base Component, yet the script uses the manager's own members, so the binding
  // has to go by the object's actual type.
  script::Push(L, static_cast<engine::Component*>(manager));
  lua_setglobal(L, "manager");
  script::Push(L, static_cast<engine::Component*>(agent));
  lua_setglobal(L, "agent");

  // The radius is written through two nested reads, which works only if each read yields the
  // manager's own struct and not a temporary. Assigning a whole struct does copy: the agent keeps
  // 7 although the script's object changes to 8 afterwards.
  state.DoString(R"(
    manager.rvo2DParam.agentParam.radius = 2
    agent.rvo2DAgentParam.maxSpeed = 3
    local mine = Tovrin.XAIStyleFlockReynoldAgentParam.New()
    mine.moveSpeed = 7
    agent.flockReynoldAgentParam = mine
    mine.moveSpeed = 8  -- a copy went in
    style = manager.aiMgrStyle == Tovrin.XAIStyle.RVO2D
    speed = manager:GetRVO2DSpeed()
    local o = Tovrin.XAIMoveObstacle.New()
    o.obstacleTag = "wall"
    valid = o:IsValidObstacle()
  )");
  EXPECT_EQ(manager->rvo2DParam.agentParam.radius, 2.0f);
  EXPECT_EQ(agent->rvo2DAgentParam.maxSpeed, 3.0f);
  EXPECT_EQ(agent->flockReynoldAgentParam.moveSpeed, 7.0f);
  EXPECT_EQ(Global("style"), "true");
  EXPECT_EQ(Global("valid"), "false");

  // No call in this test inserts the agent; once it is active, the checks below expect it to be
  // registered and to be the manager's single list entry.
  agentObject->SetActive(true);
  state.DoString(R"(
    registered = agent:IsAIAgentRegisted()
    hasMeta = manager:FindAIAgentMeta(agent) ~= nil
    listed = #manager.moveAgentList == 1 and manager.moveAgentList[1] == agent
    agent:AIAgentStartMove(0, 0, 0)
    agent.agentEvent:EventReg_WayCurve(0, "way", 3, 4, Engine.Vector3.New(0, 0, 0), function(tag, node, curve, pos)
      fired = tag .. node .. curve .. ":" .. pos.x
    end)
  )");
  EXPECT_EQ(Global("registered"), "true");
  EXPECT_EQ(Global("hasMeta"), "true");
  EXPECT_EQ(Global("listed"), "true");
  EXPECT_GT(agent->moveAgentId, 0);
  world.Step(0.02);
  // The handler joins tag "way", node 3, curve 4, a colon and the position's x of 0.
  EXPECT_EQ(Global("fired"), "way34:0");
  // The crowd goes first, so the agent is torn down after its manager is already gone.
  engine::DestroyImmediate(crowdObject);
  engine::DestroyImmediate(agentObject);
}

}  // namespace
