// The process watcher against real child processes: a copy of sleep under a name no other
// process has, so nothing else on the machine is ever found or ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/XProcessManager.h"
#include "core/XProcessSystem.h"
#include "core/XProcessWatcher.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "platform/qvlib/QVlib.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> CommandLineOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> words;
  std::string word;
  while (std::getline(in, word, '\0')) words.push_back(word);
  return words;
}

struct Watch : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  std::string name = "zslp" + std::to_string(::getpid());
  fs::path program;  // in a folder with a blank: the path is one word
  fs::path workDir;
  XProcessWatcher* watcher = nullptr;

  void SetUp() override {
    const fs::path cache = engine::Application::temporaryCachePath();
    fs::create_directories(cache / "bin dir");
    program = cache / "bin dir" / name;
    const fs::path sleep = fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep";
    fs::copy_file(sleep, program, fs::copy_options::overwrite_existing);
    fs::permissions(program, fs::perms::owner_all);
    workDir = cache / "work";
    fs::create_directories(workDir);

    auto* root = engine::GameObject::Create("Zelmora");
    auto* holder = engine::GameObject::Create("XProcess");
    holder->transform()->SetParent(root->transform(), false);
    ZelmoraLauncher::Zelmora_XProcess = engine::Ref<engine::GameObject>(holder);
    watcher = XProcessManager::GetProcWatcher(std::string("host"));
    ASSERT_NE(watcher, nullptr);
    watcher->procName = name;
    watcher->procPath = program.string();
    watcher->procArgs = "\"30\"";
    watcher->procWorkDir = workDir.string();
  }
  void TearDown() override {
    for (int pid : qvlib::FindUserProcesses(name)) XProcessHandle(pid, name).Kill();
    ZelmoraLauncher::Zelmora_XProcess = nullptr;
  }
  std::vector<int> Running() { return qvlib::FindUserProcesses(name); }
  XProcessHandlePtr StartCopy() {
    std::string error;
    auto h = XProcessSystem::Start({program.string(), "30", workDir.string()}, error);
    EXPECT_TRUE(h) << error;
    return h;
  }
  int Count(std::string_view fragment) {
    int n = 0;
    for (const auto& t : log.Texts())
      if (t.find(fragment) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(Watch, ManagerKeepsOneWatcherPerTagOnAChildNamedAfterIt) {
  XProcessManager* manager = XProcessManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(XProcessManager::GetProcWatcher(std::string("host")), watcher);
  EXPECT_EQ(watcher->gameObject()->name(), "host");
  EXPECT_EQ(watcher->transform()->parent(), manager->transform());
  EXPECT_EQ(watcher->watchTag, "host");
  EXPECT_EQ(manager->processWatchList.size(), 1u);
  for (const XProcessManager::Tag& none : {XProcessManager::Tag{}, XProcessManager::Tag{""}}) {
    EXPECT_EQ(XProcessManager::GetProcWatcher(none), nullptr);
    EXPECT_FALSE(manager->IsProcessWatcherExist(none));
    EXPECT_FALSE(XProcessManager::IsProcReady(none));
  }
  EXPECT_FALSE(manager->IsProcessWatcherExist(std::string("other")));
  EXPECT_EQ(manager->FindProcessWatcher(std::string("other")), nullptr);
}

TEST_F(Watch, AnIncompleteDescriptionCannotBeSwitchedOn) {
  watcher->procWorkDir.clear();
  XProcessManager::SetProcWatching(std::string("host"), true);
  EXPECT_FALSE(watcher->procWatching);
  EXPECT_FALSE(watcher->procInited);
  world.StepFrames(3, 1);
  EXPECT_TRUE(Running().empty());
}

TEST_F(Watch, StartsTheProgramFromAnArgumentVectorAndChecksOnGameTime) {
  ASSERT_TRUE(watcher->SetProcWatching(true));
  EXPECT_FALSE(watcher->SetProcWatching(true));  // already on
  world.Step(0.5);  // first check: none runs, so it is started
  auto pids = Running();
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_FALSE(watcher->procReady);
  // The program path stays one word; quotes group and are dropped.
  EXPECT_EQ(CommandLineOf(pids[0]), (std::vector<std::string>{program.string(), "30"}));
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pids[0]) + "/cwd"), fs::canonical(workDir));
  // Within the wait nothing is checked; past it the check runs, and again the next frame.
  world.Step(0.5);
  EXPECT_FALSE(watcher->procReady);
  world.StepFrames(4, 0.5);  // at 3 s: more than 2 s since the wait began at 0.5 s
  EXPECT_TRUE(watcher->procReady);
  EXPECT_EQ(watcher->checkBeginTime, 0);
  world.Step(0.5);
  EXPECT_FLOAT_EQ(watcher->checkBeginTime, 3.5f);  // the frame after the check starts the next wait
  EXPECT_TRUE(XProcessManager::IsProcReady(std::string("host")));
  EXPECT_EQ(Running(), pids);
}

