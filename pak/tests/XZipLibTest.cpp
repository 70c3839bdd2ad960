// Zip extraction: packaged-file copying with its events, packing and unpacking with filters, and
// hostile entry names.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/thread_test_support.h"
#include "core/thread/XThreadManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"
#include "pak/XUpdateInterface.h"
#include "pak/XZipLib.h"
#include "pak/tests/PakTestUtil.h"

namespace {

namespace fs = std::filesystem;
using paktest::Bytes;
using paktest::ReadFile;
using paktest::TempFolder;
using paktest::WriteFile;

// One callback event as the tests compare it. The codes met here are 2 when an entry starts, 3 for
// progress and the end of an entry, 4 for the end of the run and -1 for an error. The callback's
// fourth argument is not kept.
struct Event {
  int32_t ret;
  std::string result;
  float rate;
};

// The script side: records every call, with or without the last two arguments.
struct Script : thread_test::ScriptJournal {
  // A call is journalled as "lua:ret:result:target". The rate is left out, and a missing target
  // becomes empty text, so an end event without text reads "lua:4::".
  Script() {
    state.DoString(
        "record = function(ret, result, rate, target) "
        "journal[#journal + 1] = 'lua:' .. ret .. ':' .. result .. ':' .. (target or '') end");
  }
};

class ZipExtract : public ::testing::Test {
 protected:
  // Only the temporary folder is writable during a test, which is why the refusal tests can use
  // any path beside it. TearDown clears the roots again so that they do not leak into other tests.
  void SetUp() override {
    XPathGuard::ResetRoots();
    XPathGuard::SetAllowedRoots({dir.Path().string()});
    manager = root->AddComponent<XThreadManager>();
  }
  void TearDown() override { XPathGuard::ResetRoots(); }

