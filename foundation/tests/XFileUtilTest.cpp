/*
 * Runs XFileUtil and XPathGuard against real files in temporary folders and compares results, file
 * contents and log messages with exact expectations. Small helpers create files, set their ages
 * and read them back, and a shared fixture tree serves the tests for collecting, finding and
 * copying. Listings are mostly sorted before they are compared, because the file system returns
 * entries in no fixed order. Some tests change state that belongs to the whole process, such as
 * the file-size limit, the read limit or HOME, and put it back so that later tests do not inherit
 * it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/Application.h"
#include "engine/World.h"
#include "engine/Log.h"
#include "foundation/XFileUtil.h"
#include "foundation/XPathGuard.h"

namespace fs = std::filesystem;
using F = XFileUtil;

namespace {

// The Show overloads turn results into text so that one table can hold functions of different
// return types. A bare string literal would pick this bool overload, because pointer to bool is a
// better match than a conversion to optional.
std::string Show(bool b) { return b ? "true" : "false"; }
// The marker keeps a missing value apart from an empty string in the expected column.
std::string Show(const std::optional<std::string>& s) { return s ? *s : "<null>"; }

// Owns a uniquely named folder for one test and removes it with everything inside when the object
// goes out of scope, also when an ASSERT leaves the test early.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "xfileutil-XXXXXX").string();
    mPath = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // The error_code overload reports a failed cleanup without throwing, since an exception
    // leaving a destructor would end the process.
    std::error_code ec;
    fs::remove_all(mPath, ec);
  }
  const std::string& path() const { return mPath; }
  // Joins text only and creates nothing, so it also serves for paths that are meant to be missing.
  std::string operator/(std::string_view rel) const { return mPath + "/" + std::string(rel); }

 private:
  std::string mPath;
};

// Makes missing parent folders and replaces earlier content. The stream is a temporary that closes
// at the end of its statement, so the bytes are written out before the function returns.
void Touch(const std::string& path, std::string_view content = "x") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Reads raw bytes, so byte order marks and zero bytes stay visible to the comparison. A missing
// file reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

XStringList Sorted(XStringList v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Lists the direct children only, files and folders alike, which also exposes leftover temporary
// or side files.
XStringList Names(const std::string& dir) {
  XStringList out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return Sorted(out);
}

// Explicit modification times: a fixed base a day ago plus whole seconds.
void SetTime(const std::string& path, int secondsAfterBase) {
  // The base is computed once per process, so equal offsets give exactly equal times in every
  // call. Rounding to whole seconds keeps the value the same on file systems that store coarse
  // times.
  static const auto base =
      std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24));
  fs::last_write_time(path, base + std::chrono::seconds(secondsAfterBase));
}

// root/{a.txt b.lua noext skip_me.txt} sub1/{c.txt d.png a.txt} sub2/{e.txt deep/f.txt} .svn/g.txt empty/
class FixtureTree : public ::testing::Test {
 protected:
  // Each file holds its own relative path as content, so a copy test can tell which source a file
  // came from.
  void SetUp() override {
    for (const char* f : {"a.txt", "b.lua", "noext", "skip_me.txt", "sub1/c.txt", "sub1/d.png", "sub1/a.txt",
                          "sub2/e.txt", "sub2/deep/f.txt", ".svn/g.txt"}) {
      Touch(mDir / f, f);
    }
    // A folder without files shows whether an operation handles folders themselves or just the
    // files in them.
    fs::create_directories(mDir / "empty");
    mRoot = mDir.path();
  }
  std::string P(std::string_view rel) const { return mRoot + "/" + std::string(rel); }
  // Builds the expected list in sorted order, to match results that have gone through Sorted.
  XStringList Ps(std::initializer_list<const char*> rels) const {
    XStringList out;
    for (const char* r : rels) out.push_back(P(r));
    return Sorted(out);
  }
  // Runs one collection over the fixture tree with all seven filters spelled out, where nullopt
  // means that a filter is not applied. It also checks that the returned count equals the list
  // length, which holds because the list starts empty.
  XStringList Collect(const XOptStringList& ignoreExt, const XOptStringList& ignoreFolder,
                      const XOptStringList& targetExt, const XOptStringList& targetFolder,
                      const XOptStringList& ignoreTitle, const XOptStringList& targetTitle,
                      const XOptStringList& likeFolder) const {
    XStringList list;
    const int n = F::FileCollectList(list, mRoot, ignoreExt, ignoreFolder, targetExt, targetFolder, ignoreTitle,
                                     targetTitle, likeFolder);
    EXPECT_EQ(n, static_cast<int>(list.size()));
    return Sorted(list);
  }

  // GoogleTest builds a new fixture object for each test, so every test gets its own tree and may
  // change it freely.
  TempDir mDir;
  std::string mRoot;
};

}  // namespace

TEST(XFileUtilPathText, Table) {
  TempDir tmp;
  engine::WorldOptions options;
  // ConvertAssetPath puts the data path in place of "Assets", so the test needs a World with a
  // known one. The folder itself is not created, as these functions work on text.
  options.application.dataPath = tmp / "proj/Assets";
  engine::World world(options);
  const std::string data = engine::Application::dataPath();
  const std::string p254(254, 'p'), p255(255, 'p');
  struct Case {
    const char* what;
    std::function<std::string()> call;
    std::string expected;
  } cases[] = {
      {"HavDirSeparator a/", [] { return Show(F::PathHavDirSeparator("a/")); }, "true"},
      {"HavDirSeparator a\\ (not a separator on Linux)", [] { return Show(F::PathHavDirSeparator("a\\")); }, "false"},
      {"HavDirSeparator empty", [] { return Show(F::PathHavDirSeparator("")); }, "false"},
      {"AddDirSeparator empty", [] { return F::PathAddDirSeparator(""); }, "/"},
      {"AddDirSeparator a", [] { return F::PathAddDirSeparator("a"); }, "a/"},
      {"AddDirSeparator a/", [] { return F::PathAddDirSeparator("a/"); }, "a/"},
      {"DelDirSeparator removes one", [] { return F::PathDelDirSeparator("a//"); }, "a/"},
      {"Concat a/ b", [] { return F::PathConcat("a/", "b"); }, "a/b"},
      {"Concat a b", [] { return F::PathConcat("a", "b"); }, "a/b"},
      {"DelFileExt .meta", [] { return Show(F::PathDelFileExt(".meta")); }, ".meta"},
      {"DelFileExt a.b/c", [] { return Show(F::PathDelFileExt("a.b/c")); }, "a"},
      {"DelFileExt x.jet", [] { return Show(F::PathDelFileExt("x.jet")); }, "x"},
      {"DelFileExt empty", [] { return Show(F::PathDelFileExt("")); }, "<null>"},
      {"ToFolderAndFile /x",
       [] {
         // The question marks prove that both outputs are overwritten. For /x the folder part
         // becomes empty and the file part keeps its slash.
         std::string b = "?", a = "?";
         F::PathToFolderAndFile("/x", b, a);
         return b + "|" + a;
       },
       "|/x"},
      {"ToFolderAndFile a/b/c.jet",
       [] {
         std::string b, a;
         // The folder part keeps its trailing slash, so joining both parts gives back the input.
         F::PathToFolderAndFile("a/b/c.jet", b, a);
         return b + "|" + a;
       },
       "a/b/|c.jet"},
      {"FixLongPath 254", [&] { return F::PathFixLongPath(p254); }, p254},
      {"FixLongPath 255", [&] { return F::PathFixLongPath(p255); }, "\\\\?\\" + p255},
      {"FixLongPath prefixed", [&] { return F::PathFixLongPath("\\\\?\\" + p255); }, "\\\\?\\" + p255},
      {"GetLastSplit a/b/c", [] { return F::PathGetLastSplit("a/b/c", '/'); }, "c"},
      {"GetLastSplit a/b/", [] { return F::PathGetLastSplit("a/b/", '/'); }, ""},
      {"GetLastSplit abc", [] { return F::PathGetLastSplit("abc", '/'); }, "abc"},
      {"DelFirstDirSection a\\b/c 1", [] { return F::PathDelFirstDirSection("a\\b/c", 1); }, "b/c"},
      {"DelFirstDirSection a/b/c/ 2", [] { return F::PathDelFirstDirSection("a/b/c/", 2); }, "c"},
      {"DelFirstDirSection a/b 5", [] { return F::PathDelFirstDirSection("a/b", 5); }, "b"},
      {"DelFirstDirSection abc/ 1", [] { return F::PathDelFirstDirSection("abc/", 1); }, "abc"},
      {"DelLastDirSection a/b/c/d 1", [] { return F::PathDelLastDirSection("a/b/c/d", 1, false); }, "a/b/c/"},
      {"DelLastDirSection a/b/c/d 1 del", [] { return F::PathDelLastDirSection("a/b/c/d", 1, true); }, "a/b/c"},
      {"DelLastDirSection a\\b\\c 2", [] { return F::PathDelLastDirSection("a\\b\\c", 2, false); }, "a/"},
      {"DelLastDirSection abc 1", [] { return F::PathDelLastDirSection("abc", 1, false); }, "abc"},
      {"GetLastDirSection a/b/c 3", [] { return F::PathGetLastDirSection("a/b/c", 3); }, "b/c"},
      {"GetLastDirSection abc 1", [] { return F::PathGetLastDirSection("abc", 1); }, "abc"},
      {"GetLastDirSection a/b/c/ 1", [] { return F::PathGetLastDirSection("a/b/c/", 1); }, "c"},
      {"GetLastDirSection a\\b 0 unchanged", [] { return F::PathGetLastDirSection("a\\b", 0); }, "a\\b"},
      {"GetFirstDirSection a/b/c/d 3", [] { return F::PathGetFirstDirSection("a/b/c/d", 3); }, "a/b/c"},
      {"GetFirstDirSection a/b 2", [] { return F::PathGetFirstDirSection("a/b", 2); }, "a"},
      {"GetFirstDirSection //a/b/c 2", [] { return F::PathGetFirstDirSection("//a/b/c", 2); }, "a/b"},
      {"GetFirstDirSection abc 1", [] { return F::PathGetFirstDirSection("abc", 1); }, "abc"},
      {"ConvertAssetPath", [] { return F::ConvertAssetPath("Assets/Res/x.png"); }, data + "/Res/x.png"},
      {"ConvertAssetPath start ignores case, replace does not",
       [] { return F::ConvertAssetPath("assets/Assets/a"); }, "assets/" + data + "/a"},
      {"ConvertAssetPath other", [] { return F::ConvertAssetPath("Res/Assets"); }, "Res/Assets"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST(XFileUtilPathText, VersionStrToInts) {
  // Captures the log to tell two empty results apart: an empty string is accepted silently, while
  // a malformed one also logs an error.
  engine::LogCapture log;
  EXPECT_EQ(F::VersionStrToInts("1.20.3"), (std::vector<int32_t>{1, 20, 3}));
  EXPECT_TRUE(F::VersionStrToInts("").empty());
  EXPECT_FALSE(log.Contains("VersionStrToInts"));
  // One bad part voids the whole result, so no partial list such as {1, 2} comes back. The cases
  // are a letter, an empty middle part, an empty last part and a number above the int32 maximum of
  // 2147483647.
  for (const char* bad : {"1.2.x", "1..2", "1.2.", "99999999999.1"}) {
    // Without clearing, the message from the previous string could satisfy the checks for this
    // one.
    log.Clear();
    EXPECT_TRUE(F::VersionStrToInts(bad).empty()) << bad;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string("VersionStrToInts | ")));
    EXPECT_TRUE(log.Contains(std::string(" | ") + bad)) << bad;
  }
}

TEST(XFileUtilPathText, WildcardAndNameParts) {
  // As in Windows file searches, *.* also accepts a name without a dot.
  EXPECT_TRUE(F::WildcardMatch("noext", "*.*"));
  EXPECT_TRUE(F::WildcardMatch("a.txt", "?.txt"));
  EXPECT_FALSE(F::WildcardMatch("ab.txt", "?.txt"));
  EXPECT_TRUE(F::WildcardMatch("x_y_z.bytes", "*_*.bytes"));
  EXPECT_FALSE(F::WildcardMatch("a.txt", "*.lua"));
  // Guards against exponential backtracking: a matcher that tries every split for each of the 50
  // stars would practically never finish on 200 characters that contain no b.
  EXPECT_FALSE(F::WildcardMatch(std::string(200, 'a'), std::string(50, '*') + "b"));
  // The last dot divides the name. The extension keeps the dot and the title drops it, so both
  // parts together give the name again.
  EXPECT_EQ(F::FileNameExt("a.b.txt"), ".txt");
  EXPECT_EQ(F::FileNameExt("noext"), "");
  EXPECT_EQ(F::FileNameTitle("a.b.txt"), "a.b");
}

TEST_F(FixtureTree, CollectorsAndFilters) {
  const auto all = Ps({"a.txt", "b.lua", "noext", "skip_me.txt", "sub1/c.txt", "sub1/d.png", "sub1/a.txt",
                       "sub2/e.txt", "sub2/deep/f.txt", ".svn/g.txt"});
  const auto none = std::nullopt;
  // With no filters even the .svn folder is searched. The folder named empty adds nothing, as only
  // files are collected.
  EXPECT_EQ(Collect(none, none, none, none, none, none, none), all);
  // Extension filter: a file without extension matches any target entry; entries match as
  // case-insensitive substrings.
  EXPECT_EQ(Collect(none, XStringList{".svn"}, XStringList{".TXT"}, none, none, none, none),
            Ps({"a.txt", "noext", "skip_me.txt", "sub1/c.txt", "sub1/a.txt", "sub2/e.txt", "sub2/deep/f.txt"}));
  // An empty target list is a filter that nothing passes, unlike nullopt. Here even noext is
  // dropped, although it passes any list with an entry.
  EXPECT_EQ(Collect(none, none, XStringList{}, none, none, none, none), XStringList{});  // given but empty
  // A file without extension is not caught by the ignore list either, so noext stays while the
  // .txt and .lua files go.
  EXPECT_EQ(Collect(XStringList{".txt", ".lua"}, XStringList{".svn", "sub2"}, none, none, none, none, none),
            Ps({"noext", "sub1/d.png"}));
  EXPECT_EQ(Collect(none, XStringList{".svn", "sub1", "sub2"}, none, none, XStringList{"skip"}, none, none),
            Ps({"a.txt", "b.lua", "noext"}));
  EXPECT_EQ(Collect(none, none, none, none, none, XStringList{"_", "me"}, none), Ps({"skip_me.txt"}));
  // Every nested folder must be named in targetFolder to be entered: sub2 yes, sub2/deep no.
  EXPECT_EQ(Collect(none, none, none, XStringList{"sub2"}, none, none, none),
            Ps({"a.txt", "b.lua", "noext", "skip_me.txt", "sub2/e.txt"}));
  // likeFolder is passed on: deep does not contain "sub".
  EXPECT_EQ(Collect(none, XStringList{".svn"}, XStringList{".txt"}, none, none, none, XStringList{"sub"}),
            Ps({"a.txt", "noext", "skip_me.txt", "sub1/c.txt", "sub1/a.txt", "sub2/e.txt"}));
  // A missing root counts as an empty one: the result is 0 and nothing is thrown.
  XStringList missing;
  EXPECT_EQ(F::FileCollectList(missing, P("nope")), 0);
}

TEST_F(FixtureTree, DictionaryKeepsFirstPathPerName) {
  F::FileDict dict;
  // An entry made before the call must survive, because the collector adds to the caller's
  // dictionary.
  dict.Add("pre", "existing");
  const int n = F::FileCollectDict(dict, mRoot, std::nullopt, XStringList{".svn"});
  // Outside .svn there are nine files, but a.txt occurs twice, which leaves 8 names. The return
  // value is the size of the dictionary, not the number of files added.
  EXPECT_EQ(n, 9);  // 8 distinct names + the caller's entry
  // The copy in the root wins over sub1/a.txt, so a folder's own files have to be added before its
  // subfolders are searched.
  EXPECT_EQ(dict.GetValueByKey(std::string("a.txt")), P("a.txt"));
  EXPECT_EQ(dict.GetValueByKey(std::string("f.txt")), P("sub2/deep/f.txt"));
}

TEST_F(FixtureTree, FindAndTopList) {
  // The last argument chooses the depth: 0 stays in the given folder and 1 searches all folders
  // below it.
  EXPECT_EQ(Sorted(F::FileFind(mRoot, "*.*", 0)), Ps({"a.txt", "b.lua", "noext", "skip_me.txt"}));
  EXPECT_EQ(Sorted(F::FileFind(mRoot, "?.txt", 1)), Ps({"a.txt", "sub1/c.txt", "sub1/a.txt", "sub2/e.txt",
                                                         "sub2/deep/f.txt", ".svn/g.txt"}));
  EXPECT_TRUE(F::FileFind(P("nope"), "*", 1).empty());
  // Compared without Sorted, so the function itself has to return the list in order when the flag
  // is true. The trailing slash on the input must not lead to a double slash in the results.
  EXPECT_EQ(F::DirectoryTopFileList(mRoot + "/", true), Ps({"a.txt", "b.lua", "noext", "skip_me.txt"}));
  EXPECT_TRUE(F::DirectoryTopFileList(P("nope"), true).empty());
}

TEST_F(FixtureTree, FolderCopyWithFilters) {
  TempDir out;
  const std::string dest = out / "copy";
  // A file already in the target shows that the copy clears it first when the third argument is
  // true, since stale.txt is missing from the expected result.
  Touch(dest + "/stale.txt");
  // The extension filter is stricter here than in FileCollectList: noext does not pass the .txt
  // target and is left out.
  ASSERT_TRUE(F::FolderCopy(mRoot, dest, true, std::nullopt, XStringList{".txt"}, XStringList{"skip"}, std::nullopt,
                            XStringList{".svn"}));
  XStringList got;
  for (const auto& e : fs::recursive_directory_iterator(dest)) {
    // The slash marks folders, so the comparison also proves that empty/ was created although it
    // has no files to copy.
    got.push_back(fs::relative(e.path(), dest).generic_string() + (e.is_directory() ? "/" : ""));
  }
  EXPECT_EQ(Sorted(got), (XStringList{"a.txt", "empty/", "sub1/", "sub1/a.txt", "sub1/c.txt", "sub2/",
                                      "sub2/deep/", "sub2/deep/f.txt", "sub2/e.txt"}));
  EXPECT_EQ(Slurp(dest + "/sub1/c.txt"), "sub1/c.txt");
  // A missing source is reported as false, not thrown.
  EXPECT_FALSE(F::FolderCopy(P("nope"), dest, false));
}

TEST(XFileUtilCountCaps, DeletesOldestFolders) {
  TempDir dir;
  // Seven folders whose ages do not follow their names.
  const int ages[] = {50, 10, 70, 20, 60, 30, 40};
  for (int i = 0; i < 7; ++i) {
    // Each folder gets nested content and a .meta side file, so that the test covers recursive
    // deletion and the removal of side files.
    const std::string sub = dir / ("d" + std::to_string(i));
    Touch(sub + "/inner/file");
    Touch(sub + ".meta");
    // Has to come after the Touch calls, because creating inner inside the folder updates the
    // folder's modification time.
    SetTime(sub, ages[i]);
  }
  // A limit of 0 switches the cap off instead of deleting everything, so all 7 folders and their 7
  // side files remain.
  EXPECT_TRUE(F::DirTryDeleteTopDirByCountLimit(dir.path(), 0));
  EXPECT_EQ(Names(dir.path()).size(), 14u);

  engine::LogCapture log;
  // Seven folders against a limit of 5 means the two oldest go. The side files are not counted
  // towards the limit.
  EXPECT_TRUE(F::DirTryDeleteTopDirByCountLimit(dir.path() + "/", 5));
  // d1 (10) and d3 (20) were the oldest; their side files went with them.
  EXPECT_FALSE(fs::exists(dir / "d1"));
  EXPECT_FALSE(fs::exists(dir / "d3"));
  EXPECT_FALSE(fs::exists(dir / "d1.meta"));
  // Five folders and their five side files are left.
  EXPECT_EQ(Names(dir.path()).size(), 10u);
  // The path was passed with a trailing slash, yet the message has a single one, so the two forms
  // are treated alike.
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "delete dir " + dir.path() + "/d1"));
  // A missing folder has nothing above the limit, which counts as success.
  EXPECT_TRUE(F::DirTryDeleteTopDirByCountLimit(dir / "missing", 1));
}

// Covers two folders with the same modification time. Which of a and b is left out may depend on
// the listing order, so the test checks how many remain and that c is among them, but not which
// twin survives.
TEST(XFileUtilCountCaps, EqualTimesAreLeftOutWithAWarning) {
  TempDir dir;
  for (const char* n : {"a", "b", "c"}) fs::create_directories(dir / n);
  SetTime(dir / "a", 5);
  SetTime(dir / "b", 5);
  SetTime(dir / "c", 9);
  engine::LogCapture log;
  EXPECT_TRUE(F::DirTryDeleteTopDirByCountLimit(dir.path(), 1));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Dir TryDeleteTopDirByCountLimit DirectoryInfo | "));
  // The table held one of a/b and c: the older one went, the left-out twin stays.
  EXPECT_EQ(Names(dir.path()).size(), 2u);
  EXPECT_TRUE(fs::exists(dir / "c"));
}

TEST(XFileUtilCountCaps, FilesByExtensionAndName) {
  TempDir dir;
  const struct {
    const char* name;
    int age;
  } files[] = {{"x3.LOG", 30}, {"x1.log", 10}, {"x4.log", 40}, {"x2.log", 20}, {"old.txt", 1}, {"y0.log", 0}};
  for (const auto& f : files) {
    Touch(dir / f.name);
    SetTime(dir / f.name, f.age);
  }
  Touch(dir / "x1.log.meta");
  // Both filters ignore case, so .log with X selects x1 to x4, including x3.LOG. With a limit of 2
  // the older x1 and x2 go, along with x1.log.meta, while y0.log and old.txt are neither counted
  // nor deleted.
  EXPECT_TRUE(F::DirTryDeleteTopFileByCountLimit(dir.path(), 2, ".log", "X"));
  EXPECT_EQ(Names(dir.path()), (XStringList{"old.txt", "x3.LOG", "x4.log", "y0.log"}));

  // The result is ordered from oldest to newest: y0 at 0, x3 at 30, x4 at 40. The limit of 10 is
  // an upper bound and need not be reached.
  const auto found = F::DirTryFindTopFiles(dir.path(), 10, ".log", "");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (XStringList{dir / "y0.log", dir / "x3.LOG", dir / "x4.log"}));
  EXPECT_EQ(F::DirTryFindTopFiles(dir.path(), 1, ".log", "")->size(), 1u);
  // No match, a limit of 0 and a missing folder each give nullopt, so callers test the optional
  // and do not look for an empty list.
  EXPECT_FALSE(F::DirTryFindTopFiles(dir.path(), 3, ".png", ""));
  EXPECT_FALSE(F::DirTryFindTopFiles(dir.path(), 0, "", ""));
  EXPECT_FALSE(F::DirTryFindTopFiles(dir / "missing", 3, "", ""));
}

TEST(XFileUtilWriters, WriteReplaceAppendAndUnicode) {
  TempDir dir;
  const std::string file = dir / "a/b/v.json";
  // The folders a/b do not exist yet, so the writer has to create them. The last argument asks for
  // a UTF-8 byte order mark.
  ASSERT_TRUE(F::FileWriteText(file, "one", true));
  EXPECT_EQ(Slurp(file), "\xEF\xBB\xBFone");
  // The second write replaces the whole file, including the mark left by the first one.
  ASSERT_TRUE(F::FileWriteText(file, "two", false));
  EXPECT_EQ(Slurp(file), "two");
  EXPECT_EQ(Names(dir / "a/b"), XStringList{"v.json"});  // no temporary file left behind

  const std::string log = dir / "log.txt";
  ASSERT_TRUE(F::FileAppendText(log, "x", true));
  // Asks for the mark again, but it belongs only at the start of a file, so appending to existing
  // content must not add another.
  ASSERT_TRUE(F::FileAppendText(log, "y", true));
  EXPECT_EQ(Slurp(log), "\xEF\xBB\xBFxy");

  ASSERT_TRUE(F::FileWriteUnicode(dir / "u.txt", "a\xC3\xA9\xF0\x9F\x98\x80"));  // a, e-acute, U+1F600
  // The expected bytes are UTF-16 little endian: FF FE, 61 00, E9 00, then D83D DE00 as 3D D8 00
  // DE, 10 bytes in all. The length is given because the text contains zero bytes. The literal is
  // split because \xFE followed directly by a would be read as one longer hex escape.
  EXPECT_EQ(Slurp(dir / "u.txt"), std::string("\xFF\xFE" "a\0\xE9\0\x3D\xD8\x00\xDE", 10));
  // Reading detects the mark and converts back to UTF-8, so the text survives the round trip.
  EXPECT_EQ(F::FileReadText(dir / "u.txt"), "a\xC3\xA9\xF0\x9F\x98\x80");

  const uint8_t bytes[] = {0, 1, 2, 255};
  ASSERT_TRUE(F::FileWriteBytes(dir / "bin/b.bin", bytes));
  EXPECT_EQ(Slurp(dir / "bin/b.bin"), std::string("\0\1\2\xFF", 4));
}

// The writers must never set the process's file mode mask: it is shared by every thread, and a
// mask of 0 for a moment hands the files that download and head-image workers create meanwhile
// the modes 0666 and 0777. Every setting of it in this executable is counted here.
std::atomic<int> gUmaskCalls{0};
// Defining the function in the executable puts it in place of the C library's version for calls
// bound to this name. It makes the system call directly, since calling umask here would recurse
// without end. The counter is atomic because any thread may call it.
extern "C" mode_t umask(mode_t mask) noexcept {
  gUmaskCalls.fetch_add(1);
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

TEST(XFileUtilWriters, WritingNeverSetsTheModeMaskAndFreshFilesGetItsModes) {
  TempDir dir;
  // The call returns the current mask only while setting a new one, so the test sets 0 and puts
  // the old value straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Clears the two calls the test has just made itself, so that the count covers the writers
  // alone.
  gUmaskCalls = 0;
  ASSERT_TRUE(F::FileWriteText(dir / "a/t.txt", "x", false));
  ASSERT_TRUE(F::FileWriteUnicode(dir / "u.txt", "x"));
  ASSERT_TRUE(F::FileWriteBytes(dir / "b.bin", std::vector<uint8_t>{1}));
  ASSERT_TRUE(F::FileAppendText(dir / "log.txt", "x", false));
  EXPECT_EQ(gUmaskCalls.load(), 0);
  for (const char* name : {"a/t.txt", "u.txt", "b.bin", "log.txt"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
    // A new file gets what an ordinary open with mode 0644 would give: 0644 under a mask of 022
    // and 0600 under 077. A temporary file from mkstemp starts at 0600, so renaming it into place
    // unchanged would fail here under the usual mask.
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask) << name;
  }
}

TEST(XFileUtilWriters, FailedWriteLeavesTheOldFileIntact) {
  TempDir dir;
  const std::string file = dir / "pakver.json";
  ASSERT_TRUE(F::FileWriteText(file, "{\"old\":\"1\"}", false));
  ASSERT_TRUE(F::FileWriteBytes(dir / "blk.bin", std::vector<uint8_t>(16, 7)));

  // A disk that fills up mid-write: the file-size limit makes write() fail with EFBIG.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it lets write()
  // return the error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, because an unprivileged process cannot raise its hard limit
  // again. At 4096 bytes, the 100000-byte writes below fail partway through.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  engine::LogCapture log;
  // The results are stored and checked later, so that the limit is lifted before any expectation
  // runs. It applies to the whole process and could also cut off test output written to a file.
  const bool textOk = F::FileWriteText(file, std::string(100000, 'n'), false);
  const bool bytesOk = F::FileWriteBytes(dir / "blk.bin", std::vector<uint8_t>(100000, 9));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(textOk);
  EXPECT_FALSE(bytesOk);
  // The old content can survive only if the new bytes go elsewhere first and take the file's place
  // once they are complete.
  EXPECT_EQ(Slurp(file), "{\"old\":\"1\"}");
  EXPECT_EQ(Slurp(dir / "blk.bin"), std::string(16, 7));
  // The failed attempts must also remove their partial files, so just the two originals are
  // listed.
  EXPECT_EQ(Names(dir.path()), (XStringList{"blk.bin", "pakver.json"}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "FileWriteText File too large | " + file));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "FileWriteBytes File too large"));

  // A folder that cannot be made (a file is in the way): error, false, nothing thrown.
  Touch(dir / "plain");
  EXPECT_FALSE(F::FileWriteText(dir / "plain/x.txt", "x", false));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "FileWriteText "));
  EXPECT_FALSE(F::FileAppendText(dir / "plain/x.txt", "x", false));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "FileAppendText "));
}

TEST(XFileUtilReaders, ByteOrderMarks) {
  TempDir dir;
  // Lengths are given wherever the bytes contain zeros. The UTF-32 little endian mark FF FE 00 00
  // begins with the UTF-16 mark FF FE, so the longer one has to be tested first. Broken input is
  // replaced and not rejected: the lone surrogate D83D and the odd last byte give one U+FFFD each,
  // and the bytes FF, C0 and AF give three.
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"utf-8 mark", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
      {"no mark", "h\xC3\xA9", "h\xC3\xA9"},
      {"utf-16le", std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
      {"utf-16be", std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
      {"utf-32le", std::string("\xFF\xFE\0\0h\0\0\0", 8), "h"},
      {"utf-32be", std::string("\0\0\xFE\xFF\0\0\0h", 8), "h"},
      {"utf-16le surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"utf-16le lone surrogate and odd byte", std::string("\xFF\xFE\x3D\xD8x", 5), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"bad utf-8 becomes U+FFFD", "a\xFF\xC0\xAF", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    Touch(dir / "f", c.bytes);
    EXPECT_EQ(F::FileReadText(dir / "f"), c.text) << c.what;
  }
  // A missing file reads the same as an empty one, so callers cannot tell them apart by the
  // result.
  EXPECT_EQ(F::FileReadText(dir / "missing"), "");
}

TEST(XFileUtilReaders, ReadLimitIsCheckedFirst) {
  TempDir dir;
  Touch(dir / "big", std::string(11, 'b'));
  // The limit is a static shared by all readers in the process, so the old value is kept and put
  // back below.
  const int32_t old = F::XFILE_READ_BYTES_LIMIT;
  F::XFILE_READ_BYTES_LIMIT = 10;
  engine::LogCapture log;
  // The file has 11 bytes against a limit of 10. The whole read is refused, not cut to 10 bytes,
  // and the error message carries the actual size.
  EXPECT_EQ(F::FileReadText(dir / "big"), "");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "read file length limit | 11"));
  F::XFILE_READ_BYTES_LIMIT = old;
  EXPECT_EQ(F::FileReadText(dir / "big"), std::string(11, 'b'));
}

TEST(XFileUtilReaders, BundleManifestHash) {
  TempDir dir;
  // Two sections contain a Hash line, and only the one under AssetFileHash may be taken. The lines
  // end in CR LF, and the CR must not end up in the value.
  Touch(dir / "m1", "ManifestFileVersion: 0\r\nHashes:\r\n  AssetFileHash:\r\n    serializedVersion: 2\r\n"
                    "    Hash: 0f1e2d3c4b5a\r\n  TypeTreeHash:\r\n    Hash: ffff\r\n");
  Touch(dir / "m2", "Hashes:\n  TypeTreeHash:\n    Hash: ffff\n");
  // Starts with a value to prove that the call overwrites it.
  std::optional<std::string> hash = "stale";
  EXPECT_TRUE(F::FileReadBundleManifest(hash, dir / "m1"));
  EXPECT_EQ(hash, "0f1e2d3c4b5a");
  // The return value says whether the file could be read, not whether a hash was found. m2 has a
  // hash in the other section only, so the call succeeds and resets the value left from m1.
  EXPECT_TRUE(F::FileReadBundleManifest(hash, dir / "m2"));
  EXPECT_EQ(hash, std::nullopt);
  EXPECT_FALSE(F::FileReadBundleManifest(hash, dir / "missing"));
}

TEST(XFileUtilFileOps, CopyMoveDelete) {
  TempDir dir;
  Touch(dir / "src/a.txt", "A");
  // The target folders deep/er are created on the way.
  EXPECT_TRUE(F::FileCopy(dir / "src/a.txt", dir / "deep/er/a.txt", false));
  // With overwriting off, an existing target raises an exception and does not return false, so
  // callers have to be ready for both.
  EXPECT_THROW(F::FileCopy(dir / "src/a.txt", dir / "deep/er/a.txt", false), fs::filesystem_error);
  // Each collected path has the source folder cut off and the target folder put in front, so
  // src/a.txt becomes dst/a.txt. The result is the number of files copied.
  EXPECT_EQ(F::FilesCopyFromCollect({dir / "src/a.txt"}, dir / "src", dir / "dst"), 1);
  EXPECT_EQ(Slurp(dir / "dst/a.txt"), "A");

  Touch(dir / "to/m.txt", "old");
  Touch(dir / "to/m.txt.meta");
  // Moving replaces an existing target and removes the target's old .meta file, which described
  // the replaced content.
  EXPECT_TRUE(F::FileMove(dir / "dst/a.txt", dir / "to/m.txt"));
  EXPECT_EQ(Slurp(dir / "to/m.txt"), "A");
  EXPECT_FALSE(fs::exists(dir / "to/m.txt.meta"));
  // The first move took the source away, so a second one returns false and leaves the target
  // alone.
  EXPECT_FALSE(F::FileMove(dir / "dst/a.txt", dir / "to/m.txt"));
  EXPECT_EQ(F::GetFileSize(dir / "to/m.txt"), 1);
  EXPECT_EQ(F::GetFileSize(dir / "none"), 0);

  engine::LogCapture log;
  EXPECT_TRUE(F::DirectoryMove(dir / "src", dir / "moved"));
  // The source is already gone after the first move, which gives false instead of an exception.
  EXPECT_FALSE(F::DirectoryMove(dir / "src", dir / "moved2"));
  EXPECT_FALSE(F::DirectoryMove(dir / "moved", dir / "to"));  // target exists
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "DirectoryMove | "));

  Touch(dir / "gone/x/y.txt");
  Touch(dir / "gone.meta");
  Touch(dir / "gone.meta.meta");
  // With true the folder itself is kept and only emptied, so its side file stays as well. The
  // trailing slash must not change which folder or side file is meant.
  F::DirectoryDelete(dir / "gone/", true);
  EXPECT_TRUE(fs::is_empty(dir / "gone"));
  EXPECT_TRUE(fs::exists(dir / "gone.meta"));
  // With false the folder goes too, together with both gone.meta and gone.meta.meta.
  F::DirectoryDelete(dir / "gone", false);
  EXPECT_FALSE(fs::exists(dir / "gone"));
  EXPECT_FALSE(fs::exists(dir / "gone.meta"));
  EXPECT_FALSE(fs::exists(dir / "gone.meta.meta"));

  // DirectoryTryDelete removes read-only files and deletes links, never what they point at.
  TempDir outside;
  Touch(outside / "keep.txt", "K");
  Touch(dir / "try/sub/ro.txt");
  fs::permissions(dir / "try/sub/ro.txt", fs::perms::owner_read);
  // The link leads to a separate temporary folder, so following it during the deletion would
  // destroy keep.txt.
  fs::create_directory_symlink(outside.path(), dir / "try/link");
  F::DirectoryTryDelete(dir / "try", true);
  EXPECT_TRUE(fs::is_empty(dir / "try"));
  EXPECT_EQ(Slurp(outside / "keep.txt"), "K");
  F::DirectoryTryDelete(dir / "try", false);
  EXPECT_FALSE(fs::exists(dir / "try"));

  F::DirectoryCreate(dir / "c1/c2/c3/");
  EXPECT_TRUE(fs::is_directory(dir / "c1/c2/c3"));
  // A regular file stands where a folder is needed. This function throws, unlike the writers,
  // which log an error and return false.
  EXPECT_THROW(F::DirectoryCreate(dir / "to/m.txt/sub"), fs::filesystem_error);
}

TEST(XFileUtilFileOps, CustomDeleteSparesKeptFolders) {
  TempDir dir;
  // The names differ in case from the keep lists below, and keep.me exists at two levels, to show
  // that matching ignores case and applies in subfolders.
  for (const char* f : {"top.txt", "Keep.me", "keep/inner/x.txt", "keep/inner/deeper/y.txt", "keep/file.txt",
                        "keep/keep.me", "keep/other/z.txt", "gone/a.txt", "gone/b/c.txt"}) {
    Touch(dir / f);
  }
  engine::LogCapture log;
  // Keeps files named keep.me at any depth and the whole tree below keep/inner. The folder keep
  // survives as the parent of kept entries, but its file.txt and other/ are deleted, and gone
  // disappears completely.
  F::DirectoryCustomDelete(dir.path(), false, XStringList{"keep.me"}, XStringList{"Keep/Inner"}, true);
  XStringList left;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    left.push_back(fs::relative(e.path(), dir.path()).generic_string());
  }
  EXPECT_EQ(Sorted(left), (XStringList{"Keep.me", "keep", "keep/inner", "keep/inner/deeper", "keep/inner/deeper/y.txt",
                                       "keep/inner/x.txt", "keep/keep.me"}));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "ignore delete | "));
}

TEST(XPathGuardTest, CanonicalFormsAgainstFixedRoots) {
  TempDir dir;
  fs::create_directories(dir / "root/sub");
  fs::create_directories(dir / "rootx");
  // The link sits inside the root and points outside it, so a check on the path text alone would
  // accept it.
  fs::create_directory_symlink("/etc", dir / "root/link");

  // The allowed roots are static and may have been set earlier in the process, so the test starts
  // from an empty set.
  XPathGuard::ResetRoots();
  EXPECT_FALSE(XPathGuard::IsAllowed(dir / "root/sub"));  // no roots yet: nothing is allowed
  ASSERT_TRUE(XPathGuard::SetAllowedRoots({dir / "root/", dir / "later"}));
  // Once the roots are set, another call returns false and changes nothing until ResetRoots is
  // called. The cases below still run against the first set.
  EXPECT_FALSE(XPathGuard::SetAllowedRoots({"/"}));  // fixed at start-up

  // Paths are resolved before the comparison, and a match has to end at a folder boundary, which
  // is why rootx is outside root. In the last case a zero byte follows /etc, where C functions
  // would stop reading, so the length of 7 is given to keep the rest.
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      {dir / "root", true},
      {dir / "root/sub/new/file.txt", true},     // need not exist
      {dir / "root/sub/../sub/./a", true},
      {dir / "root/../rootx/a", false},          // ".." out of the root
      {dir / "rootx/a", false},                  // a sibling sharing the prefix
      {dir / "root/link/passwd", false},         // a link out of the root
      {dir / "later/x", true},                   // a root made after start-up
      {"", false},
      {std::string("/etc\0/x", 7), false},
  };
  // Prints the path on failure, as the rows have no label of their own.
  for (const auto& c : cases) EXPECT_EQ(XPathGuard::IsAllowed(c.path), c.allowed) << c.path;
  // The result has no ".." and no trailing slash, and the last part need not exist.
  EXPECT_EQ(XPathGuard::Canonicalize(dir / "root/sub/../a/"), dir / "root/a");
}

TEST(XPathGuardTest, NeverTakesTheFileSystemRootTheHomeFolderOrAnythingAboveIt) {
  engine::World world;
  engine::LogCapture log;
  TempDir dir;
  // Stands in for a home folder, so the rules can be tested without touching the real one.
  fs::create_directories(dir / "home/user/app");
  const char* oldHome = std::getenv("HOME");
  // Copies the text before setenv runs, because changing the variable may invalidate the pointer
  // from getenv.
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", (dir / "home/user").c_str(), 1);
  XPathGuard::ResetRoots();
  // Unsuitable entries are dropped one by one while the call still succeeds. Refused are /, the
  // home folder, its parent, and /tmp/.., which resolves to /. Only the app folder below home is
  // left.
  ASSERT_TRUE(XPathGuard::SetAllowedRoots({"/", dir / "home/user", dir / "home", dir / "home/user/app", "/tmp/.."}));
  EXPECT_EQ(XPathGuard::GetAllowedRoots(), std::vector<std::string>{dir / "home/user/app"});
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "XPathGuard | root refused"));

  // Deleting a folder as a whole needs one strictly below a root; writing takes the root too.
  EXPECT_EQ(XPathGuard::CheckFolderBelow("T", dir / "home/user/app/sub/"), dir / "home/user/app/sub");
  // The root itself is refused here, although Check accepts it on the next line, so a whole root
  // cannot be deleted through this check.
  EXPECT_EQ(XPathGuard::CheckFolderBelow("T", dir / "home/user/app"), std::nullopt);
  EXPECT_EQ(XPathGuard::Check("T", dir / "home/user/app"), dir / "home/user/app");
  // A folder beside the root is refused even though it lies in the same home folder. The log line
  // starts with the tag passed as the first argument, which tells which caller was turned down.
  EXPECT_EQ(XPathGuard::Check("T", dir / "home/user/other"), std::nullopt);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "T | path outside the writable folders | " + (dir / "home/user/other")));
  // Roots and HOME outlive the test, so both are put back. If HOME was not set before, it is
  // removed again, because an empty value is not the same as a missing one.
  XPathGuard::ResetRoots();
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}
