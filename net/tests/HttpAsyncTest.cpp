// Asynchronous kinds: per-frame tasks on the web manager, against nginx and the fault server.
#include <filesystem>
#include <fstream>

#include "HttpTestWorld.h"
#include "engine/AssetBundle.h"
#include "engine/bundle/JetWriter.h"
#include "foundation/XFileUtil.h"

using namespace httptest;
using engine::LogType;

namespace {

// Runs XWebManager's asynchronous requests frame by frame and checks their callbacks, their log
// lines and what the servers received. A typical test starts requests, steps frames until each Got
// has counted a call, and then reads the outcome from it. FaultServer chooses its behaviour by the
// start of the path, such as /500 or /short, and its request record gives the number of attempts;
// NginxServer serves and stores real files. Retry limits and delays sit on the manager's loaders,
// so a test that needs other values sets them before starting its requests.
struct AsyncTest : WebWorld {
  FaultServer faults;
};

// Uses a bare world without the web fixture, so no manager exists. A request made then is ignored:
// its callback does not run, not even with a failure.
TEST(WebManagerAbsent, EntriesDoNothingAndTasksAreDropped) {
  engine::World world;
  Got got;
  XWebManager::HttpGetUrl("http://127.0.0.1:1/", false, got.Text());
  // The lambda captures nothing, so the task does not depend on the temporary lambda object that
  // made it.
  EXPECT_FALSE(XHttpBase::StartWebCoroutine([]() -> engine::Task { co_return; }()).IsRunning());
  world.StepFrames(3, 0.1);
  EXPECT_EQ(got.calls, 0);
  EXPECT_EQ(XWebManager::WebLoader(), nullptr);
}

TEST_F(AsyncTest, StartSettingsOfTheLoaders) {
  auto web = XWebManager::WebLoader();
  auto update = XWebManager::UpdateLoader();
  EXPECT_EQ(web->HttpRetryCountMax.load(), 0);
  // The limit counts attempts, not extra tries: 2 means two requests in all, and the web loader's
  // 0 still means one.
  EXPECT_EQ(update->HttpRetryCountMax.load(), 2);
  EXPECT_EQ(update->HttpStreamFragSize.load(), 1'048'576);
  EXPECT_EQ(update->HttpUploadFileTimeout.load(), 2);  // set by the fixture
  ASSERT_TRUE(manager->InitStart());                   // a second start replaces both
  EXPECT_NE(XWebManager::WebLoader(), web);
  EXPECT_EQ(XWebManager::WebLoader()->HttpRequestTimeout.load(), 20);
}

// The retry rule of the asynchronous family: attempts, texts and the single failure callback.
TEST_F(AsyncTest, TryGetRetryRule) {
  // The number of attempts is max(1, retryMax), so 0 and 1 both send one request. Only the tag
  // tells them apart: cs_retry_0/0 against cs_retry_1/1.
  struct Case {
    int32_t retryMax;
    int attempts;
    const char* tag;
  } cases[] = {
      {0, 1, "cs_retry_0/0"}, {1, 1, "cs_retry_1/1"}, {2, 2, "cs_retry_2/2"}, {3, 3, "cs_retry_3/3"}};
  for (const auto& c : cases) {
    log.Clear();
    // The server's record runs on through the loop, so each case needs its own path for its count
    // to start from zero.
    const std::string path = "/500/try" + std::to_string(c.retryMax);
    Got got;
    XWebManager::HttpTryGetUrl(faults.Url(path), c.retryMax, false, got.Text());
    ASSERT_TRUE(FramesUntil([&] { return got.calls > 0; }));
    // Extra frames give a wrong second callback the chance to show up before the count is checked.
    Frames(3);
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(faults.Count(path), c.attempts);
    EXPECT_EQ(got.webRet, -1);
    EXPECT_EQ(got.url, faults.Url(path));
    // The whole text is compared, so the order of its fields is fixed too: error kind, status
    // line, code, body, retry tag, size, time-out and address.
    EXPECT_EQ(got.result,
              std::string(" | ProtocolError | HTTP/1.1 500 InternalServerError | 500 | downText_boom | ") +
                  c.tag + " | size_0k | timeout_1 | " + faults.Url(path));
    EXPECT_EQ(Count(LogType::Warning, "CoHttpTryGetUrl  | ProtocolError"), c.attempts);
    // Every failed attempt logs a warning, while the error is logged once, for the last attempt.
    // With a limit of 0 there is no error line at all, only the warning.
    EXPECT_EQ(Count(LogType::Error, std::string("CoHttpTryGetUrl  | ProtocolError")),
              c.retryMax >= 1 ? 1 : 0);
  }
}

TEST_F(AsyncTest, GetThroughTheWebLoaderMakesOneAttemptAndTheRangeTaskTwo) {
  Got get;
  XWebManager::HttpGetUrl(faults.Url("/500/get"), true, get.Text());
  Got range;
  // Goes through the update loader, whose limit of 2 gives two attempts, while the GET above uses
  // the web loader and gets one.
  XWebManager::UpdateDownStream(faults.Url("/500/range"), 0, 108, 0, std::nullopt, range.Data());
  ASSERT_TRUE(FramesUntil([&] { return get.calls && range.calls; }));
  EXPECT_EQ(faults.Count("/500/get"), 1);
  EXPECT_EQ(faults.Count("/500/range"), 2);
  // The size in the text is not rounded down: a request for 108 bytes shows as size_1k.
  EXPECT_NE(range.result.find("cs_retry_2/2 | size_1k | timeout_1 | "), std::string::npos) << range.result;
  EXPECT_EQ(range.bytes, std::nullopt);
  EXPECT_EQ(Count(LogType::Warning, "CoHttpDownStream "), 2);
  EXPECT_EQ(Count(LogType::Error, "CoHttpDownStream "), 1);
  // The time-stamp parameter went out with the GET asked for it and with every download; not in the callback.
  for (const auto& r : faults.Requests()) EXPECT_NE(r.target.find("?ots="), std::string::npos) << r.target;
  EXPECT_EQ(get.url, faults.Url("/500/get"));
}

// A failure known at once (an invalid range) shows the frames: one per attempt, then the callback
// one frame after the last attempt.
TEST_F(AsyncTest, FailureCallbackComesOneFrameAfterTheLastAttempt) {
  for (int32_t m : {0, 1, 2}) {
    XWebManager::UpdateLoader()->HttpRetryCountMax = m;
    Got got;
    const int start = engine::Time::frameCount();
    // A length of 0 is an invalid range, so each attempt fails without any network wait and the
    // frame count becomes exact.
    XWebManager::UpdateDownStream(faults.Url("/range/x"), 0, 0, 0, "tip", got.Data());
    Frames(8);
    const int attempts = std::max(1, m);
    EXPECT_EQ(got.calls, 1);
    // For limits 0 and 1 there is one attempt and the callback comes 2 frames after the start; for
    // limit 2 there are two attempts and it comes after 3.
    EXPECT_EQ(got.frame - start, attempts + 1) << m;
    EXPECT_EQ(faults.Count("/range/x"), 0);
  }
}

TEST_F(AsyncTest, RetryDelayWaitsBetweenAttempts) {
  XWebManager::UpdateLoader()->HttpRetryDelayTime = 1.0f;
  Got got;
  const int start = engine::Time::frameCount();
  // A negative length is refused like a zero one, so nearly all the elapsed frames are delay.
  XWebManager::UpdateDownStream(faults.Url("/range/x"), 5, -1, 0, "tip", got.Data());
  Frames(80);  // 1/30 s each: one second of delay after each of the two attempts
  EXPECT_EQ(got.calls, 1);
  // Two delays of 30 frames make 60, and the two attempts plus the callback frame add 3. The delay
  // therefore also follows the last attempt and holds back the callback.
  EXPECT_GE(got.frame - start, 60 + 3);
}

TEST_F(AsyncTest, GetAndPostBodies) {
  Got ok;
  XWebManager::HttpGetUrl(faults.Url("/ok"), false, ok.Text());
  Got form;
  // The text after the question mark is taken as form fields and escaped, so the space arrives as
  // %20. The raw post below has no question mark and its text is sent unchanged.
  XWebManager::HttpPostUrl(faults.Url("/echo/form"), false, "x?a=1&b=x y", form.Text());
  Got raw;
  XWebManager::HttpPostUrl(faults.Url("/echo/raw"), false, "plain=1&b", raw.Text());
  ASSERT_TRUE(FramesUntil([&] { return ok.calls && form.calls && raw.calls; }));
  EXPECT_EQ(ok.webRet, 0);
  EXPECT_EQ(ok.result, "hello");
  EXPECT_EQ(form.result, "a=1&b=x%20y");
  EXPECT_EQ(raw.result, "plain=1&b");
  for (const auto& r : faults.Requests()) {
    // Leaves out the plain GET, which has neither the method nor the content type checked here.
    if (r.target.rfind("/echo", 0) != 0) continue;
    EXPECT_EQ(r.method, "POST");
    // Both posts carry the form type, including the one whose text was not parsed as a form.
    EXPECT_EQ(r.headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.target.find("ots="), std::string::npos);
  }
}

struct UploadTest : AsyncTest {
  // The process id keeps test programs running side by side out of each other's folder. `file` is
  // built from `dir`, so it has to stay declared after it.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zelmora-up-" + std::to_string(::getpid()));
  std::string file = (dir / "a.PNG").string();
  // These bytes are a pattern, not an image; the type image/png expected below can only come from
  // the extension, whose capitals must not matter.
  XBytes contents = Pattern(0, 70'000);
  std::vector<std::tuple<bool, uint64_t, int64_t, float>> rates;
  // The callback writes into this fixture's `rates`, so it must not be called after the test has
  // ended.
  XHttpDelegate::OnHttpUpRate Rate() {
    return [this](bool c, uint64_t p, int64_t b, float f) { rates.emplace_back(c, p, b, f); };
  }
  void SetUp() override {
    // The base set-up has to run as well, since this override hides it.
    AsyncTest::SetUp();
    WriteFile(file, contents);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(UploadTest, PutToNginxJoinsTheFolderAndReportsProgress) {
  NginxServer nginx;
  Got got;
  XWebManager::HttpUploadFile(nginx.Url("/up"), true, std::nullopt, file, "photos", "tip", got.Upload(),
                              Rate());
  ASSERT_TRUE(FramesUntil([&] { return got.calls > 0; }));
  EXPECT_EQ(got.webRet, 0) << got.result;
  EXPECT_EQ(got.result, "");
  // For a PUT the folder and file name are appended to the address, and the callback's fourth
  // value is that final address.
  EXPECT_EQ(got.fourth, nginx.Url("/up/photos/a.PNG"));
  std::ifstream in(nginx.Dir() / "up" / "photos" / "a.PNG", std::ios::binary);
  EXPECT_EQ(XBytes((std::istreambuf_iterator<char>(in)), {}), contents);
  // With a single report, front and back would be the same entry and the two checks below could
  // not both hold.
  ASSERT_GE(rates.size(), 2u);
  // A report holds a clear flag, bytes done, bytes left and the fraction. It starts at 0 done with
  // 70,000 left and ends at 70,000 done with none left.
  EXPECT_EQ(rates.front(), std::make_tuple(true, uint64_t{0}, int64_t{70'000}, 0.0f));
  EXPECT_EQ(rates.back(), std::make_tuple(false, uint64_t{70'000}, int64_t{0}, 1.0f));
}

TEST_F(UploadTest, MultipartFormCarriesTheFolderAndTheFile) {
  Got got;
  // The query of the suffix becomes form fields, here uid=7. The folder travels as a field as
  // well, so unlike the PUT the address stays as it was given.
  XWebManager::HttpUploadFile(faults.Url("/echo/up"), false, "u?uid=7", file, "photos", "tip", got.Upload(),
                              nullptr);
  ASSERT_TRUE(FramesUntil([&] { return got.calls > 0; }));
  EXPECT_EQ(got.webRet, 0);
  EXPECT_EQ(got.fourth, faults.Url("/echo/up"));
  const auto requests = faults.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& body = requests[0].body;
  EXPECT_TRUE(requests[0].headers.at("content-type").starts_with("multipart/form-data; boundary="));
  EXPECT_NE(body.find("name=\"uid\"\r\n\r\n7\r\n"), std::string::npos);
  EXPECT_NE(body.find("name=\"folder\"\r\n\r\nphotos\r\n"), std::string::npos);
  const std::string part = "name=\"ImgData\"; filename=\"a.PNG\"\r\nContent-Type: image/png\r\n\r\n";
  ASSERT_NE(body.find(part), std::string::npos);
  // The file's bytes begin right after the blank line of the part header. Taking exactly
  // contents.size() bytes leaves the closing boundary out of the comparison.
  EXPECT_EQ(body.substr(body.find(part) + part.size(), contents.size()),
            std::string(contents.begin(), contents.end()));
}

TEST_F(UploadTest, UploadsThatCannotSendTheFileFail) {
  Got noForm;
  // This suffix has no question mark, so there is no form to carry the file and the upload fails
  // before anything is sent, with response code 0.
  XWebManager::HttpUploadFile(faults.Url("/echo/noform"), false, "no-query", file, std::nullopt, "tip",
                              noForm.Upload(), nullptr);
  Got missing;
  XWebManager::HttpUploadFile(faults.Url("/echo/missing"), true, std::nullopt, (dir / "none.png").string(),
                              "", "tip", missing.Upload(), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return noForm.calls && missing.calls; }));
  EXPECT_EQ(noForm.webRet, -1);
  EXPECT_NE(noForm.result.find(" | a.PNG | no form in urlSuffix, file not sent | responseCode_0"),
            std::string::npos)
      << noForm.result;
  EXPECT_EQ(noForm.fourth, std::nullopt);
  EXPECT_EQ(missing.webRet, -1);
  EXPECT_TRUE(log.Contains(LogType::Error, "file lost in app |"));
  // Both failures are found locally, so neither request may reach the server.
  EXPECT_EQ(faults.Requests().size(), 0u);
}

TEST_F(UploadTest, PresignedPutTaskSendsDigestAndTypeWithSemicolon) {
  Got got;
  XWebManager::StartAWS_REST_TryUploadFile(faults.Url("/echo/aws"), file, std::nullopt, 0, got.Upload(),
                                           nullptr);
  ASSERT_TRUE(FramesUntil([&] { return got.calls > 0; }));
  EXPECT_EQ(got.webRet, 0);
  // The echo path returns the request body, so the result shows that the file arrived whole.
  EXPECT_EQ(got.result, std::string(contents.begin(), contents.end()));
  // For this task the fourth value is the content type, not the final address that HttpUploadFile
  // hands over.
  EXPECT_EQ(got.fourth, "image/png;");
  const auto r = faults.Requests().at(0);
  EXPECT_EQ(r.method, "PUT");
  EXPECT_EQ(r.headers.at("content-type"), "image/png;");
  // An MD5 digest has 16 bytes; 32 characters means it is sent as hexadecimal, where Base64 would
  // give 24.
  EXPECT_EQ(r.headers.at("content-md5").size(), 32u);
  EXPECT_EQ(r.headers.at("connection"), "close");

  // Retried twice against a failing server: the same time-out in every message.
  log.Clear();
  Got fail;
  XWebManager::StartAWS_REST_TryUploadFile(faults.Url("/500/aws"), file, "t", 2, fail.Upload(), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return fail.calls > 0; }));
  EXPECT_EQ(faults.Count("/500/aws"), 2);
  EXPECT_EQ(fail.webRet, -1);
  EXPECT_NE(fail.result.find("AWS REST UploadFile error | The remote server returned an error: (500) "
                             "InternalServerError. | 2000 | " +
                             faults.Url("/500/aws") +
                             " | StatusCode_InternalServerError | cs_retry_2/2 | size_0k | "
                             "timeout_2 | "),
            std::string::npos)
      << fail.result;
  EXPECT_EQ(Count(LogType::Warning, "Co AWS_REST_UploadFile t | AWS REST UploadFile error"), 2);
}

// ---- Downloads ----

TEST_F(AsyncTest, WholeAndRangedDownloadsFromNginx) {
  NginxServer nginx;
  Got whole;
  std::vector<bool> clears;
  XWebManager::HttpDownFile(nginx.Url("/data.bin"), "tip", 0, whole.Data(),
                            [&](bool c, uint64_t, int64_t, float) { clears.push_back(c); });
  Got head;
  XWebManager::UpdateDownStream(nginx.Url("/data.bin"), 0, 108, 0, std::nullopt, head.Data());
  Got middle;
  XWebManager::UpdateDownStream(nginx.Url("/data.bin"), 150'000, 10'000, 0, std::nullopt, middle.Data());
  // The three downloads are in progress together, so each callback must get the bytes of its own
  // request.
  ASSERT_TRUE(FramesUntil([&] { return whole.calls && head.calls && middle.calls; }));
  EXPECT_EQ(whole.webRet, 0);
  EXPECT_EQ(whole.result, "");
  EXPECT_EQ(whole.bytes, Pattern(0, 200'000));
  ASSERT_FALSE(clears.empty());
  EXPECT_TRUE(clears.front());
  EXPECT_EQ(head.bytes, Pattern(0, 108));
  EXPECT_EQ(middle.bytes, Pattern(150'000, 10'000));
  // A range past the end of the file is short: a failure, never success.
  Got past;
  // The file has 200,000 bytes, so its last offset is 199,999. The request asks up to 199,990 +
  // 100 - 1 = 200,089 and only 10 bytes exist.
  XWebManager::UpdateDownStream(nginx.Url("/data.bin"), 199'990, 100, 0, std::nullopt, past.Data());
  ASSERT_TRUE(FramesUntil([&] { return past.calls > 0; }));
  EXPECT_EQ(past.webRet, -1);
  EXPECT_NE(past.result.find("range answer does not match | asked bytes=199990-200089"), std::string::npos)
      << past.result;
}

// Each fault of a ranged answer: the outcome and the attempt's text.
TEST_F(AsyncTest, RangeTaskAgainstFaults) {
  // One attempt per case, so the texts carry cs_retry_0/0 and the slow case waits for its time-out
  // only once.
  XWebManager::UpdateLoader()->HttpRetryCountMax = 0;
  // The status alone does not decide: a connection dropped after a 200 fails, while a full body
  // sent in place of the range succeeds once bytes 100 to 299 are cut out of it.
  struct Case {
    const char* path;
    bool ok;
    const char* text;
  } cases[] = {
      {"/range/a", true, ""},
      {"/norange/a", true, ""},  // the whole body, cut to the asked range
      {"/long/a", true, ""},     // more than asked: only the asked bytes
      {"/short/a", false, "short body | 100 of 200 bytes"},
      {"/badrange/a", false, "range answer does not match"},
      {"/500/a", false, "responseCode_500"},
      {"/drop/a", false, "responseCode_200"},
      {"/slow/a", false, "timed out"},
  };
  // Sized once before any request starts, because the callbacks write into these elements and
  // growing the vector would move them.
  std::vector<Got> got(std::size(cases));
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < std::size(cases); ++i)
    XWebManager::UpdateDownStream(faults.Url(cases[i].path), 100, 200, 1, "tip", got[i].Data());
  ASSERT_TRUE(FramesUntil(
      [&] { return std::all_of(got.begin(), got.end(), [](const Got& g) { return g.calls > 0; }); }));
  // All cases are started before the first frame is stepped, so the total time follows the slowest
  // one and not the sum.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(got[i].webRet, cases[i].ok ? 0 : -1) << got[i].result;
    if (cases[i].ok) {
      EXPECT_EQ(got[i].bytes, Pattern(100, 200));
    } else {
      EXPECT_NE(got[i].result.find(cases[i].text), std::string::npos) << got[i].result;
      EXPECT_NE(got[i].result.find("cs_retry_0/0 | size_1k | timeout_1 | "), std::string::npos);
    }
  }
}

TEST_F(AsyncTest, BundleDownloadsHandOverTheLoadedBundleAndRetryWhatIsNoBundle) {
  NginxServer nginx;
  engine::jet::Writer writer("ui.jet");
  writer.AddText("hello.txt", {'h', 'i'});
  WriteFile(nginx.Dir() / "html" / "ui.jet", writer.Finish());
  // Got has no place for a bundle, so this test keeps its own record. The 99 is a start value that
  // neither expected outcome uses, so an unset result cannot pass.
  struct Bundled {
    int calls = 0;
    int32_t webRet = 99;
    std::string result;
    std::shared_ptr<engine::AssetBundle> bundle;
  } ok, bad;
  auto into = [](Bundled& b) {
    return [&b](const std::string&, int32_t webRet, const std::string& result,
                const std::shared_ptr<engine::AssetBundle>& bundle) {
      ++b.calls;
      b.webRet = webRet;
      b.result = result;
      b.bundle = bundle;
    };
  };
  int clears = 0;
  XWebManager::HttpDownBundle(nginx.Url("/ui.jet"), "ui", "tip", 0, into(ok),
                              [&](bool c, uint64_t, int64_t, float) { clears += c; });
  // The file is served without error but is not a bundle, so the failure comes from loading it and
  // not from the transfer.
  XWebManager::HttpDownBundle(nginx.Url("/data.bin"), "data", "tip", 1, into(bad), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return ok.calls && bad.calls; }));
  EXPECT_EQ(ok.webRet, 0);
  // On success the result text is the bundle name passed in, where a plain file download gives an
  // empty text.
  EXPECT_EQ(ok.result, "ui");
  ASSERT_NE(ok.bundle, nullptr);
  EXPECT_TRUE(ok.bundle->Contains("hello.txt"));
  // Only reports with the clear flag set add to this count, so progress reports do not disturb it.
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(bad.webRet, -1);
  EXPECT_EQ(bad.bundle, nullptr);
  EXPECT_NE(bad.result.find("the download is not an asset bundle | responseCode_200"), std::string::npos)
      << bad.result;
  // A limit of 1 allows a single attempt, hence a single warning.
  EXPECT_EQ(Count(LogType::Warning, "CoHttpDown Bundle tip | "), 1);
  ok.bundle->Unload(true);
}

TEST_F(AsyncTest, WholeFileRetryReportsRateOnlyOnTheFirstAttempt) {
  int clears = 0;
  Got got;
  XWebManager::HttpDownFile(faults.Url("/500/f"), "tip", 2, got.Data(),
                            [&](bool c, uint64_t, int64_t, float) { clears += c; });
  ASSERT_TRUE(FramesUntil([&] { return got.calls > 0; }));
  EXPECT_EQ(faults.Count("/500/f"), 2);
  // Two requests went out but the rate was cleared once, so the retry does not set the progress
  // display back to zero.
  EXPECT_EQ(clears, 1);
  EXPECT_NE(got.result.find("HTTP/1.1 500 InternalServerError | responseCode_500 | cs_retry_2/2"),
            std::string::npos)
      << got.result;
  EXPECT_EQ(Count(LogType::Warning, "CoHttpDownFile tip | "), 2);
}

TEST_F(AsyncTest, DestroyedManagerStopsItsRequestsWithoutCallbacks) {
  Got got;
  XWebManager::HttpGetUrl(faults.Url("/slow/d"), false, got.Text());
  // Waits until the server has the request, so that the manager is destroyed with a transfer
  // really in progress.
  ASSERT_TRUE(FramesUntil([&] { return faults.Count("/slow/d") == 1; }));
  engine::DestroyImmediate(root);
  // Gives a leftover task or callback some frames in which to show itself.
  Frames(3);
  EXPECT_EQ(got.calls, 0);
  EXPECT_EQ(XWebManager::Instance(), nullptr);
}

TEST_F(AsyncTest, MiniGameBundleDownloadNeverCallsBack) {
  XWebManager::WxMiniDownBundle(faults.Url("/ok"), "b.jet", std::nullopt, 1);
  EXPECT_EQ(manager->RunningCoroutineCount(), 2);  // the poll and the task
  Frames(2);
  // The task has ended and only the poll is left, yet no request was sent.
  EXPECT_EQ(manager->RunningCoroutineCount(), 1);
  EXPECT_EQ(faults.Requests().size(), 0u);
}

}  // namespace
