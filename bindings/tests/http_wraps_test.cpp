// The HTTP layer's classes as the scripts see them: every listed name under its script name and
// nothing more, the loaders' settings, and script functions turned into the loader's callbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "bindings/HttpWraps.h"
#include "bindings/tests/ScriptWrapsFixture.h"
#include "net/XHttpBase.h"
#include "net/tests/HttpSettings.h"

namespace {

namespace fs = std::filesystem;
using wrapstest::Words;

// Checks the HTTP bindings: the exact set of names, the settings scripts may change, the HTTPS
// set-up of requests, callbacks made from Lua functions and where cache files may be written.
// Tables of names are merged per class and compared with what the fixture's Offered reports, while
// delegate constructors are listed by a small Lua probe. The other tests run a script and read its
// globals, or fetch a delegate from the Lua stack and call it from C++. No web server is involved;
// loads use local files in the fixture's folders.
struct Listed {
  const char* cls;
  const char* kind;
  const char* names;
};
// A class may take several rows, one per kind of member. The kind text is a lookup key in the name
// test, so a new kind has to be added to the map there as well.
const Listed kListed[] = {
    {"XWebManager", "functions", "InitStart"},
    {"XWebManager", "static functions",
     "HttpTryGetUrl HttpGetUrl HttpPostUrl HttpUploadFile AWS_REST_TryUploadFile StartAWS_REST_TryUploadFile "
     "WxMiniDownBundle HttpDownBundle HttpDownFile ThreadDownFile UpdateDownStream UpdateDownStreamSync"},
    {"XWebManager", "static read-write", "WebLoader UpdateLoader"},
    {"XWebManager", "static read-only", "Instance"},
    {"XHttpWWW", "new", "New"},
    {"XHttpWWW", "functions",
     "DoHttpTryGetUrl DoHttpGetUrl DoHttpPostUrl DoHttpFcm DoHttpUploadFile StartAWS_REST_TryUploadFile "
     "DoAWS_REST_TryUploadFile AWS_REST_UploadFile DoWxMiniDownBundle DoHttpDownBundle DoHttpDownFile "
     "ThreadTryDownFile HttpTryDownStreamSync DoHttpDownStream"},
    {"XHttpBase", "new", "New"},
    {"XHttpBase", "static functions",
     "StartWebCoroutine SetDefaultConnectionLimit SetSSL_SecurityProtocol SetSSL_HttpProtocol IsUrlHttps "
     "IsWebRequestError FormatWebRequestError OnMotorWebUrlBySSL OnHttpWebUrlBySSL CalcHttpTimeoutByBytes "
     "FormatHttpRetryMsg FixUrlTimestamp WWWLoadFile WWWLoadFileAsync MergeHttpStreamFrag SaveHttpCacheFile "
     "UrlToCacheFilePath"},
    {"XHttpBase", "read-write",
     "HttpConnectTimeout HttpRequestTimeout HttpUploadFileTimeout HttpDownFileTimeout HttpRetryCountMax "
     "HttpRetryDelayTime HttpNeedProgress HttpStreamFragSize"},
    {"XHttpBase", "static read-write",
     "SSL_SecurityProtocol SSL_ProtocolVersion WWWDownFileTimeout HttpFixTimestampField HttpUseContinue "
     "DownHttpContinue DownKBPerSec DownTimeoutMin DownThreadFrameMs"},
};
constexpr const char* kDelegates =
    "OnHttpGetUrl OnHttpPostUrl OnHttpUploadFile OnHttpUpRate OnHttpRetry OnHttpDownBundle OnHttpDownRate "
    "OnHttpDownFile "
    "OnHttpDownStream OnHttpDownProgress";
// Lists each delegate entry with its Lua type. pairs has no fixed order, so the list is sorted to
// make the text repeatable.
constexpr const char* kProbe = R"lua(
function ctors()
  local out = {}
  for k, v in pairs(Tovrin.XHttpDelegate) do out[#out + 1] = k .. ":" .. type(v) end
  table.sort(out)
  return table.concat(out, " ")
end
)lua";

struct HttpWraps : wrapstest::ScriptWrapsFixture {
  httptest::HttpSettingsScope settings;  // the scripts below change process-wide settings and loaders
  // The base is constructed first, so the Lua state already exists when the probe is loaded into
  // it.
  HttpWraps() : ScriptWrapsFixture("httpwraps") { state.DoString(kProbe); }
};

TEST_F(HttpWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Translates the kinds used in the table into Offered's codes; constructors and both sorts of
  // function all count as f.
  static const std::map<std::string, std::string> kOfferedAs = {
      {"new", "f"},         {"functions", "f"},           {"static functions", "f"},
      {"read-write", "rw"}, {"static read-write", "srw"}, {"static read-only", "sr"}};
  std::map<std::string, std::map<std::string, std::string>> expected;
  // Rows of the same class are merged before any comparison, since Offered reports a class as a
  // whole. An unknown kind makes at() throw, so a typing mistake in the table cannot pass
  // unnoticed.
  for (const Listed& l : kListed)
    for (const std::string& name : Words(l.names)) expected[l.cls][name] = kOfferedAs.at(l.kind);
  for (const auto& [cls, names] : expected) {
    EXPECT_EQ(Offered(cls), names) << cls;
  }
  // Compared as sets of name:type, so an entry that exists but is not a function fails just like a
  // missing or extra one.
  std::set<std::string> want;
  for (const std::string& d : Words(kDelegates)) want.insert(d + ":function");
  std::set<std::string> got;
  for (const std::string& d : Words(Call("ctors"))) got.insert(d);
  EXPECT_EQ(got, want);
}

TEST_F(HttpWraps, ScriptsReadAndWriteTheLoaderAndProcessSettings) {
  state.DoString(R"(
    local B = Tovrin.XHttpBase
    w = Tovrin.XHttpWWW.New()
    w.HttpConnectTimeout = 3
    w.HttpRetryDelayTime = 0.5
    w.HttpNeedProgress = true
    B.DownKBPerSec = 77
    B.HttpFixTimestampField = "t="
    B.SSL_ProtocolVersion = 11
    v11 = B.SSL_ProtocolVersion
    B.SSL_ProtocolVersion = 5
    v5 = B.SSL_ProtocolVersion
    got = w.HttpConnectTimeout .. "/" .. w.HttpRetryDelayTime .. "/" .. tostring(w.HttpNeedProgress) .. "/" ..
          w.HttpRequestTimeout .. "/" .. B.DownKBPerSec
    stamped = B.FixUrlTimestamp("http://h/a?x=1")
    kept = B.FixUrlTimestamp("http://h/a?t=5")
    Tovrin.XWebManager.WebLoader = w)");
  // 20 is the request timeout the script never set; the other four values are those it wrote.
  EXPECT_EQ(Global("got"), "3/0.5/true/20/77");
  EXPECT_EQ(XHttpBase::DownKBPerSec.load(), 77);
  EXPECT_EQ(Global("v11"), "11");
  EXPECT_EQ(Global("v5"), "10");  // only the two versions the client speaks are stored
  // The stamp's value is not known beforehand, so only the start is compared: rfind with position
  // 0 acts as a prefix test. The URL already has a query, so the field is joined with an
  // ampersand.
  EXPECT_EQ(Global("stamped").rfind("http://h/a?x=1&t=", 0), 0u) << Global("stamped");
  // The URL already carries the t= field, so it comes back unchanged.
  EXPECT_EQ(Global("kept"), "http://h/a?t=5");
  // No web manager lives: the loader slots stay empty and the entries do nothing.
  EXPECT_EQ(Global("Tovrin.XWebManager.Instance"), "nil");
}

// Scripts hand their own request objects to the HTTPS set-up, which goes by the URL it is given;
// no script can take a request's certificate check away or give it one of its own.
TEST_F(HttpWraps, TheHttpsSetUpTakesScriptRequestsAndNeverLosesVerification) {
  // Each URL gets fresh request objects, so no result can leak from one to the next. The version
  // is set to 10 first, which differs from the 11 a new synchronous request shows, making it
  // visible whether the set-up touched the request.
  state.DoString(R"(
    local B = Tovrin.XHttpBase
    B.SSL_ProtocolVersion = 10
    local out = {}
    for _, url in ipairs({"https://h/a", "HTTPS://h/a", "http://h/a"}) do
      local async, sync = Engine.WebRequest.New(), System.HttpRequest.New()
      async.url = url
      B.OnMotorWebUrlBySSL(url, async)
      B.OnHttpWebUrlBySSL(url, sync)
      out[#out + 1] = tostring(async.certificateHandler ~= nil) .. "/" .. sync.protocolVersion
    end
    got = table.concat(out, " ")
    local r = Engine.WebRequest.New()
    B.OnMotorWebUrlBySSL("https://h/", r)
    kept = pcall(function() r.certificateHandler = nil end)
    checked = tostring(r.certificateHandler ~= nil)
    unsent = tostring(B.IsWebRequestError(r)) .. " " .. B.FormatWebRequestError(r))");
  // The scheme is matched without regard to case: both https forms get a certificate handler and
  // version 10, while plain http gets no handler and stays at 11.
  EXPECT_EQ(Global("got"), "true/10 true/10 false/11");
  // Assigning nil raises an error, which pcall turns into false; the next check shows that the
  // handler is still in place.
  EXPECT_EQ(Global("kept"), "false");
  EXPECT_EQ(Global("checked"), "true");
  EXPECT_EQ(Global("unsent"), "false InProgress |  | 0");
  // Neither the function's name nor the type passed in contains "WebRequest", so the message has
  // to name the type that was expected.
  EXPECT_NE(Error("Tovrin.XHttpBase.OnMotorWebUrlBySSL('https://h/', System.HttpRequest.New())")
                .find("WebRequest"),
            std::string::npos);
}

TEST_F(HttpWraps, AScriptFunctionBecomesTheLoadersCallback) {
  // The length 3 is given explicitly because a plain C string would end at the zero byte. The
  // temporary stream closes at the end of the statement, so the file is complete before the script
  // loads it.
  std::ofstream(base / "root/f.bin", std::ios::binary) << std::string("a\0b", 3);
  SetGlobal("file", (base / "root/f.bin").string());
  // Callbacks are accepted as a bare function, as one wrapped by its delegate constructor, or as
  // nil. The globals are read right after the script without a world step, so the callbacks must
  // have run by then.
  state.DoString(R"(
    local B = Tovrin.XHttpBase
    B.WWWLoadFile(file, function(url, ret, result, bytes)
      ok = ret .. "/" .. bytes.Length .. "/" .. bytes[2] .. "/" .. tostring(url == file) end)
    B.WWWLoadFile(file .. ".missing", Tovrin.XHttpDelegate.OnHttpDownFile(function(url, ret, result, bytes)
      missing = ret .. "/" .. bytes.Length end))
    B.WWWLoadFile(file, nil)  -- no callback: nothing to call
    retry = Tovrin.XHttpDelegate.OnHttpRetry(function(ret, msg) return ret == -1 and msg == "again" end)
    noop = Tovrin.XHttpDelegate.OnHttpRetry(nil))");
  // Code 0, three bytes, the zero byte in the middle (index 2 when counting from 1), and the same
  // path that was asked for.
  EXPECT_EQ(Global("ok"), "0/3/0/true");
  // A failed load still passes a byte array, with length 0, so a callback can read Length without
  // a nil check.
  EXPECT_EQ(Global("missing"), "-1/0");
  // The two values pushed by lua_getglobal below are not popped by the test itself, hence the
  // guard.
  script::StackGuard guard(L);
  lua_getglobal(L, "retry");
  // The cast is unchecked: it relies on the script having built this global with the OnHttpRetry
  // constructor.
  auto retry = std::static_pointer_cast<bindings::HttpDelegate::OnHttpRetry>(script::DelegateAt(L, -1));
  ASSERT_TRUE(retry);
  EXPECT_TRUE((*retry)(-1, "again"));
  EXPECT_FALSE((*retry)(0, "again"));
  lua_getglobal(L, "noop");
  auto noop = std::static_pointer_cast<bindings::HttpDelegate::OnHttpRetry>(script::DelegateAt(L, -1));
  ASSERT_TRUE(noop);
  EXPECT_FALSE((*noop)(-1, "again"));  // the no-op default answers false
}

TEST_F(HttpWraps, CacheFilesOfScriptsStayInTheWritableFolders) {
  // The same call is made for a path under the root folder and for one outside it; the returned
  // counts tell which write took place.
  state.DoString(R"(
    local B = Tovrin.XHttpBase
    merged = B.MergeHttpStreamFrag({"ab", "cd"})
    local n = B.SaveHttpCacheFile(root .. "/c.bin", {"ab", "cd"}, 0)
    written = n  -- the write count comes back as the result
    local m = B.SaveHttpCacheFile(outside .. "/c.bin", {"ab"}, 0)
    refused = m)");
  EXPECT_EQ(Global("merged"), "abcd");
  // Two fragments make one file, and the count is 1: it counts neither fragments nor bytes.
  EXPECT_EQ(Global("written"), "1");
  std::ifstream in(base / "root/c.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcd");
  EXPECT_EQ(Global("refused"), "0");
  // The count of 0 alone would not prove that nothing was written, so the disk is checked too.
  EXPECT_FALSE(fs::exists(base / "outside/c.bin"));
}

}  // namespace
