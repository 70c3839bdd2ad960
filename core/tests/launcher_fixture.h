#pragma once
// A tiny client for the launcher tests: a world on a manual clock, the boot scene's root object
// with its seven child paths, fake managers under the real registry names that write what they
// do into one journal, and chain steps whose outcome each test chooses.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/XEngine.h"
#include "core/tests/core_state.h"
#include "core/XLuaManager.h"
#include "core/XManagerName.h"
#include "core/XPlatformHooks.h"
#include "core/XUManager.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace launcher_test {

// One list for the whole process, so it outlives every fixture and can still take the destroy
// lines written while a world is torn down. It also keeps the lines of earlier tests until it is
// cleared.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// The managers that the boot plan registers after the debug manager, in the launcher's order.
inline const std::array<std::string, 9>& PlanNames() {
  // The position in this list is the template argument of the matching FakeManager: 0 is Audio, 6
  // is Update, 8 is Lua. A change of length also has to reach the sequence in MakePlan.
  static const std::array<std::string, 9> names = {XManagerName::Audio,   XManagerName::Web,    XManagerName::UI,
                                                   XManagerName::Scene,   XManagerName::Thread, XManagerName::Network,
                                                   XManagerName::Update,  XManagerName::Resource, XManagerName::Lua};
  return names;
}

// Each number makes a type of its own with its own instance pointer, so the registry and component
// lookups by type can tell the nine managers apart.
template <int I>
class FakeManager : public XUManager {
 public:
  static inline FakeManager* gInstance = nullptr;

 protected:
  void Awake() override {
    // The name is set ahead of the base Awake, so the base class's start-up already works with the
    // right one.
    mManagerName = PlanNames()[I];
    XUManager::Awake();
    gInstance = this;
    Journal().push_back("create " + mManagerName);
  }
  void OnDestroy() override {
    OnDestroyBefore();
    Journal().push_back("destroy " + mManagerName);
    // Only the current holder clears the pointer; if a newer instance has taken it over, the end
    // of the older one leaves it alone.
    if (gInstance == this) gInstance = nullptr;
    XUManager::OnDestroy();
  }
};

// The SDK manager stand-in: a plain component of the root object.
class FakeSdk : public engine::MonoBehaviour {
 protected:
  void OnDestroy() override { Journal().push_back("destroy sdk"); }
};

// Outcomes of the chain's steps, in the chain's order.
enum Step { kSdk, kAudio, kWeb, kThread, kNetwork, kUpdateLoad, kUpdateStart, kResourceStart, kResourceLoad, kLua };
// Indexed by Step, so the texts must stay in the order of the enum.
inline const char* kStepNames[] = {"sdk",           "audio",          "web",          "thread",
                                   "network",       "update.load",    "update.start", "resource.start",
                                   "resource.load", "lua"};

// With failing left empty, every step succeeds. The Lua step does not look at failing at all: it
// either returns true or throws, as luaThrows says.
struct ChainScript {
  std::optional<Step> failing;
  bool luaThrows = false;
  std::vector<std::string> calls;
};

struct Box {
  std::string text, title;
  friend bool operator==(const Box&, const Box&) = default;
};

template <int... I>
std::vector<ZelmoraBootPlan::Registration> FakeRegistrations(std::integer_sequence<int, I...>) {
  // Expands to one registration for each number, so list order and registration order are the
  // same.
  return {ZelmoraBootPlan::Register<FakeManager<I>>(PlanNames()[I])...};
}

