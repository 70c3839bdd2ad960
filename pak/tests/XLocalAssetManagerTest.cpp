// The head-image cache: requests and their states with components, the download queue and its
// cap, downloads and a presigned upload against a loopback nginx, the worker's idle exit and its
// error limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "net/XWebManager.h"
#include "net/tests/HttpServers.h"
#include "pak/XLocalAssetManager.h"
#include "pak/tests/PakTestUtil.h"

namespace {

namespace fs = std::filesystem;
using paktest::Bytes;
using paktest::TempFolder;

class TestAgent : public XLocalHeadAgent {
 public:
  void OnHeadLoadedFromMgr(const std::string& key, const std::shared_ptr<engine::Texture2D>& tex,
                           const std::string& path) override {
    if (!tex || key != agentKey) return;
    ++loaded;
    shown = tex;
    shownPath = path;
  }
  void MarkIsNeedUpdate() override { marked = true; }
  void SetDefaultImg() override {
    ++defaults;
    agentKey.clear();
  }

  int loaded = 0;
  std::shared_ptr<engine::Texture2D> shown;
  std::string shownPath;
  bool marked = false;
  int defaults = 0;
};

std::string Png(int side) {
  auto tex = engine::Texture2D::Create(side, side);
  auto bytes = tex->EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}
void Put(const std::string& path, const std::string& text) {
  paktest::WriteFile(path, Bytes(text.begin(), text.end()));
}

struct Event {
  int32_t ret;
  std::string result;
  std::string target;
};

class HeadCache : public ::testing::Test {
 protected:
  void SetUp() override {
    XPathGuard::ResetRoots();
    XPathGuard::SetAllowedRoots({dir.Path().string()});
    threads = root->AddComponent<XThreadManager>();
    web = root->AddComponent<XWebManager>();
    ASSERT_TRUE(web->InitStart());
    XThreadBase::SetErrorPause(std::chrono::milliseconds(1));
    cache = XLocalAssetManager::GetInstance(XLocalAssetConst::XLOCAL_ASSET_TAG_HEAD);
    ASSERT_TRUE(cache->LoadAllLocalAssets_HeadLocal(dir / "heads"));
    cache->SetThreadMgrInfo(0.002f, 8.0f, 5, 1, false);
  }
  void TearDown() override {
    XLocalAssetManager::DestroyInstance();
    XPathGuard::ResetRoots();
    XThreadBase::SetErrorPause(errorPause);
    XLocalAssetManager::headDownBytesMax = bytesMax;
  }
  const std::chrono::milliseconds errorPause = XThreadBase::ErrorPause();
  const int64_t bytesMax = XLocalAssetManager::headDownBytesMax.load();

