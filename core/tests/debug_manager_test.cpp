// The desktop command line and the debug manager's per-frame hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XDebugManager.h"
#include "core/XEngine.h"
#include "core/XEngineVarient.h"
#include "core/XManagerName.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "launcher_fixture.h"
#include "core/tests/core_state.h"

namespace {

// The first element takes the place of the program name, so a test's first option sits at index 1,
// which is the element the failure messages of the number test print.
std::vector<std::string> Args(std::initializer_list<const char*> options) {
  std::vector<std::string> args = {"zelmora"};
  for (const char* o : options) args.emplace_back(o);
  return args;
}

// A world takes its platform and its command line from these options at construction, so a test
// that wants the debug manager to find arguments has to build them first and pass them in.
engine::WorldOptions Profile(engine::RuntimePlatform platform, std::vector<std::string> args) {
  engine::WorldOptions o;
  o.application.platform = platform;
  o.application.commandLineArgs = std::move(args);
  return o;
}

struct CommandLine : coretest::CoreTest {};

TEST_F(CommandLine, FolderOptionsSetPathsAndTheLastOneWinsTheMode) {
  engine::World world;
  engine::LogCapture log;
  // Both options also choose a resource mode, handled in the order given: Res is set first and Pak
  // replaces it, so both warnings are logged but only Pak remains. Backslashes become slashes and
  // a closing slash is added, so D:\res is stored as D:/res/.
  XDebugManager::ApplyCommandArgs(Args({"--respath-D:\\res", "--pakpath-D:/game/sys_win/assets/data"}));
  EXPECT_EQ(XDebugManager::DebugResPath, "D:/res/");
  EXPECT_EQ(XEngineVarient::LocalSysBundlesRoot(), "D:/res/");
  EXPECT_EQ(XDebugManager::DebugPakPath, "D:/game/sys_win/assets/data/");
  EXPECT_EQ(XEngineVarient::AppPakPath(), "D:/game/sys_win/assets/data/");
  // The system root comes from the pak path without its closing assets/data/ part, leaving
  // D:/game/sys_win/.
  EXPECT_EQ(XEngineVarient::LocalSysRoot(), "D:/game/sys_win/");
  EXPECT_EQ(XEngineVarient::GetResMode(), XResMode::Pak);
  const auto warnings = log.Texts(engine::LogType::Warning);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "set ResMode = Res"), warnings.end());
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "set ResMode = Pak"), warnings.end());

  // The value c\d/ already ends in a slash and gets no second one, while e gains its own. The one
  // work path serves as both document and cache path, and 2 counts as true for the pak-first
  // switch, so the value need not be exactly 1.
  XDebugManager::ApplyCommandArgs(
      Args({"--workpath-C:\\work", "--etcpath-e", "--confpath-c\\d/", "--lng-French", "--poperr-1", "--pakfirst-2"}));
  EXPECT_EQ(XDebugManager::DebugWorkPath, "C:/work/");
  EXPECT_EQ(XEngineVarient::AppDocumentPath(), "C:/work/");
  EXPECT_EQ(XEngineVarient::AppCachePath(), "C:/work/");
  EXPECT_EQ(XDebugManager::DebugEtcPath, "e/");
  EXPECT_EQ(XEngineVarient::AppPakReservedPath(), "e/");
  EXPECT_EQ(XDebugManager::DebugConfPath, "c/d/");
  EXPECT_EQ(XDebugManager::DebugLanguage, "French");
  EXPECT_TRUE(XEngineVarient::PopErrorWin);
  EXPECT_TRUE(XEngineVarient::UsePakFirstMode);
}

TEST_F(CommandLine, UpdateOptionsTakeTheLongestPrefix) {
  engine::World world;
  std::vector<std::string> forced;
  // Names given before the update side listens wait for it.
  XDebugManager::ApplyCommandArgs(Args({"--update-ab-ui\\main"}));
  // The hook receives the name that was waiting as well as the later one, and the waiting one
  // comes first in the list.
  XDebugManager::SetCommandHooks({[&](const std::string& n) { forced.push_back(n); }, nullptr});
  // The prefix text is taken out wherever it occurs in the option, not just at its start: the
  // remainder x/--update-ab-y turns into x/y.
  XDebugManager::ApplyCommandArgs(Args({"--update-ab-x/--update-ab-y"}));
  EXPECT_EQ(forced, (std::vector<std::string>{"ui/main", "x/y"}));
  EXPECT_EQ(XDebugManager::DebugAutoUpdate, -1);  // never read as "--update-"

  XEngineVarient::SetResMode(XResMode::Res);
  XDebugManager::ApplyCommandArgs(Args({"--update-1"}));
  EXPECT_EQ(XDebugManager::DebugAutoUpdate, 1);
  EXPECT_EQ(XEngineVarient::GetAutoUpdate(), 0);  // stored only in the Pak mode
  XEngineVarient::SetResMode(XResMode::Pak);
  XDebugManager::ApplyCommandArgs(Args({"--update-1"}));
  EXPECT_EQ(XEngineVarient::GetAutoUpdate(), 1);
  // The hook holds a reference to the local list, so it is cleared while that list still exists;
  // the fixture's own reset comes only after the test body has ended.
  XDebugManager::SetCommandHooks({});
}

