// The manager registry and the manager base: registration, removal, the alive count and its one
// engine-destroyed callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XEngine.h"
#include "core/XUManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "core/tests/core_state.h"

namespace {

std::vector<std::string> gJournal;

// Both overrides still call the base, so the manager base does its own work around the journal
// entries. "destroy" is written before the base call, which puts the entry in the journal ahead of
// whatever the base does on destruction.
class ProbeManager : public XUManager {
 protected:
  void Awake() override {
    XUManager::Awake();
    gJournal.push_back("awake");
  }
  void OnDestroy() override {
    gJournal.push_back("destroy");
    XUManager::OnDestroy();
  }
};
class OtherManager : public XUManager {};

struct RegistryTest : ::testing::Test {
  // Declared before world because members are built in order and torn down in reverse: the core
  // state is reset before the world exists and again after it is gone.
  coretest::FreshCoreState fresh;
  engine::World world;
  engine::LogCapture log;
  engine::GameObject* root = nullptr;
  void SetUp() override {
    gJournal.clear();
    // The registry finds its root object by this name, so the name and the object of the same name
    // must both exist before the first AddManager.
    XEngine::SetGameName("Zelmora");
    root = engine::GameObject::Create("Zelmora");
  }
};

TEST_F(RegistryTest, DuplicateNameIsRefusedWithTheErrorLineAndTheFirstEntryStays) {
  auto& registry = XEngine::Instance();
  EXPECT_TRUE(registry.AddManager<ProbeManager>("XAudioManager"));
  EXPECT_EQ(gJournal, std::vector<std::string>{"awake"});  // created inside the call
  ProbeManager* first = registry.GetManager<ProbeManager>("XAudioManager");
  ASSERT_NE(first, nullptr);

  EXPECT_FALSE(registry.AddManager<ProbeManager>("XAudioManager"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Error AddManager Duplication XAudioManager"));
  EXPECT_EQ(registry.GetManagerCount(), 1);
  EXPECT_EQ(registry.GetManager<ProbeManager>("XAudioManager"), first);
  // Counting the components shows that the refused call did not leave a second, unregistered
  // manager on the root object.
  EXPECT_EQ(root->GetComponents<ProbeManager>().size(), 1u);
}

TEST_F(RegistryTest, LookUpsByNameAndType) {
  auto& registry = XEngine::Instance();
  EXPECT_EQ(registry.GetManager<ProbeManager>("XWebManager"), nullptr);
  registry.AddManager<ProbeManager>("XWebManager");
  // An unknown name gives null, but a known name asked for with the wrong type throws, so callers
  // can tell the two apart.
  EXPECT_THROW(registry.GetManager<OtherManager>("XWebManager"), XManagerTypeError);
  EXPECT_FALSE(registry.RemoveManager("XNotThere"));
}

TEST_F(RegistryTest, RemovalDropsTheEntryAtOnceAndTheAliveCountAtTheEndOfTheFrame) {
  auto& registry = XEngine::Instance();
  registry.AddManager<ProbeManager>("XUIManager");
  registry.AddManager<OtherManager>("XSceneManager");
  world.Step(0.02);  // first frames: both count as alive
  EXPECT_EQ(registry.GetManagerAliveCnt(), 2);

  EXPECT_TRUE(registry.RemoveManager("XUIManager"));
  EXPECT_EQ(registry.GetManagerCount(), 1);
  // The two counts differ for the rest of this frame: the entry is gone (2 to 1), while the
  // component is destroyed in the next step and still counts as alive.
  EXPECT_EQ(registry.GetManagerAliveCnt(), 2);
  EXPECT_EQ(registry.GetManager<ProbeManager>("XUIManager"), nullptr);
  world.Step(0.02);
  EXPECT_EQ(registry.GetManagerAliveCnt(), 1);
  EXPECT_EQ(gJournal.back(), "destroy");
  // The freed name can be registered again.
  EXPECT_TRUE(registry.AddManager<ProbeManager>("XUIManager"));
}

TEST_F(RegistryTest, TheLastOfTenManagersRunsTheEngineDestroyedCallbackOnceAndTheCountBecomes1000) {
  auto& registry = XEngine::Instance();
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.push_back("M" + std::to_string(i));
    ASSERT_TRUE(registry.AddManager<ProbeManager>(names.back()));
  }
  world.Step(0.02);
  ASSERT_EQ(registry.GetManagerAliveCnt(), 10);
  int calls = 0;
  // Set before the removals, since the callback fires inside the step that destroys the last
  // manager.
  registry.OnEngineDestroyed = [&] { ++calls; };
  for (const auto& n : names) registry.RemoveManager(n);
  world.Step(0.02);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(registry.GetManagerAliveCnt(), 1000);
  EXPECT_FALSE(registry.OnEngineDestroyed);  // cleared when it ran

  // From 1000 on, a further shutdown never reaches 0.
  registry.OnEngineDestroyed = [&] { ++calls; };
  registry.AddManager<ProbeManager>("again");
  // The first frame of "again" takes the count from 1000 to 1001 and its destruction takes it back
  // to 1000, so the callback set above stays unused and calls stays 1.
  world.Step(0.02);
  registry.RemoveManager("again");
  world.Step(0.02);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(registry.GetManagerAliveCnt(), 1000);
}

TEST_F(RegistryTest, ManagerTitleIsFixedAtItsFirstUse) {
  XEngine::Instance().AddManager<ProbeManager>("XLuaManager");
  auto* m = XEngine::Instance().GetManager<ProbeManager>("XLuaManager");
  m->SetManagerName("XLuaManager");
  EXPECT_EQ(m->ManagerTitle(), "[XLuaManager]");
  // The title was built by the call above and is kept, so a later rename does not show in it.
  m->SetManagerName("Renamed");
  EXPECT_EQ(m->ManagerTitle(), "[XLuaManager]");
  m->SetManagerLastError("boom");
  EXPECT_EQ(m->GetManagerLastError(), "boom");
}

TEST_F(RegistryTest, RootObjectIsFoundAgainByNameAfterTheStoredOneWasDestroyed) {
  EXPECT_EQ(XEngine::ZelmoraObject(), root);
  // The root pointer dangles from here on; the look-up must notice that its stored object is gone
  // and search by name again.
  engine::DestroyImmediate(root);
  EXPECT_EQ(XEngine::ZelmoraObject(), nullptr);
  auto* second = engine::GameObject::Create("Zelmora");
  EXPECT_EQ(XEngine::ZelmoraObject(), second);
}

// Not based on RegistryTest, whose SetUp would create the very root object that this case needs to
// be absent.
struct RegistryNoRoot : coretest::CoreTest {};

TEST_F(RegistryNoRoot, RegisteringWithoutARootObjectFailsWithAnError) {
  engine::World world;
  engine::LogCapture log;
  XEngine::SetGameName("Zelmora");
  EXPECT_FALSE(XEngine::Instance().AddManager<ProbeManager>("XAudioManager"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Error AddManager no root object"));
  EXPECT_EQ(XEngine::Instance().GetManagerCount(), 0);
}

}  // namespace