TEST_F(Watch, ASurplusCopyIsKilledAndTheFirstKept) {
  auto first = StartCopy();
  auto second = StartCopy();
  ASSERT_EQ(Running().size(), 2u);
  watcher->SetProcWatching(true);
  world.Step(0.5);
  EXPECT_TRUE(watcher->procReady);
  EXPECT_EQ(Count("kill extra proc | " + name), 1);
  const auto left = Running();
  ASSERT_EQ(left.size(), 1u);
  ASSERT_TRUE(watcher->procHandle);
  EXPECT_EQ(watcher->procHandle->Id(), left[0]);
  EXPECT_EQ(left[0], std::min(first->Id(), second->Id()));
}

TEST_F(Watch, AKilledProgramIsStartedAgainAtTheNextCheck) {
  watcher->SetProcWatching(true);
  world.Step(0.5);
  auto pids = Running();
  ASSERT_EQ(pids.size(), 1u);
  XProcessHandle(pids[0], name).Kill();
  EXPECT_TRUE(Running().empty());
  world.StepFrames(6, 0.5);  // past the wait: found missing and started again
  auto again = Running();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], pids[0]);
  EXPECT_EQ(watcher->errorContinueCount, 0);
}

TEST_F(Watch, FiveFailedStartsInARowEndTheWatch) {
  watcher->procPath = (fs::path(engine::Application::temporaryCachePath()) / "missing").string();
  watcher->SetProcWatching(true);
  int frames = 0;
  while (watcher->procWatching && frames < 50) {
    world.Step(1.5);
    ++frames;
  }
  EXPECT_FALSE(watcher->procWatching);
  EXPECT_EQ(Count("XProcessWatcher Error Continue Max Count | 5"), 1);
  EXPECT_EQ(Count(" | " + name), 5);  // each failed start logged with the name
  EXPECT_EQ(watcher->errorContinueCount, 0);
  const int logged = static_cast<int>(log.Texts().size());
  world.StepFrames(10, 1.5);  // off: no more starts
  EXPECT_EQ(static_cast<int>(log.Texts().size()), logged);

  // A successful start resets the count.
  watcher->procPath = program.string();
  watcher->errorContinueCount = 3;
  EXPECT_TRUE(watcher->StartProc());
  EXPECT_EQ(watcher->errorContinueCount, 0);
}

TEST_F(Watch, KillingEndsTheProgramAndClearsTheFolderForThreeFrames) {
  const fs::path clear = fs::path(engine::Application::persistentDataPath()) / "host-cache";
  watcher->procExitClearDir = clear.string();
  watcher->SetProcWatching(true);
  world.Step(0.5);
  ASSERT_EQ(Running().size(), 1u);
  XProcessManager::KillProcOnWatch(std::string("host"));
  EXPECT_TRUE(Running().empty());
  EXPECT_FALSE(watcher->procWatching);
  EXPECT_EQ(watcher->exitClearWaitFrame, 3);
  for (int frame = 0; frame < 3; ++frame) {
    fs::create_directories(clear / "sub");
    std::ofstream(clear / "sub" / "f.txt") << "x";
    watcher->procWatching = true;  // even a watch switched back on does not check in these frames
    world.Step(5);
    EXPECT_TRUE(fs::is_empty(clear)) << frame;
    EXPECT_TRUE(fs::exists(clear));
    EXPECT_TRUE(Running().empty()) << frame;
  }
  std::ofstream(clear / "kept.txt") << "x";
  world.Step(5);  // clearing done: the watch checks and starts the program again
  EXPECT_TRUE(fs::exists(clear / "kept.txt"));
  EXPECT_EQ(Running().size(), 1u);
}

TEST_F(Watch, OnlyFoldersInsideTheApplicationsOwnFoldersAreCleared) {
  const std::string persistent = engine::Application::persistentDataPath();
  const char* home = std::getenv("HOME");
  struct Case {
    std::string dir;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {persistent + "/host-cache", true},
      {engine::Application::temporaryCachePath() + "/a/b", true},
      {persistent, false},                     // the folder itself, not inside it
      {persistent + "/../outside", false},     // resolved first
      {"/", false},
      {"relative/dir", false},
      {"", false},
      {home ? std::string(home) : "/root", false},
      {"/tmp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(XProcessWatcher::IsClearDirAllowed(c.dir), c.allowed) << c.dir;

  const fs::path outside = fs::path(persistent).parent_path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "x";
  watcher->procExitClearDir = (fs::path(persistent) / ".." / "outside").string();
  watcher->KillProcOnWatch();
  world.StepFrames(3, 1);
  EXPECT_EQ(Count("proc exit clear dir refused | "), 3);
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));

  // A folder that passes at kill time, rewritten by a script before the clearing frames: the
  // frames judge what the field holds when they act.
  const fs::path mine = fs::path(persistent) / "host-cache";
  fs::create_directories(mine);
  std::ofstream(mine / "old.txt") << "x";
  watcher->procExitClearDir = mine.string();
  watcher->KillProcOnWatch();
  world.Step(1);
  EXPECT_FALSE(fs::exists(mine / "old.txt"));
  watcher->procExitClearDir = outside.string();
  world.StepFrames(2, 1);
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_EQ(Count("proc exit clear dir refused | "), 5);
}

TEST_F(Watch, DestroyingTheWatcherEndsTheProgram) {
  watcher->SetProcWatching(true);
  world.Step(0.5);
  ASSERT_EQ(Running().size(), 1u);
  engine::DestroyImmediate(watcher->gameObject());
  EXPECT_TRUE(Running().empty());
}

}  // namespace
