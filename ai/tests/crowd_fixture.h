#pragma once
// Shared ground of the crowd tests: a world with a script state and a thread manager (which runs
// the worker owners' events), a crowd manager made from settings, agents, and bounded waiting.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ai/RVOSimulator.h"
#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "ai/XAIMoveThread.h"
#include "ai/XAIStyleRVO2DMgr.h"
#include "core/script/ScriptState.h"
#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "foundation/XLog.h"

namespace crowd_test {

class CrowdWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    XThreadBase::SetErrorPause(std::chrono::milliseconds(1));
    XAIStyleRVO2DMgr::SetRandomSeed(42);
    XLog::SetEditorTest([] { return true; });  // the gated lines too
    engine::GameObject::Create("Zelmora")->AddComponent<XThreadManager>();
  }
  void TearDown() override {
    XAIMoveThread::SetStepProbe(nullptr);
    XAIMoveThreadMgr::DestroyInstance();
    XThreadBase::SetErrorPause(std::chrono::milliseconds(500));
    XAIStyleRVO2DMgr::SetRandomSeed(std::nullopt);
    XLog::SetEditorTest(nullptr);
  }

  // A crowd manager with the given style and tag, its settings made by `setup` before it wakes.
  XAIMoveManager* MakeCrowd(XAIStyle style, const std::string& tag,
                            const std::function<void(XAIMoveManager&)>& setup = {}) {
    engine::GameObject* go = engine::GameObject::Create("crowd_" + tag);
    go->SetActive(false);
    auto* manager = go->AddComponent<XAIMoveManager>();
    manager->aiMgrTag = tag;
    manager->set_aiMgrStyle(style);
    if (setup) setup(*manager);
    go->SetActive(true);
    return manager;
  }

  // An agent at (x, 0, z) of the crowd, heading for `target` (a position).
  XAIMoveAgent* MakeAgent(XAIMoveManager* manager, float x, float z, engine::Vector3 target,
                          const std::function<void(XAIMoveAgent&)>& setup = {}) {
    engine::GameObject* go = engine::GameObject::Create("agent");
    go->SetActive(false);
    go->transform()->set_position({x, 0, z});
    auto* agent = go->AddComponent<XAIMoveAgent>();
    agent->moveManager = engine::Ref<XAIMoveManager>(manager);
    agent->moveTo = XAIMoveTo::TargetPosition;
    agent->movePos = target;
    if (setup) setup(*agent);
    go->SetActive(true);
    return agent;
  }

  static std::shared_ptr<RVO::Simulator> Simulator(const std::string& tag) { return RVO::Simulator::FindInstance(tag); }
  static RVO::Vector2 SimPos(const std::string& tag, int32_t id) {
    RVO::Vector2 position, pref;
    Simulator(tag)->safeGetAgentPosAndPrefVelocity(id, position, pref);
    return position;
  }
  static RVO::Vector2 SimPref(const std::string& tag, int32_t id) {
    RVO::Vector2 position, pref;
    Simulator(tag)->safeGetAgentPosAndPrefVelocity(id, position, pref);
    return pref;
  }

  // Steps frames until `done` holds; false after 10 s of real time.
  bool StepUntil(const std::function<bool()>& done, double dt = 0.02) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.Step(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  engine::World world;
  script::State state;
  engine::LogCapture log;
};

}  // namespace crowd_test