  TestAgent* Agent(const std::string& key, const std::string& url, int64_t uptime) {
    auto* agent = engine::GameObject::Create("head-" + key)->AddComponent<TestAgent>();
    agent->agentKey = key;
    agent->headUrl = url;
    agent->headUptime = uptime;
    return agent;
  }
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      world.StepFrames(1, 1.0 / 30);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Waits for a worker's doing while no frame handles the reports it posts.
  static bool WaitWithoutFrames(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::string Html(const std::string& name) const { return (nginx.Dir() / "html" / name).string(); }

  TempFolder dir;
  engine::World world;
  engine::LogCapture log;
  engine::GameObject* root = engine::GameObject::Create("Zelmora");
  XThreadManager* threads = nullptr;
  XWebManager* web = nullptr;
  httptest::NginxServer nginx;
  std::shared_ptr<XLocalAssetManager> cache;
};

TEST_F(HeadCache, CachedPictureAnswersAtOnceAndANewerOneIsDownloaded) {
  Put(dir / "heads/u1.png", Png(2));
  ASSERT_NE(cache->AppendLocalAsset_HeadLocal("u1", 100, "u1.png"), nullptr);
  Put(Html("u1.png"), Png(4));

  // Same time stamp: the cached picture, and nothing to download.
  TestAgent* same = Agent("u1", nginx.Url("/u1.png"), 100);
  cache->OnAgentRequestAsset_HeadLocal(same);
  EXPECT_EQ(same->loaded, 1);
  EXPECT_EQ(same->shown->width(), 2);
  EXPECT_FALSE(same->marked);
  EXPECT_EQ(cache->FindWaitLoader_HeadLocal("u1"), nullptr);

  // Newer time stamp: the cached picture now, marked for update, and a download queued.
  TestAgent* newer = Agent("u1", nginx.Url("/u1.png"), 200);
  cache->OnAgentRequestAsset_HeadLocal(newer);
  EXPECT_EQ(newer->loaded, 1);
  EXPECT_TRUE(newer->marked);
  ASSERT_NE(cache->FindWaitLoader_HeadLocal("u1"), nullptr);
  EXPECT_EQ(cache->FindWaitLoader_HeadLocal("u1")->headFilename, "u1.png");

  // A third component of the waiting key is only registered.
  TestAgent* third = Agent("u1", nginx.Url("/other.png"), 300);
  EXPECT_FALSE(cache->InsertWaitDown_HeadLocal("u1", third));
  cache->OnAgentRequestAsset_HeadLocal(third);

  ASSERT_TRUE(FramesUntil([&] { return cache->FindWaitLoader_HeadLocal("u1") == nullptr; }));
  // Every live component of the key gets the new picture, written in place and indexed.
  for (TestAgent* agent : {same, newer, third}) {
    EXPECT_EQ(agent->loaded, 2);
    EXPECT_EQ(agent->shown->width(), 4);
    EXPECT_EQ(agent->shownPath, dir / "heads/u1.png");
  }
  EXPECT_EQ(cache->FindLocalAsset_HeadLocal("u1")->headUptime, 200);
  EXPECT_EQ(paktest::ReadFile(dir / "heads/u1.png"), paktest::ReadFile(Html("u1.png")));
  for (const auto& e : fs::directory_iterator(dir.Path() / "heads"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(HeadCache, DestroyedComponentsAreSkippedAndUnregistered) {
  Put(Html("u2.png"), Png(3));
  TestAgent* gone = Agent("u2", nginx.Url("/u2.png"), 1);
  TestAgent* kept = Agent("u2", nginx.Url("/u2.png"), 1);
  TestAgent* removed = Agent("u2", nginx.Url("/u2.png"), 1);
  cache->OnAgentRequestAsset_HeadLocal(gone);
  cache->OnAgentRequestAsset_HeadLocal(kept);
  cache->OnAgentRequestAsset_HeadLocal(removed);
  EXPECT_FALSE(cache->OnAgentInsert_HeadLocal(kept));  // already registered
  cache->OnAgentRemove_HeadLocal(removed);
  engine::DestroyImmediate(gone->gameObject());
  ASSERT_TRUE(FramesUntil([&] { return kept->loaded == 1; }));
  EXPECT_EQ(removed->loaded, 0);

  // A destroyed component's own request does nothing.
  TestAgent* late = Agent("u3", nginx.Url("/u3.png"), 1);
  auto held = late->weak_from_this().lock();  // destroyed, but not freed under the call
  engine::DestroyImmediate(late);
  cache->OnAgentRequestAsset_HeadLocal(late);
  EXPECT_EQ(cache->FindWaitLoader_HeadLocal("u3"), nullptr);
}

TEST_F(HeadCache, KeysAddressesAndTheQueueCap) {
  // A worker that does not take anything for a long while, so the queue only fills.
  cache->SetThreadMgrInfo(60.0f, 0.0f, 1, 1, false);

  // Unsafe keys never become file names or index fields.
  for (const char* key : {"../x", "a/b", "a\tb", "a\nb", "a..b"}) {
    TestAgent* agent = Agent(key, nginx.Url("/x.png"), 1);
    EXPECT_FALSE(cache->InsertWaitDown_HeadLocal(key, agent)) << key;
    EXPECT_EQ(cache->FindWaitLoader_HeadLocal(key), nullptr);
  }
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "unsafe head key | ../x"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "NameOf LocalAsset_HeadLocal error | ../x"));

  // No address: listed until the scripts give one.
  TestAgent* waiting = Agent("n1", "", 1);
  TestAgent* waiting2 = Agent("n1", "", 1);
  cache->OnAgentRequestAsset_HeadLocal(waiting);  // not a valid request: nothing
  EXPECT_TRUE(cache->GetNullUrlKeyList().empty());
  EXPECT_FALSE(cache->InsertWaitDown_HeadLocal("n1", waiting));
  EXPECT_FALSE(cache->InsertWaitDown_HeadLocal("n1", waiting2));
  EXPECT_FALSE(cache->InsertWaitDown_HeadLocal("n1", waiting));
  EXPECT_EQ(cache->GetNullUrlKeyList(), std::vector<std::string>{"n1"});
  cache->RemoveNullUrl(waiting2);
  EXPECT_EQ(cache->GetNullUrlKeyList(), std::vector<std::string>{"n1"});
  cache->ResetNullUrlList("n1", "", 0);
  EXPECT_EQ(waiting->defaults, 1);
  EXPECT_EQ(waiting2->defaults, 0);
  EXPECT_TRUE(cache->GetNullUrlKeyList().empty());
  // With an address the listed component asks again.
  TestAgent* later = Agent("n2", "", 1);
  cache->InsertWaitDown_HeadLocal("n2", later);
  cache->ResetNullUrlList("n2", nginx.Url("/n2.png"), 5);
  EXPECT_EQ(later->headUrl, nginx.Url("/n2.png"));
  ASSERT_NE(cache->FindWaitLoader_HeadLocal("n2"), nullptr);
  EXPECT_EQ(cache->FindWaitLoader_HeadLocal("n2")->headUptime, 5);

  // 64 downloads may wait; the next one is refused.
  for (int i = 1; i < XLocalAssetManager::maxWaitDownQueue; ++i) {
    const std::string key = "k" + std::to_string(i);
    ASSERT_TRUE(cache->InsertWaitDown_HeadLocal(key, Agent(key, nginx.Url("/" + key + ".png"), 1))) << key;
  }
  EXPECT_FALSE(cache->InsertWaitDown_HeadLocal("k64", Agent("k64", nginx.Url("/k64.png"), 1)));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "waitDownQueue is Full | k64|max = 64"));
  EXPECT_EQ(cache->DownThreadCount(), 1);
  EXPECT_FALSE(cache->StartDownThreads());
}

TEST_F(HeadCache, FailedAndOversizedDownloadsAreGivenUpAndAskedAgain) {
  Put(Html("big.png"), Png(64));
  XLocalAssetManager::headDownBytesMax = 100;
  TestAgent* missing = Agent("m1", nginx.Url("/none.png"), 1);
  TestAgent* big = Agent("b1", nginx.Url("/big.png"), 1);
  cache->OnAgentRequestAsset_HeadLocal(missing);
  cache->OnAgentRequestAsset_HeadLocal(big);
  ASSERT_TRUE(FramesUntil(
      [&] { return !cache->FindWaitLoader_HeadLocal("m1") && !cache->FindWaitLoader_HeadLocal("b1"); }));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "body longer than 100 bytes"));
  EXPECT_FALSE(fs::exists(dir / "heads/b1.png"));
  EXPECT_EQ(cache->FindLocalAsset_HeadLocal("m1"), nullptr);

  // A 60 MiB "picture" against the 4 MiB cap: the transfer itself stops at the cap.
  XLocalAssetManager::headDownBytesMax = 4 * 1024 * 1024;
  httptest::FaultServer faults;
  TestAgent* huge = Agent("h1", faults.Url("/big/62914560/h1.png"), 1);
  cache->OnAgentRequestAsset_HeadLocal(huge);
  ASSERT_TRUE(FramesUntil([&] { return !cache->FindWaitLoader_HeadLocal("h1"); }));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "body longer than 4194304 bytes"));
  const int tries = faults.Count("/big/");
  ASSERT_GE(tries, 1);
  // Each try stops at the cap; at most the sockets' buffers (6 MiB) more left the server.
  EXPECT_LT(faults.BigBytesSent(), static_cast<uint64_t>(tries) * ((4u << 20) + (6u << 20)));
  EXPECT_LT(faults.BigBytesSent(), 62914560u);
  EXPECT_FALSE(fs::exists(dir / "heads/h1.png"));

  // Given up keys may be asked for again.
  XLocalAssetManager::headDownBytesMax = 4 * 1024 * 1024;
  cache->OnAgentRequestAsset_HeadLocal(big);
  ASSERT_TRUE(FramesUntil([&] { return big->loaded == 1; }));
  EXPECT_EQ(big->shown->width(), 64);
}

