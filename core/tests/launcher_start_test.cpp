// Start-up of the launcher: root look-ups, registration order, the initialisation chain and its
// failure boxes.
#include "core/tests/launcher_fixture.h"

#include "core/XDebugManager.h"
#include "core/XFrameRate.h"
#include "core/XGarbageCollect.h"

namespace launcher_test {
namespace {

using engine::LogType;
using engine::RuntimePlatform;

// Turns the plan's manager names into the journal lines expected from their creation, for example
// "create XAudioManager", keeping the plan order.
std::vector<std::string> CreatesInPlanOrder() {
  std::vector<std::string> out;
  for (const auto& n : PlanNames()) out.push_back("create " + n);
  return out;
}

struct LauncherStart : LauncherFixture {};

TEST_F(LauncherStart, RegistersEveryManagerInOrderAndRunsTheWholeChain) {
  Boot();
  EXPECT_TRUE(log.Contains(LogType::Warning, "[ZelmoraLauncher] start"));
  // The SDK manager is added as a component before the planned managers and bypasses the registry,
  // so the journal holds ten lines while the registry counts nine.
  std::vector<std::string> expected = {"add sdk"};
  for (auto& c : CreatesInPlanOrder()) expected.push_back(c);
  EXPECT_EQ(Journal(), expected);
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 9);  // the SDK manager is not registered
  EXPECT_EQ(XEngine::Instance().GetManager<XDebugManager>(XManagerName::Debug), nullptr);
  // Ten calls for nine managers and the SDK minus the two without a step of their own here: update
  // and resource each take two steps, in opposite order (update loads then starts, resource starts
  // then loads).
  EXPECT_EQ(script.calls, (std::vector<std::string>{"sdk", "audio", "web", "thread", "network", "update.load",
                                                     "update.start", "resource.start", "resource.load", "lua"}));
  EXPECT_TRUE(ZelmoraLauncher::IsGameStart);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(XEngine::GameName(), "Zelmora");
  EXPECT_TRUE(ZelmoraLauncher::Zelmora_XMotor);
  EXPECT_TRUE(ZelmoraLauncher::Zelmora_uiCamera);
  EXPECT_NE(ZelmoraLauncher::Zelmora_XMotor->GetComponent<XFrameRate>(), nullptr);
  EXPECT_NE(ZelmoraLauncher::Zelmora_XMotor->GetComponent<XGarbageCollect>(), nullptr);
  // The root object is kept across scene loads.
  EXPECT_EQ(root->scene().name(), "DontDestroyOnLoad");
  // Managers enter the alive count with their first frame and not on registration, hence the extra
  // frame before the check.
  Frames(1);
  EXPECT_EQ(XEngine::Instance().GetManagerAliveCnt(), 9);
}

struct LauncherStartDesktop : LauncherFixture {
  LauncherStartDesktop() : LauncherFixture(RuntimePlatform::WindowsPlayer) {}
};

TEST_F(LauncherStartDesktop, WindowsPlayerRegistersTheDebugManagerFirst) {
  Boot();
  EXPECT_NE(XEngine::Instance().GetManager<XDebugManager>(XManagerName::Debug), nullptr);
  // The nine planned managers plus the debug manager, which this platform adds to the registry.
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 10);
  EXPECT_EQ(Journal().front(), "add sdk");  // debug manager (not journaled) came before the SDK
  EXPECT_TRUE(ZelmoraLauncher::IsGameStart);
  Frames(1);
  EXPECT_EQ(XEngine::Instance().GetManagerAliveCnt(), 10);
}

