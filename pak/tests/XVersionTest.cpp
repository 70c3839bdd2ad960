/*
 * Checks version numbers as text, as string-valued JSON records and as files on disk. The first
 * two tests work on values in memory, though the second also sets the engine's data path, which
 * decides the counter a build step raises. The tests on the fixture write into a folder of their
 * own, then compare raw bytes or read back through a second object, so a field that is never
 * stored can't pass by still being in memory. Failing input is checked for its return value and
 * for leaving earlier fields untouched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Log.h"
#include "foundation/XFileUtil.h"
#include "pak/XVersion.h"

namespace fs = std::filesystem;

namespace {

// The project folder is the engine's data folder without its last part.
void UseDataPath(const fs::path& dataPath) {
  // The version calls below take no folder argument, so a test has to set this path before
  // AddBuildVersion or UpdatePakVersion runs.
  engine::ApplicationOptions options;
  options.dataPath = dataPath.string();
  engine::Application::Configure(options);
}

// Binary mode keeps the bytes exact for comparison. A file that can't be opened yields an empty
// string rather than an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class VersionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart; the remove_all that follows clears what
    // an earlier run with the same id may have left.
    mDir = fs::path(::testing::TempDir()) / ("xver_" + std::to_string(::getpid()));
    fs::remove_all(mDir);
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }
  std::string Path(const char* name) const { return (mDir / name).string(); }
  fs::path mDir;
};

TEST(XVersionText, FillCompareFormat) {
  XVersion v;
  v.minor = 9;
  // Three pieces fill major, build and revision and skip minor, so the 9 set above survives.
  // FormatVersion prints the same three fields, giving 1.2.3 again.
  v.FillVersionByString("1.2.3");
  EXPECT_EQ((std::vector<int>{v.major, v.minor, v.build, v.revision}), (std::vector<int>{1, 9, 2, 3}));
  EXPECT_EQ(v.FormatVersion(), "1.2.3");
  v.buildtime = "20260102030405";
  EXPECT_EQ(v.FormatFullVersion(), "1.2.3 (20260102030405)");
  // From four pieces on, the second one goes to minor: 1, 5, 2, 7. The fifth piece, 99, is
  // ignored.
  v.FillVersionByString("1.5.2.7.99");
  EXPECT_EQ((std::vector<int>{v.major, v.minor, v.build, v.revision}), (std::vector<int>{1, 5, 2, 7}));
  v.FillVersionByString(" +4 .6");  // two pieces: only the text changes
  EXPECT_EQ(v.versionString, " +4 .6");
  EXPECT_EQ(v.major, 1);
  v.FillVersionByString(std::nullopt);
  EXPECT_EQ(v.versionString, " +4 .6");
  XVersion w;
  w.major = 5;
  EXPECT_THROW(w.FillVersionByString("7..3"), std::invalid_argument);
  EXPECT_EQ(w.major, 7);  // set before the empty middle piece failed
  EXPECT_THROW(w.FillVersionByString("1.x.3"), std::invalid_argument);

  auto make = [](int a, int b, int c, int d, int code) {
    XVersion x;
    x.major = a, x.minor = b, x.build = c, x.revision = d, x.code = code;
    return x;
  };
  struct Case {
    XVersion a, b;
    int want;
  };
  const Case cases[] = {{make(1, 0, 2, 3, 0), make(1, 0, 2, 4, 0), -1},
                        {make(1, 0, 2, 3, 0), make(1, 0, 2, 3, 0), 0},
                        {make(1, 0, 2, 3, 5), make(1, 0, 2, 3, 4), 1},
                        {make(2, 0, 0, 0, 0), make(1, 9, 9, 9, 0), 1},
                        {make(-1, 0, 0, 0, 0), make(0, 0, 0, 0, 0), -1}};
  for (const Case& c : cases) EXPECT_EQ(c.a.IsSameVersion(c.b), c.want);
}

TEST(JsonVersionRecords, TextsAndCounters) {
  const fs::path root = fs::path(::testing::TempDir()) / ("jver_" + std::to_string(::getpid()));
  EXPECT_EQ(JsonVersion_pak::GetVerInt(std::nullopt), 0);
  EXPECT_EQ(JsonVersion_pak::GetVerInt(""), 0);
  EXPECT_EQ(JsonVersion_pak::GetVerInt("x"), 0);
  EXPECT_EQ(JsonVersion_pak::GetVerInt("12"), 12);
  JsonVersion_app app;
  EXPECT_EQ(app.ToJson(), R"({"major":"1","minor":"0","build":"0","revision":"0","code":"0","time":""})");
  // With master in the path, the step raises build from 0 to 1, and code along with it. The branch
  // path further down raises revision instead and leaves build at 0.
  UseDataPath(root / "master/proj/Assets");
  app.AddBuildVersion();
  EXPECT_EQ(app.build, "1");
  EXPECT_EQ(app.code, "1");
  EXPECT_EQ(app.time->size(), 14u);
  UseDataPath(root / "src/branch/game/Assets");
  JsonVersion_pak pak;
  pak.AddBuildVersion();
  EXPECT_EQ(pak.revision, "1");
  EXPECT_EQ(pak.build, "0");
  pak.time = "T";
  EXPECT_EQ(pak.FormatFullVersion(), "1.0.1 (T)");
  fs::remove_all(root);
  // Keys absent from the text keep their defaults, so minor stays "0" here.
  auto loaded = JsonVersion_app::LoadFromJson(R"({"major":"3","time":"X"})");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->major, "3");
  EXPECT_EQ(loaded->minor, "0");
  EXPECT_FALSE(JsonVersion_app::LoadFromJson(""));
  engine::LogCapture log;
  EXPECT_FALSE(JsonVersion_app::LoadFromJson(R"({"major":3})"));  // values are texts
  EXPECT_FALSE(JsonVersion_app::LoadFromJson("[1"));
  EXPECT_TRUE(log.Contains("json decode error = "));
}

TEST_F(VersionFiles, PakVersionFileIsCompactOrderedTextJsonAndRoundTrips) {
  XPakVersion v(Path("pakver.json"));
  v.major = 2, v.minor = 1, v.build = 30, v.revision = 4, v.buildtimestamp = 77;
  v.buildtime = "20260102030405";
  v.pakFileId = 0, v.pakFileCnt = 3, v.pakBlockCnt = 500, v.pakPartId = 0, v.pakMd5 = "abc";
  v.code = 9;
  ASSERT_TRUE(v.WritePakVersion());
  EXPECT_EQ(ReadAll(mDir / "pakver.json"),
            R"({"version":{"major":"2","minor":"1","build":"30","revision":"4","time":"20260102030405"},)"
            R"("pak":{"file":"0","filecount":"3","fileblock":"500","part":"0","md5":"abc"}})");
  XPakVersion r(Path("pakver.json"));
  // Preset to a value other than the 77 in v, so the check below can tell an untouched field from
  // one that was read.
  r.buildtimestamp = 5;
  ASSERT_TRUE(r.ReadPakVersion());
  EXPECT_EQ(r.FormatFullVersion(), "2.30.4 (20260102030405)");
  EXPECT_EQ((std::vector<int>{r.minor, r.pakFileCnt, r.pakBlockCnt, r.code}), (std::vector<int>{1, 3, 500, 0}));
  EXPECT_EQ(r.pakMd5, "abc");
  EXPECT_EQ(r.buildtimestamp, 5u);  // not stored in the file
  // Holds although code (0 against 9) and buildtimestamp (5 against 77) differ between the two
  // objects.
  EXPECT_TRUE(r.IsSamePak(v));
  // Only the final file remains in the folder: written through a temporary file and a rename.
  EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1);

  // A version without an MD5 (a pak head's) still writes a text.
  XPakVersion none(Path("none.json"));
  ASSERT_TRUE(none.WritePakVersion());
  EXPECT_NE(ReadAll(mDir / "none.json").find(R"("md5":"")"), std::string::npos) << ReadAll(mDir / "none.json");
  EXPECT_TRUE(XPakVersion(Path("none.json")).ReadPakVersion());
}

TEST_F(VersionFiles, DamagedOrMissingVersionFilesAnswerFalseAndChangeNothing) {
  engine::LogCapture log;
  XPakVersion v(Path("pakver.json"));
  EXPECT_FALSE(v.ReadPakVersion());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "can't find pak version"));
  XAppVersion a(Path("appver.json"));
  EXPECT_FALSE(a.ReadAppVersion());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "can't find app version"));

  // In order: no text, an unclosed object, an array at the top, trailing letters after a number, a
  // bare number where text is required, text where an object is required, and a value beyond the
  // range of a 32-bit int.
  const char* bad[] = {"", "{", "[]", R"({"version":{"major":"1x"}})", R"({"version":{"major":2}})",
                       R"({"version":"1"})", R"({"version":{"minor":"99999999999"}})"};
  for (const char* text : bad) {
    XPakVersion p;
    // A preset major shows that a failed read doesn't leave a half-filled version behind.
    p.major = 7;
    EXPECT_FALSE(p.ReadPakVersion(std::nullopt, std::string(text))) << text;
    EXPECT_EQ(p.major, 7) << text;
    XAppVersion q;
    q.major = 7;
    EXPECT_FALSE(q.ReadAppVersion(std::nullopt, std::string(text))) << text;
    EXPECT_EQ(q.major, 7) << text;
  }
  // An empty file (as CreatePakVersion leaves it) is unparsable, hence false.
  v.CreatePakVersion();
  EXPECT_TRUE(fs::exists(mDir / "pakver.json"));
  EXPECT_FALSE(v.ReadPakVersion());
  // Writers answer the real result: a folder where the file should be cannot be replaced.
  fs::create_directories(mDir / "taken.json" / "x");
  XPakVersion w(Path("taken.json"));
  EXPECT_FALSE(w.WritePakVersion());
  XAppVersion wa(Path("taken.json"));
  EXPECT_FALSE(wa.WriteAppVersion());
}

TEST_F(VersionFiles, AppVersionFileAndRewrite) {
  XAppVersion a(Path("appver.json"));
  a.FillVersionByString("1.2.3.4");
  a.code = 57;
  ASSERT_TRUE(a.WriteAppVersion());
  EXPECT_EQ(ReadAll(mDir / "appver.json"),
            R"({"version":{"major":"1","minor":"2","build":"3","revision":"4","code":"57","str":"1.2.3.4"}})");
  XAppVersion b(Path("appver.json"));
  ASSERT_TRUE(b.ReadAppVersion());
  // The result is an ordering, so 0 means equal; IsSameVersionString below answers a plain bool.
  EXPECT_EQ(b.IsSameVersion(a), 0);
  EXPECT_TRUE(b.IsSameVersionString(a));
  const std::string bytes = ReadAll(mDir / "appver.json");
  XAppVersion c;
  // The span only views the local string, which has to stay alive during the call.
  EXPECT_TRUE(c.ReadAppVersionBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  EXPECT_EQ(c.code, 57);

  XPakVersion local(Path("pakver.json"));
  XPakVersion remote;
  remote.major = 3, remote.build = 8, remote.revision = 1, remote.buildtime = "T1", remote.pakMd5 = "m";
  remote.pakFileCnt = 2;
  engine::LogCapture log;
  // Takes over the remote's fields and writes them to local's own path; remote was built without
  // one. Reading through a third object proves they reached the disk.
  EXPECT_TRUE(local.RewritePakVersion(remote));
  EXPECT_EQ(local.FormatFullVersion(), "3.8.1 (T1)");
  EXPECT_EQ(local.pakMd5, "m");
  EXPECT_EQ(local.pakFileCnt, 2);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "PakVer | Local_New = 3.8.1 (T1)"));
  XPakVersion again(Path("pakver.json"));
  EXPECT_TRUE(again.ReadPakVersion());
  EXPECT_EQ(again.FormatFullVersion(), "3.8.1 (T1)");

  UseDataPath(mDir / "p/master/game/Assets");
  // The master path set just before makes this raise build from 8 to 9. The arguments 4, 100 and
  // idx land in pakFileCnt, pakBlockCnt and pakMd5, and a fresh 14-character time replaces T1.
  EXPECT_TRUE(local.UpdatePakVersion(0, 4, 100, 0, std::string("idx")));
  XPakVersion updated(Path("pakver.json"));
  ASSERT_TRUE(updated.ReadPakVersion());
  EXPECT_EQ(updated.build, 9);
  EXPECT_EQ(updated.pakFileCnt, 4);
  EXPECT_EQ(updated.pakBlockCnt, 100);
  EXPECT_EQ(updated.pakMd5, "idx");
  EXPECT_EQ(updated.buildtime.size(), 14u);
}

}  // namespace
