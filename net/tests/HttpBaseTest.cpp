// Shared helpers of the HTTP layer: time-out by size, retry message, time-stamp parameter, form
// parsing, content types, fragments and cache files.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/XEngineVarient.h"
#include "foundation/XFileUtil.h"
#include "net/XHttpCurl.h"
#include "net/XHttpWWW.h"
#include "net/tests/HttpSettings.h"

namespace {

// A positive time-out beats the size but is raised to the floor: 5 gives 10, and 12 stays 12 even
// for 10 MiB. Zero or a negative one is worked out from the length; the two large rows fit 50 KB
// per second rounded up, as 1024 / 50 = 20.48 gives 21 and 10240 / 50 = 204.8 gives 205.
TEST(HttpBase, TimeoutBySize) {
  // The settings changed below are statics shared by the whole process, so this scope object is
  // made before the first change and outlives the last.
  httptest::HttpSettingsScope restore;
  struct Case {
    int32_t timeout;
    int64_t length;
    int32_t expected;
  } cases[] = {{0, 0, 10},  {0, 108, 10},        {5, 0, 10},
               {30, 0, 30}, {0, 1'048'576, 21},  {0, 10'485'760, 205},
               {0, 1, 10},  {-3, 1'048'576, 21}, {12, 10'485'760, 12}};
  for (const auto& c : cases)
    EXPECT_EQ(XHttpBase::CalcHttpTimeoutByBytes(c.timeout, c.length), c.expected)
        << c.timeout << " " << c.length;
  // The rate and floor are read anew: a test may shorten every time-out.
  XHttpBase::DownTimeoutMin = 1;
  EXPECT_EQ(XHttpBase::CalcHttpTimeoutByBytes(0, 108), 1);
  XHttpBase::DownKBPerSec = 0;  // a script's nonsense rate falls back to the floor, no division by zero
  EXPECT_EQ(XHttpBase::CalcHttpTimeoutByBytes(0, 1'048'576), 1);
}

// Sizes are shown in KB rounded up, so 1025 bytes read 2k and 108 read 1k. The attempt number is
// capped at the maximum, and a negative maximum counts as 0: attempt 3 of -1 prints 0/0.
TEST(HttpBase, RetryMessage) {
  struct Case {
    int64_t length;
    int32_t index, max;
    const char* expected;
  } cases[] = {
      {0, 1, 0, "tip | err | cs_retry_0/0 | size_0k | timeout_20 | http://h/x"},
      {0, 1, 2, "tip | err | cs_retry_1/2 | size_0k | timeout_20 | http://h/x"},
      {1025, 2, 2, "tip | err | cs_retry_2/2 | size_2k | timeout_20 | http://h/x"},
      {108, 3, -1, "tip | err | cs_retry_0/0 | size_1k | timeout_20 | http://h/x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XHttpBase::FormatHttpRetryMsg("http://h/x", c.length, 20, "tip", "err", c.index, c.max),
              c.expected);
}

TEST(HttpBase, TimestampParameter) {
  httptest::HttpSettingsScope restore;
  // The field is searched as plain text in the whole URL, so bots=1 and a path holding ots= count
  // as stamped. Otherwise a question mark already present calls for an ampersand, even when it
  // ends the URL: a? becomes a?&ots= plus the digits.
  struct Case {
    const char* url;
    const char* sep;  // null: unchanged
  } cases[] = {{"http://h/a.xmf", "?"},        {"http://h/a?x=1", "&"},      {"http://h/a?ots=5", nullptr},
               {"http://h/a?bots=1", nullptr}, {"http://h/ots=/f", nullptr}, {"http://h/a?", "&"}};
  for (const auto& c : cases) {
    const std::string out = XHttpBase::FixUrlTimestamp(c.url);
    if (!c.sep) {
      EXPECT_EQ(out, c.url);
      continue;
    }
    const std::string head = std::string(c.url) + c.sep + "ots=";
    ASSERT_TRUE(out.starts_with(head)) << out;
    const std::string digits = out.substr(head.size());
    ASSERT_FALSE(digits.empty());
    EXPECT_NE(digits[0], '0');
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << out;
    const long long seconds = std::stoll(digits);
    // The stamp is Unix time in seconds; the slack covers the time that passes between the two
    // clock readings.
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr)), 5.0);
  }
  // The setting holds the equals sign too, and the search follows it: with t= a URL holding ?t=1
  // is left alone.
  XHttpBase::HttpFixTimestampField.Set("t=");
  EXPECT_EQ(XHttpBase::FixUrlTimestamp("http://h/?t=1"), "http://h/?t=1");
  EXPECT_TRUE(XHttpBase::FixUrlTimestamp("http://h/").starts_with("http://h/?t="));
}