TEST_F(CommandLine, SmallOptions) {
  engine::World world;
  std::string title;
  XDebugManager::SetCommandHooks({nullptr, [&](const std::string& t) { title = t; }});
  // The title is one argument, so its space survives. The option for Lua files is a plain switch
  // that works with nothing after the dash, and the bare word "other" matches no option and is
  // passed over without an error.
  XDebugManager::ApplyCommandArgs(Args({"--pfres-cn", "--loadlua-", "--wndtitle-Zelmora 2", "--lng-", "other"}));
  EXPECT_EQ(XDebugManager::DebugPfRes, "cn");
  EXPECT_TRUE(XDebugManager::DebugLuaFiles);
  EXPECT_EQ(title, "Zelmora 2");
  EXPECT_FALSE(XDebugManager::DebugLanguage);  // an empty value does nothing
  // The value 0 clears the override set above instead of being stored as text.
  XDebugManager::ApplyCommandArgs(Args({"--pfres-0"}));
  EXPECT_FALSE(XDebugManager::DebugPfRes);
  XDebugManager::SetCommandHooks({});
}

TEST_F(CommandLine, ANumberThatIsNotOneStopsTheRest) {
  engine::World world;
  // Every list ends with a language option that must stay unapplied, because the exception leaves
  // the loop over the arguments. In the last list the empty pakfirst value is skipped quietly and
  // it is "on" that throws, so an empty number and a malformed one are different cases.
  const std::vector<std::vector<std::string>> bad = {
      Args({"--poperr-x", "--lng-fr"}), Args({"--update-1.5", "--lng-fr"}),
      Args({"--resolution-1280,x", "--lng-fr"}), Args({"--pakfirst-", "--pakfirst-on", "--lng-fr"})};
  for (const auto& args : bad) {
    EXPECT_THROW(XDebugManager::ApplyCommandArgs(args), XFormatError) << args[1];
    EXPECT_FALSE(XDebugManager::DebugLanguage) << args[1];
  }
  // The exception type is the one a bad number raises, and here too it reaches the caller.
  EXPECT_THROW(XDebugManager::CrashSelf(), XFormatError);
}

TEST_F(CommandLine, ReadAtCreationOnTheDesktopProfilesOnly) {
  struct Case {
    engine::RuntimePlatform platform;
    bool reads;
  };
  // The platform alone decides, as the arguments are the same in each case. The Mac editor reads
  // them but the Mac player does not, so being a desktop system is not enough.
  for (Case c : {Case{engine::RuntimePlatform::Android, false}, Case{engine::RuntimePlatform::OSXPlayer, false},
                 Case{engine::RuntimePlatform::WindowsPlayer, true}, Case{engine::RuntimePlatform::OSXEditor, true}}) {
    engine::World world(Profile(c.platform, Args({"--lng-German"})));
    // The value is static and the fixture resets it only around the whole test, so it is cleared
    // here to keep one case's language from passing for the next one's.
    XDebugManager::DebugLanguage.reset();
    engine::GameObject::Create(XEngine::GameName());
    ASSERT_TRUE(XEngine::Instance().AddManager<XDebugManager>(XManagerName::Debug));
    EXPECT_EQ(XDebugManager::DebugLanguage.has_value(), c.reads) << engine::PlatformName(c.platform);
    // The registry is class-wide while each case has its own world; removing the manager here lets
    // the next case add one under the same name.
    XEngine::Instance().RemoveManager(XManagerName::Debug);
  }
}

TEST_F(CommandLine, AFormatErrorAtCreationIsLoggedAndTheManagerStays) {
  // A direct ApplyCommandArgs call lets the exception through, whereas creation turns it into a
  // log line. The options after the bad one are still lost, which is why the language stays unset
  // at the end.
  engine::World world(Profile(engine::RuntimePlatform::WindowsEditor, Args({"--poperr-no", "--lng-German"})));
  engine::LogCapture log;
  engine::GameObject::Create(XEngine::GameName());
  ASSERT_TRUE(XEngine::Instance().AddManager<XDebugManager>(XManagerName::Debug));
  EXPECT_NE(XEngine::Instance().GetManager<XDebugManager>(XManagerName::Debug), nullptr);
  EXPECT_EQ(XDebugManager::Instance(), XEngine::Instance().GetManager<XDebugManager>(XManagerName::Debug));
  EXPECT_TRUE(log.Contains("Input string was not in a correct format."));
  EXPECT_FALSE(XDebugManager::DebugLanguage);
}

