// The head-image index file: reading, damaged files, rewriting, lines and their textures.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/XEngineVarient.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"
#include "pak/XLocalAssetManager.h"
#include "pak/XLocalHeadIndex.h"
#include "pak/tests/PakTestUtil.h"

namespace {

namespace fs = std::filesystem;
using paktest::Bytes;
using paktest::TempFolder;

// The UTF-8 byte order mark. A loaded index file may start with it or not, and the rewritten one
// is expected to carry it.
const std::string kBom = "\xEF\xBB\xBF";
// The exact head of a rewritten index file, blank lines included, because the tests compare whole
// files. Loading is more lenient: the cases below also accept a head without the blank lines, with
// CRLF, or with other text before [header].
const std::string kHeader = "XLHI\n1\n\n\n\n\n\n\n[header]\n";

// Encodes a real 2x2 texture, so the file decodes again and the texture test can expect a width of
// 2.
std::string Png() {
  auto tex = engine::Texture2D::Create(2, 2);
  auto bytes = tex->EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

void Put(const std::string& path, const std::string& text) {
  paktest::WriteFile(path, Bytes(text.begin(), text.end()));
}
std::string Text(const std::string& path) {
  Bytes b = paktest::ReadFile(path);
  return std::string(b.begin(), b.end());
}

// One index file and the folder state expected after loading it. A null file differs from an empty
// one: without a file nothing is deleted, while a file of zero length counts as damaged and costs
// the pictures.
struct IndexCase {
  const char* name;
  std::optional<std::string> file;  // null: no index file
  std::string keys;                 // keys held after loading, in order
  bool wiped;                       // pictures deleted (the rest of the folder stays)
  std::string rewritten;            // the index lines after the header
  // Null skips the log check; it does not assert that the log stayed quiet.
  const char* warning;
};

TEST(HeadIndex, LoadTable) {
  const std::string u1 = "u1\t0\t100\tu1.png\t";
  // The extra column shows that a line is kept as its raw text: "ignored" comes back in the
  // rewritten file.
  const std::string u2 = "u2\t0\t7\tu2_i_2.png\tignored\t";
  // Damage to the head (logo, version, missing [header]) wipes the pictures, while damage to a
  // line costs that line alone. A version of 3 is accepted and written back as 1. A second field
  // of 11 marks a delete line, so u1, u2 and then a delete of u1 leave only u2.
  const IndexCase cases[] = {
      {"missing", std::nullopt, "", false, "", nullptr},
      {"good", kHeader + u1 + "\n" + u2 + "\n", "u1,u2", false, u1 + "\n" + u2 + "\n", nullptr},
      {"bom and CRLF", kBom + "XLHI\r\n1\r\n[header]\r\n" + u1 + "\r\n", "u1", false, u1 + "\n", nullptr},
      {"spaces around header lines", " XLHI \n 3\nfree text\n  [header] \n" + u1 + "\n", "u1", false,
       u1 + "\n", nullptr},
      {"bad logo", "XLHX\n1\n[header]\n" + u1 + "\n", "", true, "", nullptr},
      {"version 0", "XLHI\n0\n[header]\n" + u1 + "\n", "", true, "", nullptr},
      {"version text", "XLHI\nv1\n[header]\n" + u1 + "\n", "", true, "", nullptr},
      {"no header line", "XLHI\n1\n" + u1 + "\n", "", true, "", nullptr},
      {"empty file", "", "", true, "", nullptr},
      {"missing picture", kHeader + "u3\t0\t1\tu3.png\t\n" + u1 + "\n", "u1", false, u1 + "\n",
       "file not exist | "},
      {"delete line", kHeader + u1 + "\n" + u2 + "\nu1\t11\t0\t\t\n", "u2", false, u2 + "\n", nullptr},
      {"later line wins", kHeader + u1 + "\nu1\t0\t200\tu1.png\t\n", "u1", false, "u1\t0\t200\tu1.png\t\n",
       nullptr},
      {"short and keyless lines", kHeader + "u1\t0\t1\n\t0\t1\tu1.png\t\n" + u1 + "\n", "u1", false,
       u1 + "\n", "empty index key | "},
      {"unsafe key and file", kHeader + "../u\t0\t1\tu1.png\t\nu4\t0\t1\t../u1.png\t\n" + u1 + "\n", "u1",
       false, u1 + "\n", "unsafe index line | "},
      {"numbers not numbers", kHeader + "u1\tx\t\tu1.png\t\n", "u1", false, "u1\tx\t\tu1.png\t\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log for each case, so a warning from one case cannot satisfy the next.
    engine::LogCapture log;
    TempFolder dir;
    const std::string folder = dir / "heads";
    Put(folder + "/u1.png", Png());
    Put(folder + "/u2_i_2.png", Png());
    Put(folder + "/notes.txt", "keep");
    // Neither a file that is not a picture nor a picture in a subfolder may go when the pictures
    // are wiped.
    Put(folder + "/sub/u9.png", "keep");
    if (c.file) Put(folder + "/XHeadIndex.txt", *c.file);

    XLocalHeadIndex index(folder + "/XHeadIndex.txt");
    // Loading succeeds even for a damaged file, because the index then starts again empty.
    ASSERT_TRUE(index.LoadLocalHeadIndex());
    std::string keys;
    for (const auto& [key, line] : index.indexLines) keys += (keys.empty() ? "" : ",") + key;
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(fs::exists(folder + "/u1.png"), !c.wiped);
    EXPECT_EQ(fs::exists(folder + "/u2_i_2.png"), !c.wiped);
    EXPECT_TRUE(fs::exists(folder + "/notes.txt"));  // never the whole folder
    EXPECT_TRUE(fs::exists(folder + "/sub/u9.png"));
    // Loading also compacts the file: replaced, deleted and refused lines are gone and CRLF has
    // become LF. In "later line wins" two u1 lines go in and the one with 200 comes out.
    EXPECT_EQ(Text(folder + "/XHeadIndex.txt"), kBom + kHeader + c.rewritten);
    if (c.warning) {
      EXPECT_TRUE(log.Contains(engine::LogType::Warning, c.warning));
    }
  }
}

TEST(HeadIndex, LinesNamesAndTextures) {
  engine::LogCapture log;
  TempFolder dir;
  const std::string folder = dir / "heads";
  Put(folder + "/u1.png", Png());
  XLocalHeadIndex index(folder + "/XHeadIndex.txt");
  ASSERT_TRUE(index.LoadLocalHeadIndex());
  // The folder path keeps its trailing slash, so a file name can be joined to it directly.
  EXPECT_EQ(index.indexDirPath, folder + "/");

  // The picture has to be on disk before its line is appended; "gone.png" below is refused for
  // lack of it.
  auto first = index.AppendLocalHeadLine("u1", 5, "u1.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->headPath, folder + "/u1.png");
  auto tex = first->GetHeadTex2D();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->name(), "u1.png");
  EXPECT_EQ(tex->width(), 2);
  EXPECT_EQ(first->GetHeadTex2D(), tex);  // made once

  // A replaced line frees its texture; a delete line removes the key and is appended too.
  auto second = index.AppendLocalHeadLine("u1", 9, "u1.png");
  EXPECT_TRUE(tex->IsDestroyed());
  EXPECT_EQ(index.FindLocalHeadLine("u1"), second);
  // The line holds 9, so an equal number needs no update and 10 does.
  EXPECT_FALSE(second->IsNeedUpdate(9));
  EXPECT_TRUE(second->IsNeedUpdate(10));
  ASSERT_NE(index.DeleteLocalHeadLine("u1"), nullptr);
  EXPECT_EQ(index.FindLocalHeadLine("u1"), nullptr);
  // Between loads the file only grows: both u1 lines and the delete line are still there, although
  // the key is gone from memory. The next load would drop all three.
  EXPECT_EQ(Text(folder + "/XHeadIndex.txt"),
            kBom + kHeader + "u1\t0\t5\tu1.png\t\nu1\t0\t9\tu1.png\t\nu1\t11\t0\t\t\n");
  EXPECT_EQ(index.AppendLocalHeadLine("u1", 1, "gone.png"), nullptr);  // no such picture
  // Records are separated by line breaks, so such a key would split its own record in two.
  EXPECT_EQ(index.AppendLocalHeadLine("u\n1", 1, "u1.png"), nullptr);  // a line break in the key

  // A file that does not decode gives no texture and says why.
  Put(folder + "/bad.png", "not a picture");
  // Appending checks that the picture exists, not that it decodes, so the failure shows only when
  // the texture is asked for.
  auto bad = index.AppendLocalHeadLine("bad", 1, "bad.png");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->GetHeadTex2D(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Load HeadTexFromLocal failed | "));

  // Index 0 adds no suffix; index 2 adds "_i_2" before the extension.
  EXPECT_EQ(XLocalHeadLine::NameOfHead("u1", 0), "u1.png");
  EXPECT_EQ(XLocalHeadLine::NameOfHead("u1", 2), "u1_i_2.png");
}

TEST(HeadIndex, SafeNames) {
  for (const char* ok : {"u1", "12345", "a.b-c_d@e", "U1.png"})
    EXPECT_TRUE(XLocalHeadIndex::IsSafeHeadName(ok)) << ok;
  // Single dots inside a name pass, but ".." is refused anywhere, even in "a..b". Tabs and line
  // breaks would also break the index format.
  for (const char* bad : {"", ".", "..", "a..b", "a/b", "a\\b", "a\tb", "a\nb", "a\rb", "c:x", "a b", "/x"})
    EXPECT_FALSE(XLocalHeadIndex::IsSafeHeadName(bad)) << bad;
  EXPECT_FALSE(XLocalHeadIndex::IsSafeHeadName(std::string(129, 'a')));
}

TEST(HeadIndex, CacheFolderMustLieInsideTheWritableRoots) {
  engine::World world;
  engine::LogCapture log;
  TempFolder dir;
  // The roots are static and outlast a test, so they are cleared here and again at the end.
  XPathGuard::ResetRoots();
  XPathGuard::SetAllowedRoots({dir / "app"});
  auto cache = XLocalAssetManager::GetInstance("XLocalHeads");
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(XLocalAssetManager::GetInstance("XLocalHeads"), cache);
  EXPECT_EQ(XLocalAssetManager::GetInstance(""), nullptr);

  EXPECT_FALSE(cache->LoadAllLocalAssets_HeadLocal(dir / "elsewhere"));
  // As text this path starts with the allowed root, yet it resolves outside it, so comparing
  // prefixes alone would let it through.
  EXPECT_FALSE(cache->LoadAllLocalAssets_HeadLocal(dir / "app/../elsewhere"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Load LocalHeadIndex failed | " + (dir / "elsewhere")));
  // The refusal comes before any folder is created.
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_EQ(cache->FindLocalAsset_HeadLocal("u1"), nullptr);
  EXPECT_EQ(cache->NameOfLocalAsset_HeadLocal("u1", 0), std::nullopt);  // no index open

  EXPECT_TRUE(cache->LoadAllLocalAssets_HeadLocal(dir / "app/heads"));
  EXPECT_TRUE(fs::exists(dir / "app/heads/XHeadIndex.txt"));
  EXPECT_EQ(cache->NameOfLocalAsset_HeadLocal("u1", 2), "u1_i_2.png");
  EXPECT_EQ(cache->NameOfLocalAsset_HeadLocal("../u1", 0), std::nullopt);
  // The path is only put together; no such picture exists in this folder.
  EXPECT_EQ(cache->PathOfLocalAsset_HeadLocal("u1.png"), dir / "app/heads/u1.png");

  // The default folder: the application's cache folder (a field scripts can set) and the tag.
  const auto cachePath = XEngineVarient::AppCachePath();
  // The default folder passes the same root check: "other" lies outside the root and is refused,
  // "app/cache" lies inside and gets a subfolder named after the tag.
  XEngineVarient::SetAppCachePath(dir / "other");
  EXPECT_FALSE(cache->LoadAllLocalAssets_HeadLocal(""));
  EXPECT_FALSE(fs::exists(dir / "other"));
  XEngineVarient::SetAppCachePath(dir / "app/cache");
  EXPECT_TRUE(cache->LoadAllLocalAssets_HeadLocal(""));
  EXPECT_TRUE(fs::exists(dir / "app/cache/XLocalHeads/XHeadIndex.txt"));
  XLocalAssetManager::DestroyInstance();
  XEngineVarient::SetAppCachePath(cachePath);
  XPathGuard::ResetRoots();
}

}  // namespace