  // The callback captures this fixture, so it must not be called after the test object is gone.
  XOpRet::OpCallback Recorder() {
    return [this](int32_t ret, const std::string& result, float rate, const std::string&) {
      events.push_back({ret, result, rate});
    };
  }
  // Frames until the final event arrived (real time passes between them: the copy runs on a worker).
  bool RunUntilEnd() {
    // The steady clock is unaffected by changes of the system time, and the limit turns an
    // extraction that never ends into a failed test instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      world.StepFrames(1, 1.0 / 30);
      // Only the newest event is looked at. A 4 left over from an earlier run would also match, so
      // a test that runs twice has to clear events in between.
      if (!events.empty() && events.back().ret == 4) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The command runs inside dir, so both the entry names and the archive path in args are relative
  // to it. The ASSERT leaves only this helper: the calling test goes on after a failure.
  static void Zip(const fs::path& dir, const std::string& args) {
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && zip -q " + args + " >/dev/null 2>&1").c_str()), 0)
        << args;
  }
  static void Put(const std::string& path, const std::string& text) {
    WriteFile(path, Bytes(text.begin(), text.end()));
  }
  static std::string Text(const std::string& path) {
    Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
  }
  // Joins all warnings into one text, so a test can search for a message without knowing its
  // position in the log.
  std::string Warnings() const {
    std::string all;
    for (const auto& t : log.Texts(engine::LogType::Warning)) all += t + "\n";
    return all;
  }

  // Members are built in this order and destroyed in reverse, so world and log exist before root
  // is created.
  engine::World world;
  engine::LogCapture log;
  engine::GameObject* root = engine::GameObject::Create("Zelmora");
  XThreadManager* manager = nullptr;
  std::vector<Event> events;
  TempFolder dir;
};

TEST_F(ZipExtract, CopiesSelectedFilesFlatWithTheEventSequence) {
  Put(dir / "pkg/assets/pak/pak.xmf", "main");
  Put(dir / "pkg/assets/pak/pak_1.xmf", std::string(5000, 'p'));
  Put(dir / "pkg/assets/pak/sub/x.bin", "xx");
  Put(dir / "pkg/assets/other/y.txt", "y");
  // The -r switch also stores folder entries. They raise no events, as the count of seven below
  // shows: two for each of the three files and one for the end.
  Zip(dir.Path() / "pkg", "-r ../pkg.zip assets");
  Script lua;

  // The prefix is given in upper case although the entries are lower case, so this also checks
  // that case is ignored in the match. y.txt lies outside the prefix.
  ASSERT_TRUE(
      XZipLib::DoUnzipApkAssets(dir / "pkg.zip", "ASSETS/pak/", dir / "out", Recorder(), lua.Record()));
  ASSERT_TRUE(RunUntilEnd());

  EXPECT_EQ(Text(dir / "out/pak.xmf"), "main");
  EXPECT_EQ(Text(dir / "out/pak_1.xmf"), std::string(5000, 'p'));
  EXPECT_EQ(Text(dir / "out/x.bin"), "xx");  // without its sub folder
  EXPECT_FALSE(fs::exists(dir / "out/y.txt"));
  EXPECT_FALSE(fs::exists(dir / "out/sub"));
  for (const auto& e : fs::directory_iterator(dir.Path() / "out"))
    EXPECT_NE(e.path().extension(), ".unzip") << e.path();

  // Per entry: 2 with the size in kB as text, 3 with the size in kB; then 4 with no text.
  ASSERT_EQ(events.size(), 7u);
  // The order of the entries depends on how zip walked the folders, so the sizes are gathered in a
  // set. A kB is 1000 bytes here: 4, 5000 and 2 bytes give "0.004", "5" and "0.002".
  std::set<std::string> sizes;
  for (size_t i = 0; i < 6; i += 2) {
    EXPECT_EQ(events[i].ret, 2);
    EXPECT_EQ(events[i].rate, 0.0f);
    EXPECT_EQ(events[i + 1].ret, 3);
    EXPECT_EQ(events[i + 1].result, "");
    EXPECT_FLOAT_EQ(events[i + 1].rate, std::stof(events[i].result));
    sizes.insert(events[i].result);
  }
  EXPECT_EQ(sizes, (std::set<std::string>{"0.004", "5", "0.002"}));
  EXPECT_EQ(events[6].ret, 4);
  EXPECT_EQ(events[6].result, "");
  // The script heard the same events, and the slot is free again.
  EXPECT_EQ(lua.Journal().substr(0, 8), "lua:2:0.");
  EXPECT_NE(lua.Journal().find("lua:4::"), std::string::npos);
  EXPECT_EQ(XZipLib::UnzipInstance(), nullptr);
}

TEST_F(ZipExtract, MainFileIsMovedLast) {
  // pak.xmf comes first in the archive; the move of pak_1.xmf fails (a folder holds its place),
  // and moving stops there, so the main file is never put in place before the others.
  Put(dir / "pkg/assets/pak/pak.xmf", "main");
  Put(dir / "pkg/assets/pak/pak_1.xmf", "one");
  // The files are named one by one instead of using -r, because this fixes their order in the
  // archive, with the main file first.
  Zip(dir.Path() / "pkg", "../pkg.zip assets/pak/pak.xmf assets/pak/pak_1.xmf");
  // A folder that is not empty cannot be replaced by moving a file onto it, which forces the
  // failure.
  Put(dir / "out/pak_1.xmf/blocker", "b");

  ASSERT_TRUE(XZipLib::DoUnzipApkAssets(dir / "pkg.zip", "assets/pak/", dir / "out", Recorder(), nullptr));
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_FALSE(fs::exists(dir / "out/pak.xmf"));
  EXPECT_TRUE(fs::exists(dir / "out/pak.xmf.unzip"));  // left as a temporary file
  const std::string text = "file move error " + (dir / "out/pak_1.xmf.unzip");
  ASSERT_GE(events.size(), 2u);
  // A failed run reports -1 and then still ends with 4, both with the error text. Code 4 alone
  // therefore does not mean success: the end event's text must be empty too.
  EXPECT_EQ(events[events.size() - 2].ret, -1);
  EXPECT_EQ(events[events.size() - 2].result, text);
  EXPECT_EQ(events.back().result, text);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, text));
}