struct Resolution : launcher_test::LauncherFixture {};

TEST_F(Resolution, TwoPartsResizeTheWindowAfterTwoFrameEnds) {
  Boot();
  // Full screen starts as true so that the later check for false proves the option switches to a
  // window and doesn't merely keep the old state.
  engine::Screen::SetResolution(800, 600, true);
  // One number is not a size: this call neither throws nor resizes, and only the two-part option
  // below has an effect.
  XDebugManager::ApplyCommandArgs(Args({"--resolution-1280"}));
  XDebugManager::ApplyCommandArgs(Args({"--resolution-1280,720"}));
  Frames(1);
  EXPECT_EQ(engine::Screen::width(), 800);
  Frames(1);
  EXPECT_EQ(engine::Screen::width(), 1280);
  EXPECT_EQ(engine::Screen::height(), 720);
  EXPECT_FALSE(engine::Screen::fullScreen());
}

// ---------------------------------------------------------------- per-frame hooks

struct Hooks : ::testing::Test {
  coretest::FreshCoreState fresh;
  engine::World world;
  XDebugManager* manager = nullptr;
  std::vector<float> rates;
  void SetUp() override {
    // The component is added directly rather than through XEngine, which is enough for the static
    // setters, since they find it through the class's current instance.
    manager = engine::GameObject::Create("Zelmora")->AddComponent<XDebugManager>();
  }
  void ListenToRates() {
    XDebugManager::SetOnDeviceStatus(
        XDebugManager::OnDeviceStatus::Native([this](float fps) { rates.push_back(fps); }));
  }
};

TEST_F(Hooks, FrameRateReportsAfterTheFirstFrameThenEveryHalfSecond) {
  ListenToRates();
  world.Step(1.0 / 30);
  ASSERT_EQ(rates.size(), 1u);
  EXPECT_NEAR(rates[0], 30.0f, 0.01f);
  // Fourteen frames of 1/30 s come to about 0.467 s, still short of the half second, so no second
  // report is due yet.
  world.StepFrames(14, 1.0 / 30);
  EXPECT_EQ(rates.size(), 1u);
  world.Step(1.0 / 30);  // 15 frames = 0.5 s
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_NEAR(rates[1], 30.0f, 0.01f);
  // The mean of the per-frame rates, not of time: 10 frames at 40 and 5 at 20 fill the half
  // second and give 500 / 15.
  rates.clear();
  // Each group lasts 0.25 s. The rates sum to 10 * 40 + 5 * 20 = 500 over 15 frames, about 33.3,
  // whereas frames divided by time would give 15 / 0.5 = 30.
  world.StepFrames(10, 1.0 / 40);
  world.StepFrames(5, 1.0 / 20);
  ASSERT_EQ(rates.size(), 1u);
  EXPECT_NEAR(rates[0], 500.0f / 15, 0.01f);
}

TEST_F(Hooks, FramesWithoutGameTimeReportNoNonsense) {
  ListenToRates();
  world.Step(0.1);
  engine::Time::set_timeScale(0);
  // With the time scale at 0 a frame has no length and its rate would be a division by zero. Such
  // frames add neither a rate nor time: the next report comes after five normal frames of 0.1 s,
  // and its mean is still 10.
  world.StepFrames(10, 0.1);
  engine::Time::set_timeScale(1);
  world.StepFrames(5, 0.1);
  ASSERT_EQ(rates.size(), 2u);
  for (float r : rates) EXPECT_NEAR(r, 10.0f, 0.01f);
}

TEST_F(Hooks, UpdateHookRunsEveryFrameAndSettersNeedTheManager) {
  int updates = 0;
  float axis = 0;
  XDebugManager::SetOnUpdate(XDebugManager::OnUpdate::Native([&] {
    ++updates;
    axis = XDebugManager::GetInputAxis_MouseScrollWheel();
  }));
  XDebugManager::GizmosSphere(true, engine::Vector3(1, 2, 3), 4);
  world.StepFrames(3, 0.02);
  EXPECT_EQ(updates, 3);
  EXPECT_TRUE(manager->mbGizmosSphere);
  EXPECT_EQ(manager->mCenterPos.y, 2);
  EXPECT_EQ(manager->mRadius, 4);
  engine::Input::InjectAxis("Mouse ScrollWheel", 0.5f);
  world.Step(0.02);
  EXPECT_EQ(axis, 0.5f);

  engine::DestroyImmediate(manager);
  EXPECT_EQ(XDebugManager::Instance(), nullptr);
  XDebugManager::SetOnUpdate(XDebugManager::OnUpdate::Native([&] { updates += 100; }));  // no manager: dropped
  world.Step(0.02);
  // Three frames, then one with the injected axis, make 4. Had the hook set after the destruction
  // been kept, the last step would have brought the count to 104.
  EXPECT_EQ(updates, 4);
  (void)axis;
}

}  // namespace
