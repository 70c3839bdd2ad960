// Blocking kinds on the calling thread: retries, ranges, whole files, faults, HTTPS, uploads.
#include <filesystem>
#include <fstream>

#include "HttpTestWorld.h"
#include "platform/qvlib/QVlib.h"

using namespace httptest;
using engine::LogType;

namespace {

// Each test gets a fresh fixture and with it a FaultServer whose request log is empty; the exact
// counts and Requests().at(0) below rely on that. update() fetches the shared loader, through
// which a test sets the retry count.
struct BlockingTest : WebWorld {
  FaultServer faults;
  std::shared_ptr<XHttpWWW> update() { return XWebManager::UpdateLoader(); }
};

// The maximum counts attempts rather than extra tries, with at least one made: 0 and 1 both send
// one request, 2 sends two. A failed attempt that will be repeated logs a warning, the last one an
// error.
TEST_F(BlockingTest, RangeRetryRuleAndItsLogTexts) {
  struct Case {
    int32_t m;
    int attempts;
    int warnings;
    const char* tag;
  } cases[] = {{0, 1, 0, "cs_retry_0/0"}, {1, 1, 0, "cs_retry_1/1"}, {2, 2, 1, "cs_retry_2/2"}};
  for (const auto& c : cases) {
    log.Clear();
    update()->HttpRetryCountMax = c.m;
    // Each row has its own path, because the server's log is not emptied between rows and Count
    // matches by prefix.
    const std::string path = "/500/sync" + std::to_string(c.m);
    Got got;
    EXPECT_FALSE(
        XWebManager::UpdateDownStreamSync(faults.Url(path), 0, 108, std::nullopt, got.Data(), nullptr));
    // The callback reports the final outcome once, not each attempt.
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(faults.Count(path), c.attempts);
    EXPECT_EQ(got.webRet, -1);
    EXPECT_EQ(got.bytes, std::nullopt);
    // The null tip leaves the text starting with its separator. The status name is written without
    // spaces, unlike the server's own reason phrase, and 108 bytes round up to size_1k.
    EXPECT_EQ(got.result,
              std::string(" | webE | The remote server returned an error: (500) InternalServerError. | "
                          "ProtocolError | StatusCode_InternalServerError | ") +
                  c.tag + " | size_1k | timeout_1 | " + faults.Url(path));
    EXPECT_EQ(Count(LogType::Warning, "HttpDownStreamSync  | webE"), c.warnings);
    EXPECT_EQ(Count(LogType::Error, "HttpDownStreamSync  | webE"), 1);
  }
}

TEST_F(BlockingTest, RangeAgainstFaults) {
  // One attempt per row, so neither the elapsed time nor the progress sum mixes in a second try.
  update()->HttpRetryCountMax = 0;
  // Each row asks for bytes 100 to 299. An answer holding more than that passes after cutting:
  // /norange sends the whole 1000 bytes with status 200, /long sends 250. /short sends 100,
  // /badrange starts at 101, /drop promises 10000 and closes after 100, hence 9900 remaining, and
  // /slow sends nothing.
  struct Case {
    const char* path;
    bool ok;
    const char* text;
  } cases[] = {
      {"/range/b", true, ""},
      {"/norange/b", true, ""},
      {"/long/b", true, ""},
      {"/short/b", false, " | short body | 100 of 200 bytes | "},
      {"/badrange/b", false,
       " | range answer does not match | asked bytes=100-299 | Content-Range bytes 101-299/1000"},
      {"/drop/b", false, " | webE | transfer closed with 9900 bytes remaining to read | ReceiveFailure | "},
      {"/slow/b", false, " | Timeout | "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    Got got;
    int64_t progressed = 0;
    int opened = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = XWebManager::UpdateDownStreamSync(faults.Url(c.path), 100, 200, "tip", got.Data(),
                                                      [&](bool clear, int64_t n) {
                                                        // The opening call is told by its flag, the others
                                                        // by their byte count. The sum must be 200 for
                                                        // /norange and /long as well, so bytes that are
                                                        // thrown away are not reported as progress.
                                                        opened += clear;
                                                        progressed += n;
                                                      });
    // /slow holds the connection for up to 30 seconds, so this bound holds only if the client's
    // own time-out ends the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(ok, c.ok) << got.result;
    EXPECT_EQ(got.webRet, c.ok ? 0 : -1);
    if (c.ok) {
      EXPECT_EQ(got.bytes, Pattern(100, 200));
      EXPECT_EQ(opened, 1);
      EXPECT_EQ(progressed, 200);
    } else {
      EXPECT_NE(got.result.find(c.text), std::string::npos) << got.result;
    }
  }
  // More bytes than asked were on the way: logged, and only the asked ones kept.
  log.Clear();
  Got got;
  // The server answers with 10 + 50 = 60 bytes, of which the first 10 are kept.
  XWebManager::UpdateDownStreamSync(faults.Url("/long/c"), 0, 10, "", got.Data(), nullptr);
  EXPECT_EQ(Count(LogType::Error, "Http DownStreamSync | http read loop | " + faults.Url("/long/c")), 1);
  EXPECT_EQ(got.bytes, Pattern(0, 10));
}

TEST_F(BlockingTest, RangesFromNginxOnSeveralThreads) {
  NginxServer nginx;
  std::atomic<int> good{0};
  std::vector<std::jthread> workers;
  for (int w = 0; w < 5; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 20; ++i) {
        // Each of the 100 requests has its own range, so an answer handed to the wrong thread
        // would not match its pattern. The last starts at (4 * 20 + 19) * 1000 = 99000, well
        // inside the 200000 bytes of the file.
        const int64_t offset = (w * 20 + i) * 1000;
        std::optional<XBytes> bytes;
        // The callback writes to a local by reference, which works because the call blocks until
        // the callback has run.
        XWebManager::UpdateDownStreamSync(
            nginx.Url("/data.bin"), offset, 1000, std::nullopt,
            [&](const std::string&, int32_t r, const std::string&, const std::optional<XBytes>& b) {
              if (r == 0) bytes = b;
            },
            nullptr);
        good += bytes == Pattern(static_cast<uint64_t>(offset), 1000);
      }
    });
  // Destroying the jthreads joins them; the count is final only after this.
  workers.clear();
  EXPECT_EQ(good.load(), 100);
}

