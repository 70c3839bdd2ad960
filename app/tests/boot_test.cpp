// The real client's boot: the boot plan's managers in order on the boot scene, the whole chain,
// and the ordered shutdown of a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ZelmoraBoot.h"
#include "core/XEngine.h"
#include "core/XEngineVarient.h"
#include "core/XLuaManager.h"
#include "core/XUManager.h"
#include "core/ZelmoraLauncher.h"
#include "ui/XUIMeta.h"
#include "core/tests/core_state.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/SortingLayer.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/bundle/JetWriter.h"
#include "net/XSDKManager.h"
#include "net/ZelmoraWrap.h"
#include "platform/JavaBridge.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"

namespace {

engine::WorldOptions Options(engine::RuntimePlatform platform) {
  engine::WorldOptions o;
  o.application.platform = platform;
  // The client's data folder, holding the Lua bundle with an entry script that registers an
  // empty game table.
  auto data = std::filesystem::temp_directory_path() / ("zelmora_boot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  engine::jet::Writer lua("lua.jet");
  const std::string main = "Tovrin.XLuaManager.BindLua_LZelmora({})\n";
  lua.AddText("assets/res/lua/main.lua.bytes", {main.begin(), main.end()});
  const auto bytes = lua.Finish();
  std::ofstream(data / "lua.jet", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  o.application.dataPath = data.string();
  // This package holds no pak: bundles are files of that folder (the Pak mode's start-up, which
  // needs the package's pak, is tested with the update manager and run by the demo).
  XEngineVarient::SetResMode(XResMode::Res);
  XEngineVarient::SetAppPakPath(data.string() + "/");
  XEngineVarient::SetLocalSysBundlesRoot(data.string() + "/");
  // The desktop profiles keep their update histories in the document folder.
  XEngineVarient::SetAppDocumentPath(data.string() + "/doc/");
  return o;
}

std::vector<std::string> ManagerNamesOnRoot() {
  std::vector<std::string> out;
  for (auto* m : XEngine::ZelmoraObject()->GetComponents<XUManager>()) out.push_back(m->GetManagerName());
  return out;
}

const std::vector<std::string> kPlanOrder = {"XAudioManager", "XWebManager",     "XUIManager",
                                             "XSceneManager", "XThreadManager",  "XNetworkManager",
                                             "XUpdateManager", "XResourceManager", "XLuaManager"};

// Each boot starts from the class-wide state of a new process; the boot's sorting layers go too.
struct Boot : coretest::CoreTest {
  ~Boot() override { engine::SortingLayer::SetLayers({}); }
};

TEST_F(Boot, AndroidBootRegistersThePlanInOrderRunsTheChainAndShutsDownOnQuit) {
  engine::World world(Options(engine::RuntimePlatform::Android));
  engine::LogCapture log;
  ZelmoraBoot::Install();
  ZelmoraBoot::BuildBootScene();
  world.Step(1.0 / 30);
  EXPECT_EQ(ManagerNamesOnRoot(), kPlanOrder);
  EXPECT_NE(XSDKManager::Instance(), nullptr);
  EXPECT_TRUE(ZelmoraLauncher::IsGameStart);
  EXPECT_TRUE(ZelmoraLauncher::Zelmora_uiCanvasRoot);
  EXPECT_TRUE(ZelmoraLauncher::Zelmora_uiCamera);
  ASSERT_TRUE(ZelmoraLauncher::Zelmora_XUIRoot);
  EXPECT_NE(ZelmoraLauncher::Zelmora_XUIRoot->GetComponent<XUIMeta>(), nullptr);
  // The band layers started in the first frame, each on its own band, before any script looks.
  XUICanvasLayer* wndLayer = XUICanvasRoot::Launched()->FindUICanvasLayer("UIWnd");
  ASSERT_NE(wndLayer, nullptr);
  EXPECT_EQ(wndLayer->xSortingLayer, XSortingLayer::UIWnd);
  EXPECT_EQ(wndLayer->gameObject()->name(), "UIWnd");
  EXPECT_NE(engine::EventSystem::current(), nullptr);
  EXPECT_EQ(zplatform::JavaBridgeStandIn::Current()->CallCount(zplatform::JavaBridgeStandIn::kAndroidWrap, "MessageBox"), 0);

  std::vector<std::string> gameCalls;
  XLuaManager::SetGameTableCaller(
      [&](std::string_view method, std::span<const XLuaArg>) { gameCalls.emplace_back(method); });
  ZelmoraBoot::ShutDown(world);
  EXPECT_EQ(gameCalls, std::vector<std::string>{"ShutDown"});  // the Lua manager's teardown, once
  EXPECT_TRUE(engine::Application::isQuitRequested());
  EXPECT_EQ(engine::Application::exitCode(), 0);
  EXPECT_EQ(ZelmoraLauncher::FinalStepCount(), 1);
  EXPECT_EQ(XSDKManager::Instance(), nullptr);
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 0);
  EXPECT_EQ(XEngine::Instance().GetManagerAliveCnt(), 1000);
  EXPECT_EQ(XEngine::ZelmoraObject(), nullptr);
}

TEST_F(Boot, WindowsPlayerBootRegistersTheDebugManagerFirst) {
  engine::World world(Options(engine::RuntimePlatform::WindowsPlayer));
  ZelmoraBoot::Install();
  ZelmoraBoot::BuildBootScene();
  world.Step(1.0 / 30);
  std::vector<std::string> expected = {"XDebugManager"};
  expected.insert(expected.end(), kPlanOrder.begin(), kPlanOrder.end());
  EXPECT_EQ(ManagerNamesOnRoot(), expected);
  EXPECT_TRUE(ZelmoraLauncher::IsGameStart);
  // The update manager's start reset the update histories, which this profile keeps.
  const std::string doc = XEngineVarient::AppDocumentPath().value_or("");
  for (const char* history :
       {"XBootUpdateHistory.txt", "XSilentUpdateHistory.txt", "XBundleRequestHistory.txt"})
    EXPECT_TRUE(std::filesystem::exists(doc + history)) << doc << history;
}

TEST_F(Boot, ShutDownAfterARestartEndsWithoutWaitingForAFinalStep) {
  engine::World world(Options(engine::RuntimePlatform::Android));
  ZelmoraBoot::Install();
  ZelmoraBoot::BuildBootScene();
  world.Step(1.0 / 30);
  ASSERT_TRUE(ZelmoraLauncher::ZelmoraRestart());
  world.StepFrames(60, 1.0 / 30);
  ASSERT_TRUE(ZelmoraLauncher::IsGameStart);
  EXPECT_EQ(ZelmoraLauncher::FinalStepCount(), 1);
  int frames = ZelmoraBoot::ShutDown(world);
  EXPECT_LT(frames, 10);
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 0);
  EXPECT_EQ(XEngine::Instance().GetManagerAliveCnt(), 1000);
  EXPECT_EQ(XEngine::ZelmoraObject(), nullptr);
}

}  // namespace
