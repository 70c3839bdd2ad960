#pragma once
// The fixture of the frame-stepped resource tests: the resource fixture with a script state, and
// one ordered list of what the callbacks saw, each line "<tag> f<frame> <arguments>": script
// functions made by Fn (assets show as "obj") and native callbacks made by Native. Frame() lets
// the loader workers finish what they have before it steps, so every load completes in the next
// frame's task phase; the completion budget is lifted so none waits for a later frame. The
// script host's asynchronous calls run at once. The tuning statics are restored afterwards.

#include <memory>
#include <string>
#include <vector>

#include "core/script/ScriptClass.h"
#include "core/script/ScriptState.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/LoadWorkers.h"
#include "engine/Time.h"
#include "res/XResourceLoader.h"
#include "res/tests/ResTestKit.h"

namespace restest {

class AsyncFixture : public ResFixture {
 protected:
  using LoaderCallback = XResourceManager::LoaderCallback;

  explicit AsyncFixture(engine::RuntimePlatform platform = engine::RuntimePlatform::Android)
      : ResFixture(platform) {}

  void SetUp() override {
    ResFixture::SetUp();
    savedBudget = engine::LoadWorkers::FrameBudget();
    engine::LoadWorkers::SetFrameBudget(0);
    XLuaCallUtil::SetAsyncRunner([](std::function<void()> step) {
      step();
      return true;
    });
    gEvents = &events;
    {
      // Assets reach the script functions as handles of the engine's base class.
      script::Registrar r(state);
      r.BeginModule(nullptr);
      r.BeginModule("T");
      r.BeginClass<engine::Object>("Object").End();
      r.EndModule();
      r.EndModule();
    }
    lua_State* L = state.L();
    lua_register(L, "note", [](lua_State* S) {
      gEvents->push_back(lua_tostring(S, 1));
      return 0;
    });
    lua_register(L, "frame", [](lua_State* S) {
      lua_pushinteger(S, engine::Time::frameCount());
      return 1;
    });
    state.DoString(R"lua(
      function rec(tag)
        return function(...)
          local parts = {tag, 'f' .. frame()}
          for i = 1, select('#', ...) do
            local v = select(i, ...)
            if v == nil then parts[#parts + 1] = 'nil'
            elseif type(v) == 'userdata' then parts[#parts + 1] = 'obj'
            else parts[#parts + 1] = tostring(v) end
          end
          note(table.concat(parts, ' '))
        end
      end
      -- progress p of n dependencies as "k/(n+1)"
      function prog(tag, n)
        return function(p) note(tag .. ' f' .. frame() .. ' ' .. string.format('%.0f/%d', p * (n + 1), n + 1)) end
      end
    )lua");
  }
  void TearDown() override {
    XResourceManager::DependBatchCoFirstCount = 1;
    XResourceManager::DependBatchCoFrameLimit = 7;
    XResourceManager::DependBatchCoFrameFactor = 23;
    XResourceManager::InitPreloadCoFirstCount = 22;
    XResourceManager::InitPreloadCoFrameLimit = 7;
    XResourceManager::InitPreloadCoFrameFactor = 23;
    engine::LoadWorkers::Release();
    // The manager goes while the script state still stands: it releases what it holds.
    ResFixture::TearDown();
    root = nullptr;
    XLuaCallUtil::SetAsyncRunner(nullptr);
    engine::LoadWorkers::SetFrameBudget(savedBudget);
    gEvents = nullptr;
  }

  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::LoadWorkers::WaitIdle();
      world.Step(1.0 / 30);
    }
  }
  // Steps until the predicate holds (at most `frames`); whether it held.
  template <class P>
  bool FrameUntil(P done, int frames = 400) {
    for (int i = 0;; ++i) {
      if (done()) return true;
      if (i == frames) return false;
      Frame();
    }
  }
  int Now() const { return engine::Time::frameCount(); }
  std::string F(int frame) const { return " f" + std::to_string(frame); }

  script::LuaFunctionPtr Lua(const std::string& code) {
    state.DoString("__fn = " + code);
    lua_getglobal(state.L(), "__fn");
    auto f = state.ToFunction(state.L(), -1);
    lua_pop(state.L(), 1);
    return f;
  }
  script::LuaFunctionPtr Fn(const std::string& tag) { return Lua("rec('" + tag + "')"); }
  script::LuaFunctionPtr Progress(const std::string& tag, int depends) {
    return Lua("prog('" + tag + "', " + std::to_string(depends) + ")");
  }
  LoaderCallback Native(const std::string& tag) {
    auto* list = &events;
    return XResourceLoader::ResLoaderCallback::Native(
        [list, tag](int32_t code, std::string name, std::shared_ptr<engine::Object> asset) {
          list->push_back(tag + " f" + std::to_string(engine::Time::frameCount()) + " " + std::to_string(code) + " " +
                          name + " " + (asset ? "obj" : "nil"));
        });
  }
  // The lines so far, one per line; the list is emptied.
  std::string Events() {
    std::string out;
    for (const auto& e : events) out += e + "\n";
    events.clear();
    return out;
  }

  // The log so far, one line each (for failure messages).
  std::string LogText() const {
    std::string out;
    for (const auto& t : log.Texts()) out += t + "\n";
    return out;
  }

  // Live engine bundles of this name.
  static size_t EngineBundles(const std::string& name) {
    size_t n = 0;
    for (const auto& b : engine::AssetBundle::GetAllLoadedAssetBundles()) n += b->name() == name;
    return n;
  }

  script::State state;
  std::vector<std::string> events;
  double savedBudget = 0;
  static inline std::vector<std::string>* gEvents = nullptr;
};

}  // namespace restest