TEST_F(ZipExtract, ProgressAtEachFull40MiBWritten) {
  // 40 MiB of zeros read back in full 4096-byte pieces: one progress event at the multiple.
  fs::create_directories(dir.Path() / "pkg/assets");
  { std::ofstream big(dir / "pkg/assets/big.bin", std::ios::binary); }
  // Growing the empty file fills it with zeros. 40 MiB is 41943040 bytes, exactly 10240 pieces of
  // 4096, so the multiple is reached on the very last write.
  fs::resize_file(dir / "pkg/assets/big.bin", XZipLib::kProgressBytes);
  Zip(dir.Path() / "pkg", "../pkg.zip assets/big.bin");

  ASSERT_TRUE(XZipLib::DoUnzipApkAssets(dir / "pkg.zip", "assets/", dir / "out", Recorder(), nullptr));
  ASSERT_TRUE(RunUntilEnd());
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].ret, 2);
  // Single-precision values of this size lie about 0.0039 apart, so the text can end in .043 while
  // EXPECT_FLOAT_EQ, which allows four such steps, still accepts 41943.04f below.
  EXPECT_EQ(events[0].result, "41943.043");  // shortest text of the single-precision value
  EXPECT_EQ(events[1].ret, 3);
  EXPECT_FLOAT_EQ(events[1].rate, 41943.04f);  // during the copy, after the last write
  EXPECT_EQ(events[2].ret, 3);
  EXPECT_FLOAT_EQ(events[2].rate, 41943.04f);  // after the entry
  EXPECT_EQ(events[3].ret, 4);
  EXPECT_EQ(fs::file_size(dir / "out/big.bin"), static_cast<uintmax_t>(XZipLib::kProgressBytes));
}

TEST_F(ZipExtract, OneExtractionAtATimeAndARefusedStartFreesTheSlot) {
  Script lua;
  // A missing archive is refused and leaves no extraction registered.
  EXPECT_FALSE(XZipLib::DoUnzipApkAssets(dir / "missing.zip", "a", dir / "out", Recorder(), lua.Record()));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "file lost" + (dir / "missing.zip")));
  EXPECT_EQ(XZipLib::UnzipInstance(), nullptr);

  Put(dir / "pkg/assets/a.txt", "a");
  Zip(dir.Path() / "pkg", "../pkg.zip assets/a.txt");
  // No frame is stepped between this start and the next one, so the first extraction still holds
  // the slot when the second is tried.
  ASSERT_TRUE(XZipLib::DoUnzipApkAssets(dir / "pkg.zip", "assets", dir / "out", Recorder(), nullptr));
  EXPECT_FALSE(XZipLib::DoUnzipApkAssets(dir / "pkg.zip", "assets", dir / "out2", Recorder(), lua.Record()));
  ASSERT_TRUE(RunUntilEnd());
  // Both refused starts told the script directly with -1 and a reason, while their Recorder
  // callbacks heard nothing: the three events counted below are the 2, 3 and 4 of a.txt.
  EXPECT_EQ(lua.Journal(), "lua:-1:file lost:,lua:-1:UnzipInstance != null:");
  EXPECT_EQ(events.size(), 3u);  // only the first extraction's events reach the host callback
  EXPECT_FALSE(fs::exists(dir / "out2"));
  // And after it ended a new one may start.
  EXPECT_TRUE(XZipLib::DoUnzipApkAssets(dir / "pkg.zip", "assets", dir / "out2", Recorder(), nullptr));
  // Without this, RunUntilEnd could stop after its first frame on the 4 left by the previous
  // extraction.
  events.clear();
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(Text(dir / "out2/a.txt"), "a");
}

// ---- hostile archives ----

void AddText(zip_t* z, const std::string& name, const std::string& text) {
  // The last argument of zip_source_buffer hands the buffer to libzip, which releases it with
  // free, so it must come from malloc. It also has to outlive this function, because the data is
  // read only when zip_close writes the archive.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  zip_source_t* source = zip_source_buffer(z, copy, text.size(), 1);
  ASSERT_NE(source, nullptr);
  ASSERT_GE(zip_file_add(z, name.c_str(), source, ZIP_FL_OVERWRITE), 0) << name;
}

