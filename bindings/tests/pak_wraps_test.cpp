// The pak archive, version and native-library classes as the scripts see them: every listed name
// under its script name and nothing more, and scripts driving the real classes (a pak built and
// read back, version files written and compared, the wrappers' error texts).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "pak/XPakFileBlock.h"
#include "pak/XPakFileHead.h"

namespace {

namespace fs = std::filesystem;
using wrapstest::Words;

// The listed members, by class and kind; names are blank-separated, constants as name=value.
struct Listed {
  // The name inside the framework table, without the Tovrin prefix, which is how the probe looks
  // classes up.
  const char* cls;
  // Has to be a key of kOfferedAs in the first test, because the lookup there throws on any other
  // text.
  const char* kind;
  const char* names;
};
// A class may have several rows, which the first test merges into one set of members. An empty
// kind is simply left out.
const Listed kListed[] = {
    {"QVlibDLL", "new", "New"},
    {"QVlibDLL", "static functions",
     "Test InitQVlibDDL MemoryPoolHeapCount MemoryPoolHeapAdd MemoryPoolInit MemoryPoolStatus"},
    {"JsonVersion_pak", "new", "New"},
    {"JsonVersion_pak", "functions",
     "ResetVersion CopyFrom SetBuildTime AddBuildVersion GetVerInt FormatVersion FormatFullVersion"},
    {"JsonVersion_pak", "read-write", "major minor build revision time"},
    {"JsonVersion_app", "new", "New"},
    {"JsonVersion_app", "functions",
     "ResetVersion SetBuildTime AddBuildVersion GetVerInt FormatVersion FormatFullVersion"},
    {"JsonVersion_app", "static functions", "LoadFromJson"},
    {"JsonVersion_app", "read-write", "major minor build revision code time"},
    {"XPakVersion", "new", "New"},
    {"XPakVersion", "functions",
     "IsThisPakPart IsSamePak CopyPakVersion RewritePakVersion WritePakVersionStream ReadPakVersionStream "
     "CreatePakVersion WritePakVersion ReadPakVersionBytes ReadPakVersion AddPakVersion SetBuildTime "
     "UpdatePakVersion"},
    {"XPakVersion", "read-write", "pakFileId pakFileCnt pakBlockCnt pakPartId pakMd5"},
    {"XPakFile", "new", "New"},
    {"XPakFile", "functions",
     "GetPakFilePath GetIndexHashTable DestroyPakFile IsSamePakFile GetAllPakFilePaths CreatePakExtraList "
     "FindPakExtra LoadPakExtraHeadIndex LoadPakMainHeadIndex ReadPakFileHead LoadLocalPakFileHead "
     "LoadPakFileHeadIndex IsPakIndexExist FindPakIndex ReadPakFileIndex LoadPakBlockBytes OpenPakFile "
     "SeekPakFile GetPakFileLength ReadPakFileBytes ExtractPakFileToLocal BuildPakFile FlushPakFileHead "
     "WriteFakeBytes LocalWritePakIndex LocalAppendPakBlock"},
    {"XPakFile", "static functions", "FormatPakExtraPath"},
    {"XPakFile", "read-write", "mPakExtraFiles"},
    {"XPakFile", "static read-write",
     "XPAK_INDEX_FLAG_NONE XPAK_INDEX_FLAG_DELETE XPAK_INDEX_COUNT_RESERVED XPAK_FILE_ID_FIRST "
     "XPAK_FILE_ID_SECOND XPAK_INDEX_EXIST_NONE XPAK_INDEX_EXIST_IN_FILE XPAK_INDEX_EXIST_IN_LIST"},
    {"XAppVersion", "new", "New"},
    {"XAppVersion", "functions", "CreateAppVersion WriteAppVersion ReadAppVersionBytes ReadAppVersion"},
    {"XVersion", "new", "New"},
    {"XVersion", "functions",
     "GetVersionFilePath SetVersionFilePath GetBuildTime FormatVersionCode FormatVersion FormatFullVersion "
     "FormatVersionString IsSameVersionString FillVersionByString IsSameVersion"},
    {"XVersion", "read-write",
     "versionString major minor build revision code buildtimestamp buildtime versionFilePath"},
    {"XPakFileHead", "new", "New"},
    {"XPakFileHead", "functions",
     "ReadFileLogo WritePakFileHead ReadPakFileHead CopyPakFileHead BuildPakVersion"},
    {"XPakFileHead", "read-write",
     "fileLogo fileVersion fileFlag osLogo indexOffset indexCount dataOffset dataLength"},
    {"XPakFileHead", "static read-write",
     "FILE_LOGO FILE_LOGO_WORK FILE_VERSION OS_LOGO_SIZE XPAK_FILE_FLAG_NORMAL XPAK_FILE_FLAG_LZMA "
     "XPAK_FILE_HEAD_LENGTH"},
    {"XPakFileHead", "constants", "FILE_LOGO_POS=8"},
};

struct PakWraps : wrapstest::ScriptWrapsFixture {
  // Makes root and root/in in one call. The scripts write archives and version files to root and
  // take their input files from root/in.
  PakWraps() : ScriptWrapsFixture("pakwraps") { fs::create_directories(base / "root/in"); }
};

TEST_F(PakWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Constructors, member functions and static functions share the code "f", since the probe
  // reports each of them as a function. The rows still keep them apart for the reader.
  static const std::map<std::string, std::string> kOfferedAs = {
      {"new", "f"},         {"functions", "f"},           {"static functions", "f"},
      {"read-write", "rw"}, {"static read-write", "srw"}, {"constants", "c"}};
  std::map<std::string, std::map<std::string, std::string>> expected;
  for (const Listed& l : kListed) {
    for (const std::string& word : Words(l.names)) {
      // For a word without '=' find gives npos, and substr then takes the whole word as the name.
      std::string name = word.substr(0, word.find('='));
      std::string as = kOfferedAs.at(l.kind);
      // The value becomes part of the code, so FILE_LOGO_POS=8 is expected as "c=8". A constant
      // listed without '=' would make this substr throw.
      if (as == "c") as += word.substr(word.find('='));
      expected[l.cls][name] = as;
    }
  }
  for (const auto& [cls, names] : expected) {
    // The full maps are compared, so a member offered but not listed fails just like one that is
    // missing.
    EXPECT_EQ(Offered(cls), names) << cls;
  }
}

TEST_F(PakWraps, ScriptBuildsAPakAndReadsItBack) {
  // At least 128 bytes each, the range that enciphered blocks cover.
  const std::string bundle = std::string("bundle\0bytes\x11", 13) + std::string(150, 'p');
  // The length 13 given to the string keeps the zero byte in the middle, and with the padding the
  // file has 163 bytes. The stream is a temporary that closes at the end of the statement, so the
  // data is on disk before the script opens the file.
  std::ofstream(base / "root/in/a.jet", std::ios::binary) << bundle;
  std::ofstream(base / "root/in/b.jet", std::ios::binary) << std::string(200, 's');
  // The head is flushed after the last append and before the archive is closed. The second
  // XPakFile knows nothing but the path, so the count, the positions and the blocks it reports
  // must have come through the file.
  state.DoString(R"(
    local F = Tovrin.XPakFile
    local pak = F.New(root .. "/pak.xmf", false)
    pak.pakBlockCnt = 4
    built = pak:BuildPakFile(true)
    appended = pak:LocalAppendPakBlock(0, root .. "/in/a.jet") ~= nil
    again = pak:LocalAppendPakBlock(0, root .. "/in/a.jet")
    pak:LocalAppendPakBlock(0, root .. "/in/b.jet")
    pak:FlushPakFileHead()
    pak:DestroyPakFile()

    local back = F.New(root .. "/pak.xmf", false)
    loaded = back:LoadPakFileHeadIndex(false)
    count = tostring(back.indexCount)
    found = tostring(back:IsPakIndexExist("a.jet"))
    missing = tostring(back:IsPakIndexExist("zz.jet"))
    block = back:LoadPakBlockBytes("a.jet")
    sameAtZero = tostring(back:LoadPakBlockBytes(0) == block)
    noBlock = back:LoadPakBlockBytes("zz.jet")
    extra = F.FormatPakExtraPath(2, root .. "/pak.xmf")
    outsideBuilt = F.New(outside .. "/pak.xmf", false):BuildPakFile(true))");
  EXPECT_EQ(Global("built"), "true");
  EXPECT_EQ(Global("appended"), "true");
  EXPECT_EQ(Global("again"), "nil");  // a name already in the archive
  EXPECT_EQ(Global("loaded"), "true");
  // Three appends leave two entries, because the repeated a.jet was refused.
  EXPECT_EQ(Global("count"), "2");
  // Positions count from 0 in the order of appending, and -1 means not found. Lua treats both
  // numbers as true, so a script has to compare the result and not just test it.
  EXPECT_EQ(Global("found"), "0");
  EXPECT_EQ(Global("missing"), "-1");
  // A block can be asked for by name or by position, and both ways give the same bytes.
  EXPECT_EQ(Global("sameAtZero"), "true");
  EXPECT_EQ(Global("noBlock"), "nil");
  // The part number goes between the file name and its extension, so part 2 of pak.xmf is
  // pak_2.xmf.
  EXPECT_EQ(Global("extra"), (base / "root/pak_2.xmf").string());
  // the block reached the script with its exact bytes
  std::string block = Global("block");
  std::optional<std::string> name;
  // The script receives the block as it is stored, not the file's content. Reading it here gives
  // back both the content and the entry name it carries.
  auto plain = XPakFileBlock::ReadPakBlockBytes(XBytes(block.begin(), block.end()), name);
  ASSERT_TRUE(plain);
  EXPECT_EQ(name, "a.jet");
  // Strings of known length are compared, so the zero byte and all that follows it count too.
  EXPECT_EQ(std::string(plain->begin(), plain->end()), bundle);
  // nothing is built outside the writable folders
  EXPECT_EQ(Global("outsideBuilt"), "false");
  // The refusal must come before any file is created, so a false result alone is not enough.
  EXPECT_FALSE(fs::exists(base / "outside/pak.xmf"));
}

TEST_F(PakWraps, ScriptParsesComparesAndStoresVersions) {
  state.DoString(R"(
    local a, b = Tovrin.XVersion.New(), Tovrin.XVersion.New()
    a:FillVersionByString("2.1.3.4")
    b:FillVersionByString("2.1.3.5")
    text = a:FormatVersion()
    order = a:IsSameVersion(b) .. " " .. b:IsSameVersion(a) .. " " .. a:IsSameVersion(a)

    local pv = Tovrin.XPakVersion.New(root .. "/pakver.json")
    pv:FillVersionByString("3.0.7")
    pv.pakMd5 = "abc"
    wrote = pv:WritePakVersion()
    local back = Tovrin.XPakVersion.New(root .. "/pakver.json")
    read = back:ReadPakVersion(nil)
    readBack = back:FormatVersion() .. " " .. back.pakMd5 .. " " .. tostring(back:IsSamePak(pv))
    badText = back:ReadPakVersion(nil, "{not json")
    outsideWrote = Tovrin.XPakVersion.New(outside .. "/pakver.json"):WritePakVersion()

    local j = Tovrin.JsonVersion_app.LoadFromJson('{"major":"3","time":"X"}')
    record = j.major .. " " .. j.time .. " " .. j:GetVerInt("12")
    noRecord = Tovrin.JsonVersion_app.LoadFromJson("")
    local jp = Tovrin.JsonVersion_pak.New()
    jp.build = "41"
    jp:AddBuildVersion()
    pakRecord = jp.build)");
  EXPECT_EQ(Global("text"), "2.3.4");
  // Despite its name, IsSameVersion orders two versions: -1 for older, 1 for newer and 0 for
  // equal. All three are true in Lua, so a script must compare the result with 0.
  EXPECT_EQ(Global("order"), "-1 1 0");
  EXPECT_EQ(Global("wrote"), "true");
  EXPECT_EQ(Global("read"), "true");
  // The version text and the checksum come from a second object that read the file, and that
  // object must also count as the same pak as the one that wrote it.
  EXPECT_EQ(Global("readBack"), "3.0.7 abc true");
  // Text that is not valid JSON gives false and raises no script error, so the chunk runs on.
  EXPECT_EQ(Global("badText"), "false");
  EXPECT_EQ(Global("outsideWrote"), "false");
  EXPECT_FALSE(fs::exists(base / "outside/pakver.json"));
  // GetVerInt converts the text it is given and does not look at the record's own fields, so "12"
  // gives 12 although major is 3.
  EXPECT_EQ(Global("record"), "3 X 12");
  // Empty text gives no record at all, so a script has to check for nil before it reads a field.
  EXPECT_EQ(Global("noRecord"), "nil");
  // The build number is assigned as text, and AddBuildVersion still counts it up by one, from 41
  // to 42.
  EXPECT_EQ(Global("pakRecord"), "42");
}

TEST_F(PakWraps, BadCallsGiveTheWrappersErrorTexts) {
  state.DoString("v = Tovrin.XPakVersion.New()");
  // The colon call passes v as the first argument, so a single written argument is reported as
  // two.
  EXPECT_NE(Error("v:FormatVersion(1)").find("no overload for method takes '2' arguments"),
            std::string::npos);
  // A wrong argument count has a different wording here, one that names the class and the method,
  // so the two texts cannot be swapped.
  EXPECT_NE(Error("v:ReadPakVersion(1, 2, 3)")
                .find("invalid arguments to method: Tovrin.XPakVersion.ReadPakVersion"),
            std::string::npos);
  EXPECT_NE(
      Error("Tovrin.XPakVersion.New(1, 2)").find("invalid arguments to ctor method: Tovrin.XPakVersion.New"),
      std::string::npos);
  // This error comes from the parsing and not from the argument check. It must reach the script as
  // an ordinary Lua error that quotes the piece at fault.
  EXPECT_NE(Error("v:FillVersionByString('1.x.3')").find("version piece is not a number: \"x\""),
            std::string::npos);
}

// The format constants take script writes into the scripts' own copies: an archive built
// afterwards still has the real logo and head length. The part list takes the parts a script
// gives, found by their number.
TEST_F(PakWraps, ScriptWritesToTheFormatAndThePartListKeepArchivesSound) {
  // Puts the script side's constants back when the test is left, including by a failed assertion
  // or an exception, so the changed values do not outlast it.
  struct Restore {
    script::State& state;
    // The values come from the C++ constants, which script writes do not touch. The logo is pasted
    // between single quotes, so a quote or a backslash in it would break this chunk.
    ~Restore() {
      state.DoString(std::string("Tovrin.XPakFileHead.FILE_LOGO = '") + XPakFileHead::FILE_LOGO +
                     "' Tovrin.XPakFileHead.XPAK_FILE_HEAD_LENGTH = " +
                     std::to_string(XPakFileHead::XPAK_FILE_HEAD_LENGTH));
    }
  } restore{state};
  state.DoString(R"(
    local H, F = Tovrin.XPakFileHead, Tovrin.XPakFile
    H.FILE_LOGO = "x"
    H.XPAK_FILE_HEAD_LENGTH = 3
    seen = H.FILE_LOGO .. " " .. H.XPAK_FILE_HEAD_LENGTH
    local pak = F.New(root .. "/pak.xmf", false)
    built = pak:BuildPakFile(true)
    pak:DestroyPakFile()
    local back = F.New(root .. "/pak.xmf", false)
    loaded = tostring(back:LoadPakFileHeadIndex(false)) .. " " .. back.fileLogo:sub(1, 8) .. " " .. tostring(back.indexOffset)

    local parts = { F.New(root .. "/pak_1.xmf", false), F.New(root .. "/pak_2.xmf", false) }
    back.mPakExtraFiles = parts
    local second = back:FindPakExtra(2)
    listed = #back.mPakExtraFiles .. " " .. tostring(second ~= nil and second:GetPakFilePath() == parts[2]:GetPakFilePath())
    back.mPakExtraFiles = {}
    emptied = #back.mPakExtraFiles .. " " .. tostring(back:FindPakExtra(1)))");
  // The script reads back what it wrote, so its copies can be written like plain fields.
  EXPECT_EQ(Global("seen"), "x 3");
  EXPECT_EQ(Global("built"), "true");
  // The logo and the index offset are read from the finished archive. Had the builder used the
  // script's values, the logo would be "x" and the offset could not be trusted to be 108.
  EXPECT_EQ(Global("loaded"), "true DOABKYWK 108");
  // A plain Lua table of parts can be assigned, and its length survives the round trip. The part
  // found for number 2 is recognised by its path, pak_2.xmf.
  EXPECT_EQ(Global("listed"), "2 true");
  // Assigning an empty table clears the parts, and a search that finds none gives nil.
  EXPECT_EQ(Global("emptied"), "0 nil");
}

}  // namespace