TEST_F(HeadCache, WorkerLeavesWhenIdleAndComesBackForTheNextRequest) {
  XLog::SetDevelopModeTest([] { return true; });
  cache->SetThreadMgrInfo(0.002f, 0.02f, 1, 1, false);
  Put(Html("i1.png"), Png(2));
  TestAgent* agent = Agent("i1", nginx.Url("/i1.png"), 1);
  cache->OnAgentRequestAsset_HeadLocal(agent);
  EXPECT_EQ(cache->DownThreadCount(), 1);
  ASSERT_TRUE(FramesUntil([&] { return agent->loaded == 1 && cache->DownThreadCount() == 0; }));
  // The worker's lines reach the log at a following frame.
  ASSERT_TRUE(FramesUntil([&] {
    const auto texts = log.Texts(engine::LogType::Log);
    return std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
      return t.rfind("[thread] XLocalAssetDownThread-", 0) == 0 && t.size() > 5 &&
             t.substr(t.size() - 5) == " exit";
    });
  }));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, " start"));

  TestAgent* next = Agent("i2", nginx.Url("/i1.png"), 1);
  cache->OnAgentRequestAsset_HeadLocal(next);
  EXPECT_EQ(cache->DownThreadCount(), 1);
  ASSERT_TRUE(FramesUntil([&] { return next->loaded == 1; }));
}