TEST(HttpBase, HttpsTestAndProtocolSettings) {
  httptest::HttpSettingsScope restore;
  EXPECT_TRUE(XHttpBase::IsUrlHttps("https://h"));
  EXPECT_TRUE(XHttpBase::IsUrlHttps("HTTPS://h"));
  EXPECT_FALSE(XHttpBase::IsUrlHttps("http://h"));
  EXPECT_FALSE(XHttpBase::IsUrlHttps("http"));
  XHttpBase::SetSSL_HttpProtocol(11);
  EXPECT_EQ(XHttpBase::SSL_ProtocolVersion.load(), XHttpVersion::Http11);
  // 11 gives HTTP/1.1, while 12 ends as 1.0, like the 10 used in the next test.
  XHttpBase::SetSSL_HttpProtocol(12);
  EXPECT_EQ(XHttpBase::SSL_ProtocolVersion.load(), XHttpVersion::Http10);
  XHttpBase::SetSSL_SecurityProtocol(192);  // kept for the scripts; the floor of TLS 1.2 is the client's
  EXPECT_EQ(XHttpBase::SSL_SecurityProtocol.load(), 192);
  XHttpBase::SetDefaultConnectionLimit(0);
  EXPECT_EQ(XHttpBase::GetDefaultConnectionLimit(), 1);
  XHttpBase::SetDefaultConnectionLimit(7);
  EXPECT_EQ(XHttpBase::GetDefaultConnectionLimit(), 7);
}

// Only the caller's URL decides: a request sent to https after a time-stamp or a redirect gets
// nothing from an http caller URL.
TEST(HttpBase, HttpsSetUpGoesByTheCallersUrl) {
  httptest::HttpSettingsScope restore;
  // 1.0 is picked because an untouched request stays at 1.1; with 11 both outcomes would look
  // alike.
  XHttpBase::SetSSL_HttpProtocol(10);
  struct Case {
    const char* url;
    bool https;
  };
  for (const Case c : {Case{"https://h/a", true}, Case{"HTTPS://h/a", true}, Case{"http://h/a", false},
                       Case{"", false}}) {
    SCOPED_TRACE(c.url);
    XWebRequest async;
    // The request's own URL is https in each row, so a set-up that looked there instead of at
    // c.url would fail the last two rows.
    async.url = "https://h/a?ots=1";
    XHttpBase::OnMotorWebUrlBySSL(c.url, async);
    EXPECT_EQ(async.certificateHandler != nullptr, c.https);
    XHttpSyncRequest sync;
    sync.url = "https://h/a?ots=1";
    XHttpBase::OnHttpWebUrlBySSL(c.url, sync);
    EXPECT_EQ(sync.httpVersion, c.https ? XHttpVersion::Http10 : XHttpVersion::Http11);
  }
}

