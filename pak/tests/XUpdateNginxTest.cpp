// The update against nginx on loopback through the web manager's loaders: checks, a boot and a
// silent download, and a content server that goes away mid-download.

#include "net/XWebManager.h"
#include "net/tests/HttpServers.h"
#include "pak/tests/UpdateTestUtil.h"

using namespace updtest;

namespace {

class NginxUpdate : public UpdateFixture {
 protected:
  void SetUp() override {
    UpdateFixture::SetUp();
    XUpdateFetch::SetAsyncRange(nullptr);  // the web manager's own kinds
    XUpdateFetch::SetSyncRange(nullptr);
    web = root->AddComponent<XWebManager>();
    ASSERT_TRUE(web->InitStart());
    for (auto loader : {XWebManager::WebLoader(), XWebManager::UpdateLoader()}) {
      loader->HttpRequestTimeout = 2;
      loader->HttpDownFileTimeout = 2;
    }
    PakSpec app;
    app.major = 1, app.build = 2, app.revision = 5;
    app.parts[0] = {B("a.jet", 3000, 1)};
    BuildApp(app);
    rem.major = 1, rem.build = 2, rem.revision = 6;
    rem.parts[0] = {B("a.jet", 3000, 1)};
    for (int i = 0; i < 10; ++i) rem.parts[0].push_back(B("b0" + std::to_string(i) + ".jet", 9000 + 100 * i, 10 + i));
    rem.parts[1] = {};
    for (int i = 0; i < 4; ++i) rem.parts[2].push_back(B("s" + std::to_string(i) + ".jet", 5000 + 10 * i, 40 + i));
    BuildRemote(rem);
    Know(rem);
    Serve();
    ASSERT_TRUE(manager->InitStart());
  }

  // (Re)starts nginx over the remote pak.
  void Serve() {
    nginx.reset();
    nginx = std::make_unique<httptest::NginxServer>();
    for (const auto& f : fs::directory_iterator(remote)) fs::copy_file(f.path(), nginx->Dir() / "html" / f.path().filename());
    url = nginx->Url("/");
  }

  CheckResult Await(const std::function<void(XUpdateManager::UpdateCallback)>& start) {
    auto r = std::make_shared<CheckResult>();
    start([r](int32_t ret, const std::string& t, float) { *r = {ret, t}; });
    EXPECT_TRUE(FramesUntil([&] { return r->ret != -999; }));
    return *r;
  }
  CheckResult Version() {
    return Await([&](auto cb) { manager->BootUpdateCheckPakVersion(std::string("android"), url, nullptr, cb); });
  }
  CheckResult Index() {
    return Await([&](auto cb) { manager->BootUpdateCheckPakIndex(url, std::nullopt, nullptr, cb); });
  }
  void ExpectBlockFile(const std::string& name) {
    XPakFile served(remote + "/pak.xmf", false);
    ASSERT_TRUE(served.LoadPakFileHeadIndex(false));
    auto r = served.GetIndexHashTable().FindHashName(name);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(ReadFile(updPak + name), RangeOf(remote, *r)) << name;
  }
  int Written() {
    int n = 0;
    for (const Event& e : Events()) n += e.ret == 3 && !e.target.empty();
    return n;
  }

  XWebManager* web = nullptr;
  std::unique_ptr<httptest::NginxServer> nginx;
  PakSpec rem;
};

TEST_F(NginxUpdate, BootAndSilentDownloadsEndIdenticalToTheServedRanges) {
  auto v = Version();
  ASSERT_EQ(v.ret, 0) << v.text;
  EXPECT_EQ(v.text, "1.2.6");
  auto i = Index();
  ASSERT_EQ(i.ret, 0) << i.text;
  ASSERT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 10);
  ASSERT_EQ(XUpdateManager::GetSilentUpdateLength(), 4);
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 5, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  ASSERT_EQ(Events().front().ret, 2);
  EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
  EXPECT_EQ(Finals(), 1);
  for (int k = 0; k < 10; ++k) ExpectBlockFile("b0" + std::to_string(k) + ".jet");
  EXPECT_EQ(Version().ret, 0);  // silent blocks still missing

  events.clear();
  XUpdateManager::SilentUpdateDownload(url, nullptr, 3, 5, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
  for (int k = 0; k < 4; ++k) ExpectBlockFile("s" + std::to_string(k) + ".jet");
  EXPECT_EQ(Version().ret, 101);
}

TEST_F(NginxUpdate, ServerGoneMidwayThenTheNextRunResumes) {
  ASSERT_EQ(Version().ret, 0);
  ASSERT_EQ(Index().ret, 0);
  XHttpBase::DownThreadFrameMs = 40;
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 3, Recorder(), false);
  ASSERT_TRUE(FramesUntil([&] { return Written() >= 2; }));
  nginx.reset();  // the content server stops
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, -1);
  EXPECT_EQ(Finals(), 1);
  XPakVersion ver;
  ASSERT_TRUE(ver.ReadPakVersion(upd + "pakver.json"));
  EXPECT_EQ(ver.FormatVersion(), "1.2.5");

  // The next run: the server is back, the plan holds only what is missing.
  XHttpBase::DownThreadFrameMs = 2;
  Serve();
  engine::DestroyImmediate(manager);
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  ASSERT_EQ(Version().ret, 0);
  ASSERT_EQ(Index().ret, 0);
  EXPECT_LT(XUpdateManager::BootUpdateBundleList->Count(), 10);
  events.clear();
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 3, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
  for (int k = 0; k < 10; ++k) ExpectBlockFile("b0" + std::to_string(k) + ".jet");
  XPakLocalIndexFile index(upd + "pakdex.smf");
  ASSERT_TRUE(index.ReadPakLocalIndexFile());
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 10);
}

}  // namespace