// "../x", "/abs", "a\..\b", a symbolic link to a folder outside, and two good entries.
std::string MakeSlipArchive(const TempFolder& dir) {
  // Each entry name contains "assets", so the flat copy selects all of them and its refusals are
  // really put to the test. For the entries below "in" and "in2" this also shows that the text may
  // match after the start of a name.
  const std::string path = dir / "slip.zip";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  AddText(z, "../assets_x", "x");
  // This absolute path points into the temporary folder, so a file written there by mistake would
  // show up in the listing of that folder.
  AddText(z, (dir / "assets_abs").c_str(), "abs");
  AddText(z, "a\\..\\..\\assets_b", "b");
  AddText(z, "C:/assets_c", "c");
  // The content of a symbolic link entry is the path it points to. The entry becomes a link only
  // through the attributes set below.
  AddText(z, "assets_link", dir / "victim");
  const zip_int64_t link = zip_name_locate(z, "assets_link", 0);
  // For Unix entries the upper 16 bits of the attributes hold the file mode. S_IFLNK | 0777 is
  // 0xA1FF, which gives 0xA1FF0000 after the shift.
  EXPECT_EQ(zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(link), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
            0);
  AddText(z, "in/assets_ok.txt", "ok");
  AddText(z, "in2/assets_ok.txt", "second");
  EXPECT_EQ(zip_close(z), 0);
  return path;
}

// Lists paths relative to root as a set, so the order of the walk does not matter. Folders are
// left out, and a root that does not exist makes the iterator throw.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

TEST_F(ZipExtract, HostileEntryNamesAreRefusedByBothExtractors) {
  const std::string zip = MakeSlipArchive(dir);
  fs::create_directories(dir.Path() / "victim");

  // Unpacking keeps folders: only the good entries arrive, inside the target.
  ASSERT_TRUE(
      XZipLib::Zip_Decode(zip, dir / "root/out", std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  // The whole temporary folder is compared, not just the target, so a file that landed beside
  // root/out would fail the test.
  EXPECT_EQ(FilesBelow(dir.Path()),
            (std::set<std::string>{"slip.zip", "root/out/in/assets_ok.txt", "root/out/in2/assets_ok.txt"}));
  // The warnings quote the entry name as stored, with its backslashes, not a converted form.
  for (const char* name : {"../assets_x", "a\\..\\..\\assets_b", "C:/assets_c", "assets_link"})
    EXPECT_NE(Warnings().find(std::string("zip entry refused | ") + name), std::string::npos) << name;
  EXPECT_NE(Warnings().find("zip entry refused | " + (dir / "assets_abs")), std::string::npos);

  // Copying packaged files flattens folders: the same entries are refused, and the second
  // assets_ok.txt is reported instead of overwriting the first.
  ASSERT_TRUE(XZipLib::DoUnzipApkAssets(zip, "assets", dir / "flat", Recorder(), nullptr));
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(FilesBelow(dir.Path() / "flat"), (std::set<std::string>{"assets_ok.txt"}));
  EXPECT_EQ(Text(dir / "flat/assets_ok.txt"), "ok");
  // Both good entries flatten to assets_ok.txt. The first one keeps the name, so the text stays
  // "ok" and never becomes "second".
  EXPECT_NE(Warnings().find("zip entry name repeated | assets_ok.txt | in2/assets_ok.txt"),
            std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "victim"));
  EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "assets_x"));
  // Refused and repeated entries are only warned about. The run still ends normally, with no error
  // text.
  EXPECT_EQ(events.back().ret, 4);
  EXPECT_EQ(events.back().result, "");
}

TEST_F(ZipExtract, TargetsOutsideTheWritableFoldersAreRefusedWhateverTheCaller) {
  Put(dir / "pkg/assets/a.txt", "a");
  Zip(dir / "pkg", "-r ../app.zip assets");
  // The process id keeps test runs at the same time apart. The folder is not below the one allowed
  // root, and the third call below reaches for it through "..", so comparing the start of the raw
  // path would not be enough to refuse it.
  const fs::path outside = fs::temp_directory_path() / ("zip_outside_" + std::to_string(::getpid()));
  fs::create_directories(outside);
  const std::string zip = dir / "app.zip";

  EXPECT_FALSE(XZipLib::Zip_Decode(zip, (outside / "out").string(), std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt));
  EXPECT_FALSE(XZipLib::Zip_Encode(dir / "pkg", (outside / "packed.zip").string(), false, std::nullopt,
                                   std::nullopt, std::nullopt));
  // The update facade's extraction, reached by scripts with no wrapper of its own.
  EXPECT_FALSE(XUpdateInterface::DoUnzipApkAssets(
      zip, "assets", (dir.Path() / ".." / outside.filename()).string(), nullptr));
  EXPECT_EQ(XZipLib::UnzipInstance(), nullptr);  // the refused start freed the one slot
  // Gives work that was started in spite of the refusal some frames to write before the folder is
  // checked.
  world.StepFrames(3, 1.0 / 30);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "XZipLib | path outside the writable folders | " + (outside / "out").string()));
  fs::remove_all(outside);
}