inline ZelmoraBootPlan MakePlan(ChainScript& script) {
  ZelmoraBootPlan plan;
  plan.managers = FakeRegistrations(std::make_integer_sequence<int, 9>{});
  plan.sdk.add = [](engine::GameObject& root) {
    root.AddComponent<FakeSdk>();
    Journal().push_back("add sdk");
  };
  // A missing root object counts as no SDK, so this can be asked before the scene exists or after
  // it is gone.
  plan.sdk.exists = [] { return XEngine::ZelmoraObject() && XEngine::ZelmoraObject()->GetComponent<FakeSdk>(); };
  plan.sdk.destroy = [] {
    if (auto* root = XEngine::ZelmoraObject())
      if (auto* sdk = root->GetComponent<FakeSdk>()) engine::Destroy(sdk);
  };
  plan.sdk.onApplicationQuit = [] { Journal().push_back("sdk quit"); };
  auto sync = [&script](Step s) {
    return [&script, s] {
      script.calls.push_back(kStepNames[s]);
      // An empty optional differs from every step, which gives success. With failing set to kWeb,
      // only the web step returns false. The value is read when the step runs, so a test may
      // change it after the plan is made.
      return script.failing != s;
    };
  };
  auto async = [&script](Step s) {
    return [&script, s](XUManager::ManagerInitDone done) {
      script.calls.push_back(kStepNames[s]);
      // The result is handed over before the step itself returns, so the chain has to cope with a
      // load that completes inside its own call; 0 is success and -1 failure.
      done(script.failing == s ? -1 : 0);
    };
  };
  plan.chain.sdkInitStart = sync(kSdk);
  plan.chain.audioInitStart = sync(kAudio);
  plan.chain.webInitStart = sync(kWeb);
  plan.chain.threadInitStart = sync(kThread);
  plan.chain.networkInitStart = sync(kNetwork);
  plan.chain.updateInitLoad = async(kUpdateLoad);
  plan.chain.updateInitStart = sync(kUpdateStart);
  plan.chain.updateLastError = [] { return std::string("App PakFile load err | main head index"); };
  plan.chain.resourceInitStart = sync(kResourceStart);
  plan.chain.resourceInitLoad = async(kResourceLoad);
  plan.chain.luaInitStart = [&script] {
    // The call is noted before the throw, so a test can see that the chain got as far as Lua.
    script.calls.push_back("lua");
    if (script.luaThrows) throw std::runtime_error("main.lua:3: attempt to call a nil value");
    return true;
  };
  plan.destroyTexxMeta = [] { Journal().push_back("texxmeta"); };
  return plan;
}

inline engine::WorldOptions Options(engine::RuntimePlatform platform) {
  engine::WorldOptions o;
  o.application.platform = platform;
  return o;
}

// The boot scene: "Zelmora" with its children and the launcher, less one path when asked.
inline engine::GameObject* BuildRoot(const std::string& skipPath = "") {
  auto* root = engine::GameObject::Create("Zelmora");
  auto child = [](engine::GameObject* parent, const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  };
  for (const char* name : {"EventSystem", "XProcess", "XSDK", "XMotor"})
    if (skipPath != name) child(root, name);
  // Leaving out the UI root leaves out its camera and canvas too, as they are created only beneath
  // it.
  if (skipPath != "XUIRoot") {
    auto* ui = child(root, "XUIRoot");
    if (skipPath != "XUIRoot/UICamera") child(ui, "UICamera")->AddComponent<engine::Camera>();
    if (skipPath != "XUIRoot/UICanvas") child(ui, "UICanvas");
  }
  // The launcher is added last, when the children are in place, so its start-up finds the finished
  // scene.
  root->AddComponent<ZelmoraLauncher>();
  return root;
}

struct LauncherFixture : ::testing::Test {
  explicit LauncherFixture(engine::RuntimePlatform platform = engine::RuntimePlatform::Android)
      : world(Options(platform)) {}

  coretest::FreshCoreState fresh;  // ahead of the world: reset again once the world is gone
  engine::World world;
  engine::LogCapture log;
  ChainScript script;
  std::vector<Box> boxes;
  std::vector<std::string> gameCalls;
  engine::GameObject* root = nullptr;

  void SetUp() override {
    Journal().clear();
    // The two flags that come with a message box are not recorded, so tests compare only text and
    // title.
    XPlatformHooks::Get().messageBox = [this](const std::string& text, const std::string& title, bool, bool) {
      boxes.push_back({text, title});
    };
    XPlatformHooks::Get().exitApplication = [] { Journal().push_back("exit"); };
    XLuaManager::SetGameTableCaller([this](std::string_view method, std::span<const XLuaArg> args) {
      std::string call(method);
      for (const auto& a : args) {
        // Only bool arguments leave a trace: a pause call with true becomes "OnApplicationPause
        // true", and arguments of other types are passed over.
        if (auto* b = std::get_if<bool>(&a)) call += *b ? " true" : " false";
      }
      gameCalls.push_back(call);
    });
    engine::Screen::SetSize(1080, 1920);
  }

  // Builds the scene with this test's plan and runs the first frame (start-up and the chain).
  void Boot(const std::string& skipPath = "") {
    // Installed before the launcher component exists, so its start-up runs with this test's
    // managers and steps.
    ZelmoraLauncher::SetBootPlan(MakePlan(script));
    root = BuildRoot(skipPath);
    world.Step(0.02);
  }
  ZelmoraLauncher* Launcher() { return ZelmoraLauncher::Instance(); }
  void Frames(int n, double dt = 0.02) { world.StepFrames(n, dt); }
  std::vector<std::string> JournalWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& j : Journal())
      if (j.rfind(prefix, 0) == 0) out.push_back(j);
    return out;
  }
};

}  // namespace launcher_test