TEST_F(HeadCache, ErrorLimitStopsTheWorkerAndGivesUpTheKey) {
  // Ten failing downloads: at the tenth the worker stops and the error is logged.
  for (int i = 0; i < 10; ++i) {
    const std::string key = "e" + std::to_string(i);
    cache->OnAgentRequestAsset_HeadLocal(Agent(key, nginx.Url("/missing-" + key + ".png"), 1));
  }
  ASSERT_TRUE(FramesUntil(
      [&] { return log.Contains(engine::LogType::Error, "[ThreadError] thread error max = 10"); }));
  ASSERT_TRUE(FramesUntil([&] {
    for (int i = 0; i < 10; ++i)
      if (cache->FindWaitLoader_HeadLocal("e" + std::to_string(i))) return false;
    return cache->DownThreadCount() == 0;
  }));
  EXPECT_EQ(cache->threadErrorCount.load(), 10);

  // The key that hit the limit may be asked for again; a new worker starts for it.
  Put(Html("e9.png"), Png(2));
  TestAgent* again = Agent("e9", nginx.Url("/e9.png"), 1);
  cache->OnAgentRequestAsset_HeadLocal(again);
  ASSERT_NE(cache->FindWaitLoader_HeadLocal("e9"), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return again->loaded == 1; }));
}

TEST_F(HeadCache, PresignedUploadReportsItsEndEitherWay) {
  std::vector<Event> ends;
  cache->SetUploadEndFunction(nullptr,
                              [&](int32_t ret, const std::string& result, float, const std::string& target) {
                                ends.push_back({ret, result, target});
                              });
  Put(dir / "mine.png", Png(2));
  const std::string url = nginx.Url("/up/u7.png");
  ASSERT_TRUE(cache->StartUploadByThread_HeadLocal("u7", url, dir / "mine.png", 1));
  EXPECT_FALSE(cache->StartUploadByThread_HeadLocal("u8", url, dir / "mine.png", 1));  // one at a time
  ASSERT_TRUE(FramesUntil([&] { return !ends.empty(); }));
  EXPECT_EQ(ends[0].ret, 22);
  EXPECT_EQ(ends[0].result, url);
  EXPECT_EQ(ends[0].target, "u7");
  EXPECT_EQ(paktest::ReadFile((nginx.Dir() / "up/u7.png").string()), paktest::ReadFile(dir / "mine.png"));
  // The worker leaves after 1 s idle, taking itself out of the list at once; its exit report
  // waits for a frame. An upload started before that report is handled must still run.
  ASSERT_TRUE(WaitWithoutFrames([&] { return cache->UpThreadCount() == 0; }));

  // A failed upload reaches the upload receivers too, and the worker ends.
  ends.clear();
  ASSERT_TRUE(cache->StartUploadByThread_HeadLocal("u9", nginx.Url("/up/u9.png"), dir / "absent.png", 1));
  // The end and the error are two events; a frame may come between them.
  ASSERT_TRUE(FramesUntil([&] {
    return !ends.empty() && cache->UpThreadCount() == 0 &&
           log.Contains(engine::LogType::Error, "[ThreadError] ");
  }));
  EXPECT_EQ(ends[0].ret, 23);
  EXPECT_EQ(ends[0].target, "u9");
  EXPECT_EQ(cache->getImageByte(dir / "mine.png"),
            std::optional<std::vector<uint8_t>>(paktest::ReadFile(dir / "mine.png")));
}

TEST_F(HeadCache, ThreadManagerDestructionStopsTheCaches) {
  cache->SetThreadMgrInfo(60.0f, 0.0f, 1, 1, false);
  cache->OnAgentRequestAsset_HeadLocal(Agent("s1", nginx.Url("/s1.png"), 1));
  EXPECT_EQ(cache->DownThreadCount(), 1);
  engine::DestroyImmediate(threads);
  EXPECT_EQ(cache->DownThreadCount(), 0);
  EXPECT_EQ(cache->headLocal_LocalIndex, nullptr);
  // The next lookup starts a new cache.
  EXPECT_NE(XLocalAssetManager::GetInstance(XLocalAssetConst::XLOCAL_ASSET_TAG_HEAD), cache);
}

}  // namespace