// Backslashes come back as slashes and a trailing slash is kept. A part that is exactly "." or
// ".." is refused even where the path would stay inside, as in "a\..\b", while "..a" and "b.." are
// ordinary names.
TEST(ZipEntryName, SafeForms) {
  struct Case {
    const char* name;
    std::optional<std::string> safe;
  };
  const Case cases[] = {
      {"a/b.txt", "a/b.txt"}, {"a\\b.txt", "a/b.txt"},    {"dir/", "dir/"},        {"../x", std::nullopt},
      {"/abs", std::nullopt}, {"a\\..\\b", std::nullopt}, {"a/./b", std::nullopt}, {"c:x", std::nullopt},
      {"", std::nullopt},     {"a/..", std::nullopt},     {"..a/b..", "..a/b.."},
  };
  for (const auto& c : cases) EXPECT_EQ(XZipLib::SafeEntryName(c.name), c.safe) << c.name;
}

// ---- packing and unpacking ----

std::vector<std::pair<std::string, int>> Entries(const std::string& path) {
  std::vector<std::pair<std::string, int>> out;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  // An archive that cannot be opened gives an empty list, so a comparison with expected entries
  // fails without a crash.
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    // The name in st belongs to the archive, so it is copied into a string before zip_discard
    // closes it without writing.
    out.emplace_back(st.name, st.comp_method);
  }
  zip_discard(z);
  std::sort(out.begin(), out.end());
  return out;
}

class ZipPack : public ZipExtract {
 protected:
  // The override replaces the base version, so the base is called by hand to set the writable
  // root. The path at the end of each text makes the files differ.
  void SetUp() override {
    ZipExtract::SetUp();
    for (const char* f : {"src/top.txt", "src/.svn/entries", "src/a/a.txt", "src/a/b/b.txt", "src/c/c.txt",
                          "src/cache_tmp/t.txt"})
      Put(dir / f, std::string(300, 'z') + f);
  }
};