TEST_F(BlockingTest, WholeFileWithAndWithoutLengthQuery) {
  NginxServer nginx;
  // Without a rate callback: no HEAD, the download time-out, and the body.
  Got plain;
  EXPECT_TRUE(XWebManager::ThreadDownFile(nginx.Url("/data.bin"), std::nullopt, 0, plain.Data(), nullptr));
  EXPECT_EQ(plain.bytes, Pattern(0, 200'000));
  // With one: the length first, then progress against it, ending at 1.
  std::vector<std::tuple<bool, uint64_t, int64_t, float>> rates;
  Got rated;
  EXPECT_TRUE(XWebManager::ThreadDownFile(
      nginx.Url("/data.bin"), "t", 1, rated.Data(),
      [&](bool c, uint64_t p, int64_t b, float f) { rates.emplace_back(c, p, b, f); }));
  EXPECT_EQ(rated.bytes, Pattern(0, 200'000));
  ASSERT_GE(rates.size(), 3u);
  EXPECT_EQ(rates.front(), std::make_tuple(true, uint64_t{0}, int64_t{200'000}, 0.0f));
  // On the first piece the running total equals the piece itself; pieces are at most 4096 bytes.
  EXPECT_EQ(std::get<1>(rates[1]), static_cast<uint64_t>(std::get<2>(rates[1])));
  EXPECT_LE(std::get<2>(rates[1]), 4096);
  EXPECT_EQ(rates.back(), std::make_tuple(false, uint64_t{200'000}, int64_t{0}, 1.0f));

  // Failures: a failed HEAD ends it before any GET; without a length the pieces report 0.
  Got headFail;
  // The callback does nothing, but its presence is what makes the loader ask for the length first.
  EXPECT_FALSE(XWebManager::ThreadDownFile(faults.Url("/500/h"), "t", 2, headFail.Data(),
                                           [](bool, uint64_t, int64_t, float) {}));
  EXPECT_EQ(headFail.webRet, -1);
  EXPECT_TRUE(
      headFail.result.starts_with("web query length | The remote server returned an error: (500) "
                                  "InternalServerError. | ProtocolError | " +
                                  faults.Url("/500/h?ots=")))
      << headFail.result;
  EXPECT_TRUE(headFail.result.ends_with(" | StatusCode_InternalServerError"));
  // Nginx served the requests above, so the fault server's log holds just this download. Two
  // attempts are allowed and both go to the HEAD: the first logs a warning, the second an error.
  for (const auto& r : faults.Requests()) EXPECT_EQ(r.method, "HEAD");
  // Count matches by prefix, so it finds these requests in spite of the time-stamp added to their
  // URLs.
  EXPECT_EQ(faults.Count("/500/h"), 2);
  EXPECT_EQ(Count(LogType::Warning, "Thread TryQueryLengtht | web query length"), 1);
  EXPECT_EQ(Count(LogType::Error, "Thread TryQueryLengtht | web query length"), 1);

  Got dropped;
  // Without a rate callback no length is asked for, which is why the retry text below reads
  // size_0k.
  EXPECT_FALSE(XWebManager::ThreadDownFile(faults.Url("/drop/w"), "t", 0, dropped.Data(), nullptr));
  EXPECT_NE(dropped.result.find("thread down File | transfer closed with 9900 bytes remaining to read | "
                                "ReceiveFailure | " +
                                faults.Url("/drop/w?ots=")),
            std::string::npos)
      << dropped.result;
  EXPECT_NE(dropped.result.find("cs_retry_0/0 | size_0k | timeout_1 | "), std::string::npos);
}

TEST_F(BlockingTest, HttpsNeedsTheTestCaAndTheRightHostName) {
  NginxServer::Options options;
  options.tls = true;
  NginxServer nginx(options);
  update()->HttpRetryCountMax = 0;
  // The first two rows fail on the issuer, the third on the name: its CA is the right one, but the
  // certificate is not accepted for 127.0.0.1. The last row must stay the good one, since the
  // request after the loop uses the bundle it leaves set.
  struct Case {
    std::string ca;
    std::string host;
    bool ok;
    const char* text;
  } cases[] = {
      {"", "localhost", false, "TrustFailure"},
      {nginx.WrongCaFile(), "localhost", false, "TrustFailure"},
      {nginx.CaFile(), "127.0.0.1", false, "TrustFailure"},
      {nginx.CaFile(), "localhost", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ca + " " + c.host);
    XHttpBase::HttpCaBundlePath.Set(c.ca);
    Got sync;
    EXPECT_EQ(XWebManager::UpdateDownStreamSync(nginx.TlsUrl(c.host, "/data.bin"), 10, 100, "", sync.Data(),
                                                nullptr),
              c.ok)
        << sync.result;
    if (c.ok) {
      EXPECT_EQ(sync.bytes, Pattern(10, 100));
    }
    // A good row has an empty text, which is found in any string, so this check bites in the
    // failing rows alone.
    EXPECT_NE(sync.result.find(c.text), std::string::npos) << sync.result;
    Got async;
    XWebManager::UpdateDownStream(nginx.TlsUrl(c.host, "/data.bin"), 10, 100, 0, "", async.Data());
    // The asynchronous kind makes progress only while frames run. Its callback refers to a local,
    // so the test waits for it before the row ends.
    ASSERT_TRUE(FramesUntil([&] { return async.calls > 0; }));
    EXPECT_EQ(async.webRet, c.ok ? 0 : -1) << async.result;
    if (c.ok) {
      EXPECT_EQ(async.bytes, Pattern(10, 100));
    }
  }
  // Scripts asking for old protocols get TLS 1.2 or above all the same.
  XHttpBase::SetSSL_SecurityProtocol(192 | 768);
  Got again;
  EXPECT_TRUE(XWebManager::UpdateDownStreamSync(nginx.TlsUrl("localhost", "/data.bin"), 0, 10, "",
                                                again.Data(), nullptr));
}

TEST_F(BlockingTest, ACapOnAWholeFileStopsTheTransferItself) {
  constexpr uint64_t kCap = 4u << 20;
  // The fault server reads the body length from the path, here 60 MiB against a cap of 4 MiB =
  // 4194304 bytes.
  const std::string url = faults.Url("/big/" + std::to_string(60u << 20) + "/p.png");
  uint64_t taken = 0;
  Got got;
  // No retry is allowed, as a second download would add to the byte count checked below. The
  // length query that the rate callback brings does not, since the server answers HEAD without a
  // body.
  EXPECT_FALSE(XWebManager::ThreadDownFile(url, "t", 0, got.Data(),
                                           [&](bool, uint64_t total, int64_t, float) { taken = std::max(taken, total); },
                                           kCap));
  EXPECT_NE(got.result.find("thread down File | body longer than 4194304 bytes | "), std::string::npos)
      << got.result;
  EXPECT_LE(taken, kCap);
  // What left the server: the cap and at most what the sockets' buffers held when the client
  // stopped (a loopback receive buffer grows to 6 MiB at most), far below the 60 MiB served.
  EXPECT_LT(faults.BigBytesSent(), kCap + (6u << 20));
}

TEST_F(BlockingTest, AnHttpsRequestFollowsOnlyHttpsRedirects) {
  NginxServer::Options options;
  options.tls = true;
  NginxServer nginx(options);
  XHttpBase::HttpCaBundlePath.Set(nginx.CaFile());
  update()->HttpRetryCountMax = 0;
  // Without the guard the plain port would answer with these very bytes.
  ASSERT_TRUE(XWebManager::UpdateDownStreamSync(nginx.Url("/data.bin"), 10, 100, "", Got().Data(), nullptr));
  // The second row shows that a redirect as such is followed, so the first one fails because of
  // its plain target. Both the blocking and the asynchronous kind must keep to this.
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {{"/to-plain/data.bin", false}, {"/to-tls/data.bin", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = nginx.TlsUrl("localhost", c.path);
    Got sync;
    EXPECT_EQ(XWebManager::UpdateDownStreamSync(url, 10, 100, "", sync.Data(), nullptr), c.ok) << sync.result;
    EXPECT_EQ(sync.bytes, c.ok ? std::optional<XBytes>(Pattern(10, 100)) : std::nullopt);
    Got async;
    XWebManager::UpdateDownStream(url, 10, 100, 0, "", async.Data());
    ASSERT_TRUE(FramesUntil([&] { return async.calls > 0; }));
    EXPECT_EQ(async.webRet, c.ok ? 0 : -1) << async.result;
    EXPECT_EQ(async.bytes, c.ok ? std::optional<XBytes>(Pattern(10, 100)) : std::nullopt);
  }
}

struct PutTest : BlockingTest {
  // Declared before the file name, which is built from it: members are initialised in the order of
  // their declaration. The process id keeps test processes running side by side apart.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zelmora-put-" + std::to_string(::getpid()));
  std::string file = (dir / "h.jpg").string();
  void SetUp() override {
    BlockingTest::SetUp();
    WriteFile(file, Pattern(0, 5000));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(PutTest, BlockingPresignedPutToNginxAndItsRetryCallback) {
  NginxServer nginx;
  Got got;
  std::vector<float> progress;
  EXPECT_TRUE(XWebManager::AWS_REST_TryUploadFile(
      nginx.Url("/up/heads/h.jpg"), file, std::nullopt, 2, got.Upload(),
      [&](bool, uint64_t, int64_t, float f) { progress.push_back(f); }, nullptr));
  EXPECT_EQ(got.webRet, 0);
  // On success the fourth argument repeats the result text; on failure, as below, it is null.
  EXPECT_EQ(got.fourth, got.result);
  // An upload reports just its start and its end, with no steps between.
  EXPECT_EQ(progress, (std::vector<float>{0.0f, 1.0f}));
  std::ifstream in(nginx.Dir() / "up" / "heads" / "h.jpg", std::ios::binary);
  EXPECT_EQ(XBytes((std::istreambuf_iterator<char>(in)), {}), Pattern(0, 5000));

  // A retry callback that answers false stops after the first failure.
  Got fail;
  int asked = 0;
  // Three attempts are allowed, so the single request counted below shows that the callback's
  // answer ended the loop. It is asked after the failed attempt and gets that attempt's message,
  // 1/3.
  EXPECT_FALSE(XWebManager::AWS_REST_TryUploadFile(faults.Url("/500/put"), file, "t", 3, fail.Upload(),
                                                   nullptr, [&](int32_t r, const std::string& m) {
                                                     ++asked;
                                                     EXPECT_EQ(r, -1);
                                                     EXPECT_NE(m.find("cs_retry_1/3"), std::string::npos);
                                                     return false;
                                                   }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(faults.Count("/500/put"), 1);
  EXPECT_EQ(fail.webRet, -1);
  EXPECT_EQ(fail.fourth, std::nullopt);
  const auto r = faults.Requests().at(0);
  // The type comes from the .jpg ending of the local file, as no type is passed in.
  EXPECT_EQ(r.headers.at("content-type"), "image/jpg");
  EXPECT_EQ(r.headers.count("content-md5"), 0u);

  // A file that cannot be read is a failed attempt, never a request.
  Got missing;
  // /echo would answer 200 to a request that reached it, so the failure can come only from reading
  // the file.
  EXPECT_FALSE(XWebManager::AWS_REST_TryUploadFile(faults.Url("/echo/none"), (dir / "none.png").string(), "",
                                                   0, missing.Upload(), nullptr, nullptr));
  EXPECT_NE(missing.result.find("AWS REST UploadFile error | file not readable"), std::string::npos);
  EXPECT_EQ(faults.Count("/echo/none"), 0);
}

TEST_F(BlockingTest, FcmPostDefaultsToJson) {
  // A null content type selects JSON; the body is sent as it stands and is also logged, joined to
  // the URL, on success.
  EXPECT_TRUE(XWebManager::WebLoader()->DoHttpFcm(faults.Url("/echo/fcm"), "{\"a\":1}", std::nullopt));
  auto r = faults.Requests().at(0);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.headers.at("content-type"), "application/json; charset=UTF-8");
  EXPECT_EQ(r.body, "{\"a\":1}");
  EXPECT_TRUE(log.Contains(LogType::Warning, faults.Url("/echo/fcm") + "{\"a\":1}"));
  EXPECT_FALSE(XWebManager::WebLoader()->DoHttpFcm(faults.Url("/500/fcm"), "x", "text/plain"));
  // The time-out reads 1000 in this text, where the messages of the loaders above read timeout_1.
  EXPECT_TRUE(log.Contains(LogType::Error,
                           "[DoHttpFcm] error | The remote server returned an error: (500) "
                           "InternalServerError. | timeout | 1000 | " +
                               faults.Url("/500/fcm")));
}

// The local file load reads directly or blocks on its own request; it never waits for a frame.
TEST_F(BlockingTest, LocalFileLoadNeedsNoFrame) {
  NginxServer nginx;
  const auto path = nginx.Dir() / "html" / "data.bin";
  // A plain path, a file URL and an http URL must give the same bytes, and the callback must have
  // run by the time the call returns, since no frame is run here.
  for (const std::string& url : {path.string(), "file://" + path.string(), nginx.Url("/data.bin")}) {
    Got got;
    XHttpBase::WWWLoadFile(url, got.Data());
    EXPECT_EQ(got.calls, 1) << url;
    EXPECT_EQ(got.webRet, 0);
    EXPECT_EQ(got.bytes, Pattern(0, 200'000));
    EXPECT_EQ(got.result.size(), 200'000u);
  }
  // A path inside the application package is read through the package layer.
  WriteFile(nginx.Dir() / "pkg" / "assets" / "p.bin", Pattern(5, 300));
  // The part after the exclamation mark is looked up below this folder; the archive named before
  // it is not created by the test.
  qvlib::SetPackagePath((nginx.Dir() / "pkg").string());
  Got packaged;
  XHttpBase::WWWLoadFile("jar:file:///data/app.apk!/assets/p.bin", packaged.Data());
  EXPECT_EQ(packaged.webRet, 0) << packaged.result;
  EXPECT_EQ(packaged.bytes, Pattern(5, 300));

  Got missing;
  XHttpBase::WWWLoadFile((nginx.Dir() / "nope").string(), missing.Data());
  EXPECT_EQ(missing.webRet, -1);
  EXPECT_TRUE(log.Contains(LogType::Error, "[WWWLoadFile] "));
  Got notFound;
  XHttpBase::WWWLoadFile(nginx.Url("/nope"), notFound.Data());
  EXPECT_EQ(notFound.webRet, -1);
  EXPECT_EQ(notFound.bytes, std::nullopt);

  Got async;
  // The coroutine kind, in contrast, is driven by frames and needs the wait below.
  manager->StartCoroutine(XHttpBase::WWWLoadFileAsync(nginx.Url("/data.bin"), async.Data()));
  ASSERT_TRUE(FramesUntil([&] { return async.calls > 0; }));
  EXPECT_EQ(async.bytes, Pattern(0, 200'000));
}

}  // namespace