TEST_F(LauncherStart, DuplicateRegistrationStopsStartUpBeforeTheChain) {
  // Boot is replaced by its separate steps here, because the plan has to be altered before it is
  // handed over and before the root object is built. The insertion makes the plan run audio, web,
  // web, and so on.
  auto plan = MakePlan(script);
  // Web registered twice: the second one fails and nothing after it is created.
  plan.managers.insert(plan.managers.begin() + 2, ZelmoraBootPlan::Register<FakeManager<1>>(XManagerName::Web));
  ZelmoraLauncher::SetBootPlan(std::move(plan));
  root = BuildRoot();
  world.Step(0.02);
  EXPECT_TRUE(log.Contains(LogType::Error, "Error AddManager Duplication XWebManager"));
  EXPECT_TRUE(log.Contains(LogType::Error, "Error On ZelmoraStartUp.\n"));
  EXPECT_EQ(JournalWith("create"), (std::vector<std::string>{"create XAudioManager", "create XWebManager"}));
  // The chain starts only after each registration succeeded. Failure boxes belong to the chain, so
  // this failure is seen in the log alone.
  EXPECT_TRUE(script.calls.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(ZelmoraLauncher::IsGameStart);
}

// The parameter is the path, below the root object, of the one child that is left out.
class LauncherMissingChild : public LauncherFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(LauncherMissingChild, StopsStartUpWithAnErrorBeforeAnyManagerRegisters) {
  Boot(GetParam());
  EXPECT_TRUE(log.Contains(LogType::Error, std::string("[ZelmoraLauncher] child lost | ") + GetParam()));
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 0);
  // Not even "add sdk" is journaled, so the child look-ups come before the SDK manager is added as
  // well.
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(script.calls.empty());
}
INSTANTIATE_TEST_SUITE_P(Paths, LauncherMissingChild,
                         ::testing::Values("EventSystem", "XProcess", "XSDK", "XMotor", "XUIRoot", "XUIRoot/UICamera",
                                           "XUIRoot/UICanvas"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "XUIRoot/UICamera" becomes "XUIRoot_UICamera".
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '/') c = '_';
                           return n;
                         });

// One failing step with the text and title of the box it shows itself; the chain's own box that
// follows is the same for each step.
struct FailingStep {
  Step step;
  const char* text;
  const char* title;
};

class LauncherFailingStep : public LauncherFixture, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(LauncherFailingStep, ShowsTheStepsBoxThenTheChainsBoxAndStopsThere) {
  script.failing = GetParam().step;
  Boot();
  EXPECT_EQ(boxes, (std::vector<Box>{{GetParam().text, GetParam().title}, {"Failed | ZelmoraInitStart", "Error"}}));
  // The step's value is also its index in the call order: a failure in web, value 2, leaves three
  // calls (sdk, audio, web). Adding a step to the chain therefore means keeping the enum,
  // kStepNames and the call order aligned.
  ASSERT_EQ(script.calls.size(), static_cast<size_t>(GetParam().step) + 1);
  EXPECT_EQ(script.calls.back(), kStepNames[GetParam().step]);
  EXPECT_FALSE(ZelmoraLauncher::IsGameStart);
  // A restart needs a completed start, which a broken chain never reaches.
  EXPECT_FALSE(ZelmoraLauncher::ZelmoraRestart());
}
// The entry script is missing from this list because it fails by throwing, not by a box; it has
// its own test below.
INSTANTIATE_TEST_SUITE_P(
    Chain, LauncherFailingStep,
    ::testing::Values(FailingStep{kSdk, "Failed | XSDKManager.InitStart", "Error"},
                      FailingStep{kAudio, "error | XAudioManager.InitStart", "Error"},
                      FailingStep{kWeb, "error | XWebManager.InitStart", "Error"},
                      FailingStep{kThread, "error | XThreadManager.InitStart", "Error"},
                      FailingStep{kNetwork, "error | XNetworkManager.InitStart", "Error"},
                      FailingStep{kUpdateLoad, "error | XUpdateManager.InitLoad", "Error"},
                      FailingStep{kUpdateStart, "error | XUpdateManager.InitStart",
                                  "App PakFile load err | main head index"},
                      FailingStep{kResourceStart, "error | XResourceManager.InitStart", "Error"},
                      FailingStep{kResourceLoad, "error | XResourceManager.InitLoad", "Error"}),
    [](const auto& info) {
      // The dot in names such as "update.load" is not allowed in a test name and becomes an
      // underscore.
      std::string n = kStepNames[info.param.step];
      for (char& c : n)
        if (c == '.') c = '_';
      return n;
    });

TEST_F(LauncherStart, ScriptErrorOutOfTheEntryScriptEndsTheChainWithoutABoxAndWithoutStarting) {
  script.luaThrows = true;
  Boot();
  // The nine steps before the script succeeded, so the error can only come from the last one.
  EXPECT_EQ(script.calls.back(), "lua");
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(ZelmoraLauncher::IsGameStart);
  // The error reached the engine's boundary around the first frame's start call.
  EXPECT_TRUE(log.Contains(LogType::Exception, "attempt to call a nil value"));
  EXPECT_FALSE(ZelmoraLauncher::ZelmoraRestart());
}

}  // namespace
}  // namespace launcher_test