TEST_F(ZipPack, EncodeFilters) {
  const std::string src = dir / "src/";
  using L = std::vector<std::pair<std::string, int>>;
  ASSERT_TRUE(XZipLib::Zip_Encode(src, dir / "all.zip", false, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(Entries(dir / "all.zip"), (L{{"a/a.txt", ZIP_CM_DEFLATE},
                                         {"a/b/b.txt", ZIP_CM_DEFLATE},
                                         {"c/c.txt", ZIP_CM_DEFLATE},
                                         {"cache_tmp/t.txt", ZIP_CM_DEFLATE},
                                         {"top.txt", ZIP_CM_DEFLATE}}));  // .svn always left out

  // With only "A" in the last list, a/b/b.txt is left out because its own folder b is not named;
  // the next call names both and gets it. top.txt lies in no sub folder and passes either way.
  ASSERT_TRUE(
      XZipLib::Zip_Encode(src, dir / "a.zip", true, XStringList{"c"}, XStringList{"TMP"}, XStringList{"A"}));
  EXPECT_EQ(Entries(dir / "a.zip"), (L{{"a/a.txt", ZIP_CM_STORE}, {"top.txt", ZIP_CM_STORE}}));
  ASSERT_TRUE(
      XZipLib::Zip_Encode(src, dir / "ab.zip", true, std::nullopt, std::nullopt, XStringList{"a", "b"}));
  EXPECT_EQ(Entries(dir / "ab.zip"),
            (L{{"a/a.txt", ZIP_CM_STORE}, {"a/b/b.txt", ZIP_CM_STORE}, {"top.txt", ZIP_CM_STORE}}));

  // The top folder without a trailing separator still gives relative entry names.
  ASSERT_TRUE(XZipLib::Zip_Encode(dir / "src", dir / "noslash.zip", false, std::nullopt, std::nullopt,
                                  XStringList{}));
  // An empty list is not the same as nullopt: it admits no sub folder at all, so only the top file
  // remains.
  EXPECT_EQ(Entries(dir / "noslash.zip"), (L{{"top.txt", ZIP_CM_DEFLATE}}));

  EXPECT_FALSE(
      XZipLib::Zip_Encode(dir / "nothing", dir / "n.zip", false, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "file not exist | " + (dir / "nothing")));
}

TEST_F(ZipPack, DecodeFiltersRollbackAndUpdate) {
  Put(dir / "src/X.TXT", "upper");
  Put(dir / "src/a/x.txt", "lower");
  Zip(dir.Path() / "src", "-r ../in.zip .");  // folder entries included

  // The last list selects by file name at any depth and ignores case, so x.txt brings both X.TXT
  // and a/x.txt.
  ASSERT_TRUE(XZipLib::Zip_Decode(dir / "in.zip", dir / "o1", std::nullopt, std::nullopt, std::nullopt,
                                  XStringList{"x.txt"}));
  EXPECT_EQ(FilesBelow(dir.Path() / "o1"), (std::set<std::string>{"X.TXT", "a/x.txt"}));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "o1/c"));  // folder entries pass the folder filters
  EXPECT_FALSE(fs::exists(dir.Path() / "o1/_xcache"));

  ASSERT_TRUE(XZipLib::Zip_Decode(dir / "in.zip", dir / "o2", XStringList{".svn"}, XStringList{"CACHE"},
                                  XStringList{"a"}, std::nullopt));
  // Here "a" takes in the whole tree below it, b.txt included, and drops the top files. When
  // packing, the same list would leave out a/b and keep top.txt.
  EXPECT_EQ(FilesBelow(dir.Path() / "o2"), (std::set<std::string>{"a/a.txt", "a/b/b.txt", "a/x.txt"}));

  // A move that fails rolls back every file already put in place.
  Put(dir / "o3/c/c.txt/blocker", "b");
  EXPECT_FALSE(XZipLib::Zip_Decode(dir / "in.zip", dir / "o3", std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt));
  EXPECT_EQ(FilesBelow(dir.Path() / "o3"), (std::set<std::string>{"c/c.txt/blocker"}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "_Zip_DecodeMoveCaches | file move error | "));
  // The roll-back deletes only what it moved: a file whose record never got its turn stays.
  Zip(dir.Path() / "src", "../ordered.zip X.TXT c/c.txt top.txt");
  // The explicit order decides the outcome: X.TXT is moved, c/c.txt fails on the folder in its
  // place, and top.txt is never reached. So X.TXT is removed again and the user's own top.txt
  // survives.
  Put(dir / "o6/top.txt", "mine");
  Put(dir / "o6/c/c.txt/blocker", "b");
  EXPECT_FALSE(XZipLib::Zip_Decode(dir / "ordered.zip", dir / "o6", std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt));
  EXPECT_EQ(FilesBelow(dir.Path() / "o6"), (std::set<std::string>{"c/c.txt/blocker", "top.txt"}));
  EXPECT_EQ(Text(dir / "o6/top.txt"), "mine");

  // In-place change: add one stored file.
  Put(dir / "extra.bin", "extra");
  // The callback receives the open archive and adds to it. The new entry is then read back through
  // the folder filter.
  ASSERT_TRUE(XZipLib::Zip_Update(
      dir / "in.zip", [&](zip_t* z) { XZipLib::Zip_AddFile(z, dir / "extra.bin", "more/extra.bin", true); }));
  ASSERT_TRUE(XZipLib::Zip_Decode(dir / "in.zip", dir / "o4", std::nullopt, std::nullopt, XStringList{"more"},
                                  std::nullopt));
  EXPECT_EQ(Text(dir / "o4/more/extra.bin"), "extra");
  EXPECT_FALSE(XZipLib::Zip_Update(dir / "none.zip", nullptr));
  EXPECT_FALSE(XZipLib::Zip_Decode(dir / "none.zip", dir / "o5", std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt));
}

}  // namespace