// Null and empty give an empty form, while nullopt means a malformed suffix: no question mark, or
// a piece without an equals sign, including the empty piece after a trailing ampersand. A piece is
// cut at its equals signs and the third part is dropped, so a=1?b=2 yields a with 1?b. Escapes
// stay undecoded and repeated keys are kept in order.
TEST(HttpBase, FormOfAPostSuffix) {
  using F = XWWWForm;
  struct Case {
    std::optional<std::string> suffix;
    std::optional<F> expected;
  } cases[] = {
      {std::nullopt, F{}},       {"", F{}},
      {"a=1", std::nullopt},     {"?a=1&b=2", F{{"a", "1"}, {"b", "2"}}},
      {"x?a=1&b", std::nullopt}, {"?a=1&", std::nullopt},
      {"?a=1=2", F{{"a", "1"}}}, {"?a=%20&a=2", F{{"a", "%20"}, {"a", "2"}}},
      {"?=1", F{{"", "1"}}},     {"?a=1?b=2", F{{"a", "1?b"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XHttpWWW::UrlToWWWForm(c.suffix), c.expected) << c.suffix.value_or("<null>");
}

// The text after the last dot decides, whatever its case, so e.png.bak is not an image. Both jpg
// spellings give image/jpg, which the upload test also expects on the wire.
TEST(HttpBase, ContentTypeByExtension) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"a.png", "image/png"},
               {"a.PNG", "image/png"},
               {"b.jpg", "image/jpg"},
               {"b.JPEG", "image/jpg"},
               {"c.gif", "image/gif"},
               {"d.txt", "application/octet-stream"},
               {"noext", "application/octet-stream"},
               {"e.png.bak", "application/octet-stream"}};
  for (const auto& c : cases) EXPECT_EQ(XHttpBase::ContentTypeOfFile(c.name), c.type) << c.name;
}

TEST(HttpBase, FragmentsAndCacheFiles) {
  using Frag = XHttpBase::Fragment;
  EXPECT_EQ(XHttpBase::MergeHttpStreamFrag(std::nullopt), nullptr);
  EXPECT_EQ(XHttpBase::MergeHttpStreamFrag(std::vector<Frag>{}), nullptr);
  auto a = std::make_shared<XBytes>(XBytes{1, 2});
  auto b = std::make_shared<XBytes>(XBytes{3});
  EXPECT_EQ(XHttpBase::MergeHttpStreamFrag(std::vector<Frag>{a}), a);  // the element itself
  auto merged = XHttpBase::MergeHttpStreamFrag(std::vector<Frag>{a, b, a});
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(*merged, (XBytes{1, 2, 3, 1, 2}));

  const auto dir = std::filesystem::temp_directory_path() / ("zelmora-cache-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "f.ucache").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // first read.
  std::ofstream(file) << "old contents";
  auto read = [&] {
    std::ifstream in(file, std::ios::binary);
    return XBytes((std::istreambuf_iterator<char>(in)), {});
  };
  // The counter is passed on from call to call and decides how the file is opened: at 0 the old
  // contents go, above 0 the bytes are appended. An empty list neither writes nor counts.
  int32_t writeCnt = 0;
  XHttpBase::SaveHttpCacheFile(file, std::vector<Frag>{}, writeCnt);
  EXPECT_EQ(writeCnt, 0);
  EXPECT_EQ(read().size(), 12u);  // untouched
  XHttpBase::SaveHttpCacheFile(file, std::vector<Frag>{a, b}, writeCnt);
  EXPECT_EQ(writeCnt, 1);
  EXPECT_EQ(read(), (XBytes{1, 2, 3}));  // emptied first, no byte-order mark
  XHttpBase::SaveHttpCacheFile(file, std::vector<Frag>{b}, writeCnt);
  EXPECT_EQ(writeCnt, 2);
  EXPECT_EQ(read(), (XBytes{1, 2, 3, 3}));
  std::filesystem::remove_all(dir);

  // The name runs from the last slash to the last dot of the whole URL. A query is not cut off
  // first, so in a.b.xmf?v=1.2 the last dot is the one inside the version and ?v=1 stays in the
  // file name.
  XEngineVarient::SetAppUpdateCachePath(std::string("/doc/ucache/"));
  EXPECT_EQ(XHttpBase::UrlToCacheFilePath("http://h/res/pak_3.xmf"), "/doc/ucache/pak_3.ucache");
  EXPECT_EQ(XHttpBase::UrlToCacheFilePath("http://h/res/a.b.xmf?v=1.2"), "/doc/ucache/a.b.xmf?v=1.ucache");
  EXPECT_EQ(XHttpBase::UrlToCacheFilePath("http://h/res/noext"), "/doc/ucache/noext.ucache");
}

}  // namespace
