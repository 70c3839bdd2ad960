// The update against nginx on loopback through the web manager's loaders: checks, a boot and a
// silent download, and a content server that goes away mid-download.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>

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

// Lets the first block requests through to the web manager and holds the later ones until
// released, so a test knows how far a download got when something happens to the server.
class RequestGate {
 public:
  explicit RequestGate(int passes) : mPasses(passes) {}
  // The range function keeps the gate alive until it is replaced, after the download threads.
  static void Install(const std::shared_ptr<RequestGate>& gate) {
    XUpdateFetch::SetSyncRange([gate](const std::string& url, int64_t offset, int64_t length,
                                      const std::string& tips, const XUpdateFetch::OnStream& onStream,
                                      const XUpdateFetch::OnProgress& onProgress,
                                      const std::atomic<int32_t>& abort) {
      gate->Enter(abort);
      return XUpdateFetch::WebRangeSync(url, offset, length, tips, onStream, onProgress, abort);
    });
  }
  void Release() {
    {
      std::lock_guard lock(mMutex);
      mReleased = true;
    }
    mCv.notify_all();
  }

 private:
  void Enter(const std::atomic<int32_t>& abort) {
    std::unique_lock lock(mMutex);
    if (mPasses > 0) {
      --mPasses;
      return;
    }
    // A stop of the download sets `abort` without a notify: look at it now and then.
    while (!mReleased && abort.load() == 0) mCv.wait_for(lock, std::chrono::milliseconds(5));
  }

  std::mutex mMutex;
  std::condition_variable mCv;
  int mPasses;
  bool mReleased = false;
};

TEST_F(NginxUpdate, ServerGoneMidwayThenTheNextRunResumes) {
  ASSERT_EQ(Version().ret, 0);
  ASSERT_EQ(Index().ret, 0);
  // Two blocks arrive; the server stops before any other request goes out.
  auto gate = std::make_shared<RequestGate>(2);
  RequestGate::Install(gate);
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 3, Recorder(), false);
  ASSERT_TRUE(FramesUntil([&] { return Written() >= 2; }));
  nginx.reset();  // the content server stops
  gate->Release();
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Written(), 2);
  EXPECT_EQ(Events().back().ret, -1);
  EXPECT_EQ(Finals(), 1);
  XPakVersion ver;
  ASSERT_TRUE(ver.ReadPakVersion(upd + "pakver.json"));
  EXPECT_EQ(ver.FormatVersion(), "1.2.5");

  // The next run: the server is back, the plan holds only what is missing.
  Serve();
  engine::DestroyImmediate(manager);
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  ASSERT_EQ(Version().ret, 0);
  ASSERT_EQ(Index().ret, 0);
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 8);
  events.clear();
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 3, Recorder(), false);
  ASSERT_TRUE(UntilFinal());
  EXPECT_EQ(Events().back().ret, 0) << Events().back().result;
  for (int k = 0; k < 10; ++k) ExpectBlockFile("b0" + std::to_string(k) + ".jet");
  XPakLocalIndexFile index(upd + "pakdex.smf");
  ASSERT_TRUE(index.ReadPakLocalIndexFile());
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 10);
}

// Accepts connections and never answers: only an abort ends a request to it.
class SilentServer {
 public:
  SilentServer() {
    mFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ::bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(mFd, 16);
    ::getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len);
    mPort = ntohs(a.sin_port);
    mThread = std::thread([this] {
      while (true) {
        const int c = ::accept(mFd, nullptr, nullptr);
        if (c < 0) return;
        ++accepted;
        mClients.push_back(c);
      }
    });
  }
  ~SilentServer() {
    ::shutdown(mFd, SHUT_RDWR);
    ::close(mFd);
    mThread.join();
    for (int c : mClients) ::close(c);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }
  std::atomic<int> accepted{0};

 private:
  int mFd = -1;
  int mPort = 0;
  std::vector<int> mClients;
  std::thread mThread;
};

TEST_F(NginxUpdate, StopAbortsRequestsUnderWay) {
  ASSERT_EQ(Version().ret, 0);
  ASSERT_EQ(Index().ret, 0);
  XWebManager::UpdateLoader()->HttpDownFileTimeout = 60;
  XHttpBase::DownTimeoutMin = 60;
  SilentServer silent;
  XUpdateManager::BootUpdateDownload(silent.Url(), nullptr, 3, 0, Recorder(), false);
  ASSERT_TRUE(FramesUntil([&] { return silent.accepted.load() >= 3; }));
  const auto start = std::chrono::steady_clock::now();
  XUpdateManager::UpdateDownloader->ClearUpdateLoader();  // joins every thread
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // Each thread put its record back: nothing of the list is lost.
  EXPECT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 10);
  XPakLocalIndexFile index(upd + "pakdex.smf");
  ASSERT_TRUE(index.ReadPakLocalIndexFile());
  EXPECT_EQ(index.GetLocalIndexHashTable().Count(), 0);
}

}  // namespace
