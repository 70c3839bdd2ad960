#pragma once
// Shared ground of the path-grid tests: a world with a script state, authored grids, a script
// function that records the codes it is called with, and bounded waiting on the worker.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ai/XPathGridAgent.h"
#include "ai/XPathGridManager.h"
#include "ai/XPathGridMeta.h"
#include "ai/XPathGridSafeData.h"
#include "ai/XPathGridThread.h"
#include "core/script/ScriptState.h"
#include "core/thread/XThreadBase.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace pathgrid_test {

// Authors every cell of a cols x rows grid open, except the (x, y) pairs listed as blocked.
inline void Author(XPathGridMeta& meta, int32_t cols, int32_t rows, float size,
                   const std::vector<std::pair<int32_t, int32_t>>& blocked = {}) {
  meta.gridCol = cols;
  meta.gridRow = rows;
  meta.cellSize = size;
  meta.cellMetas.clear();
  for (int32_t x = 1; x <= cols; ++x)
    for (int32_t y = 1; y <= rows; ++y) {
      bool closed = false;
      for (auto [bx, by] : blocked) closed = closed || (bx == x && by == y);
      meta.cellMetas.push_back({XPathGridCellMeta::MakeCellKey(x, y), x, y, closed ? -1.0f : 0.0f, 0});
    }
  meta.InitGridCellIndexDict();
}

class PathGridWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    XThreadBase::SetErrorPause(std::chrono::milliseconds(1));
    state.DoString("codes = {} status = function(code) codes[#codes + 1] = tostring(code) end");
  }
  void TearDown() override {
    XPathGridThread::SetBatchProbe(nullptr);
    XThreadBase::SetErrorPause(std::chrono::milliseconds(500));
    XPathGridThreadMgr::DestroyInstance();
    XSafeDataDict<XPathGridSafeData>::DestroyInstance();
  }

  // A grid object with its meta and manager, authored by `author` while the object is inactive,
  // then activated (the manager initialises in its creation step).
  XPathGridManager* MakeGrid(const std::string& tag, int32_t threadCount,
                             const std::function<void(XPathGridMeta&)>& author) {
    engine::GameObject* go = engine::GameObject::Create("grid_" + tag);
    go->SetActive(false);
    auto* meta = go->AddComponent<XPathGridMeta>();
    auto* manager = go->AddComponent<XPathGridManager>();
    author(*meta);
    manager->pathGridMgrTag = tag;
    manager->pathGridMeta = engine::Ref<XPathGridMeta>(meta);
    manager->threadCount = threadCount;
    manager->runtimeStep = 0.001f;
    go->SetActive(true);
    return manager;
  }

  XPathGridAgent* MakeAgent(XPathGridManager* manager, const std::string& name = "walker") {
    auto* agent = engine::GameObject::Create(name)->AddComponent<XPathGridAgent>();
    agent->pathGridMgr = engine::Ref<XPathGridManager>(manager);
    lua_getglobal(state.L(), "status");
    agent->onPathGridAgentStatus = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    return agent;
  }

  // The codes the agents' script function was called with, joined by ",".
  std::string Codes() {
    script::StackGuard guard(state.L());
    state.DoString("joined = table.concat(codes, ',')");
    lua_getglobal(state.L(), "joined");
    return lua_tostring(state.L(), -1);
  }

  // Steps frames until `done` holds; false after 10 s of real time.
  bool StepUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.Step(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  engine::World world;
  script::State state;
};

}  // namespace pathgrid_test
