// Where bundle bytes come from outside the Pak mode (bundle files of the Res mode, the web build's
// URLs against nginx, the modes that load nothing), the bundle wrapper's loads, the file rules,
// URL fixes, atlas tags and the debugging histories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <stb/stb_image_write.h>

#include <fstream>

#include "core/XAppFile.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "net/XWebManager.h"
#include "net/tests/HttpServers.h"
#include "platform/qvlib/QVlib.h"
#include "res/XAssetBundle.h"
#include "res/XResourceUtility.h"
#include "res/tests/ResTestKit.h"

namespace {

using namespace restest;
using engine::LogType;
using U = XResourceUtility;

// Tests the byte sources against a running world. U::LoadBundleBytes answers through one of three
// outputs, a path in the Res mode or a URL in the web build, and XAssetBundle turns that answer
// into an engine bundle. A test starts a wrapper's load and then calls Await, since the bundle is
// there only once the wait routine has ended.
class ByteSources : public ResFixture {
 protected:
  // Runs the wrapper's wait as a task of the manager and steps frames until it ends.
  void Await(const std::shared_ptr<XAssetBundle>& wrapper, int maxFrames = 600) {
    // The loop is bounded, so a load that hangs fails the expectation below instead of blocking
    // the run.
    auto co = manager->StartCoroutine(wrapper->OnAssetBundleRequestDone());
    for (int f = 0; f < maxFrames && co.IsRunning(); ++f) {
      world.Step(1.0 / 30);
      // Stepping advances the world but gives a loader worker or a download hardly any real time;
      // the sleep of a millisecond does, at least 0.6 seconds over the default 600 steps.
      if (co.IsRunning()) ::usleep(1000);
    }
    EXPECT_FALSE(co.IsRunning());
  }
};

TEST_F(ByteSources, ResModeNamesAFileAndTheWrapperLoadsItOnALoaderWorker) {
  Install(Files{{"ui/a.txt", "a"}});
  std::optional<U::Bytes> bytes;
  std::optional<std::string> path, url;
  // In the Res mode only the path is filled; bytes and url stay empty, and reading the file is
  // left to the wrapper.
  ASSERT_TRUE(U::LoadBundleBytes("ui.jet", bytes, path, url));
  EXPECT_EQ(path, bundles + "ui.jet");
  EXPECT_FALSE(bytes || url);
  ASSERT_TRUE(U::LoadBundleBytes("nothing.jet", bytes, path, url));  // a path even without a file
  EXPECT_EQ(path, bundles + "nothing.jet");
  EXPECT_TRUE(U::IsBundleInLocal("ui.jet"));
  EXPECT_FALSE(U::IsBundleInLocal("nothing.jet"));
  // An empty name counts as local, although there is no file for it.
  EXPECT_TRUE(U::IsBundleInLocal(""));

  // A missing file is reported at the call, yet a wrapper still comes back. Its wait must end like
  // any other, with a null bundle as the only sign of failure.
  auto missing = XAssetBundle::DoLoadXBundleAsync("nothing.jet");
  EXPECT_TRUE(log.Contains(LogType::Warning, "bundle lost | " + bundles + "nothing.jet"));
  Await(missing);
  EXPECT_EQ(missing->GetAssetBundle(), nullptr);

  // Noted before the load so that the completion frame can be shown to be a later one.
  const int startFrame = engine::Time::frameCount();
  auto wrapper = XAssetBundle::DoLoadXBundleAsync("ui.jet");
  EXPECT_EQ(wrapper->GetAssetBundle(), nullptr);
  Await(wrapper);
  ASSERT_NE(wrapper->GetAssetBundle(), nullptr);
  EXPECT_GT(wrapper->GetAssetBundle()->completionFrame(), startFrame);
  // The file must have been read on another thread than the one that steps the world.
  EXPECT_NE(wrapper->GetAssetBundle()->readThread(), std::this_thread::get_id());
  EXPECT_EQ(wrapper->GetBundleLength(), static_cast<int64_t>(fs::file_size(bundles + "ui.jet")));
  EXPECT_EQ(wrapper->GetBundleAssetNames(), std::vector<std::string>{"assets/res/ui/a.txt"});
  // Holds its own pointer to the engine bundle, as the wrapper is about to give it up and the
  // destroyed state is read afterwards.
  auto engineBundle = wrapper->GetAssetBundle();
  wrapper->DestroyBundle(true);
  EXPECT_TRUE(engineBundle->IsDestroyed());
  EXPECT_EQ(wrapper->GetBundleAssetNames(), std::vector<std::string>{});
}

TEST_F(ByteSources, NamesThatWouldLeaveTheFolderAreRefused) {
  // The names climb above the folder, start at the root, use a backslash, hide a zero byte or
  // climb in the middle: in x/../../y.jet the first pair of dots only undoes x, the second leaves
  // the folder. The length 7 is spelled out because a string built from the literal alone would
  // end at the zero byte, after a.
  for (const std::string& name :
       {std::string("../ui.jet"), std::string("/etc/ui.jet"), std::string("a\\b.jet"),
        std::string("a\0b.jet", 7), std::string("x/../../y.jet")}) {
    std::optional<U::Bytes> bytes;
    std::optional<std::string> path, url;
    // Cleared for each name, so that a warning from the previous one cannot satisfy the check.
    log.Clear();
    EXPECT_FALSE(U::LoadBundleBytes(name, bytes, path, url)) << name;
    EXPECT_FALSE(path) << name;
    EXPECT_TRUE(log.Contains(LogType::Warning, "bundle name refused as a path | ")) << name;
    EXPECT_FALSE(U::IsBundleInLocal(name)) << name;
  }
  // A dependency name from a (crafted) manifest takes the same road.
  Install(Linking("main", {"dep"}));
  // Dependencies are indexes into the entries: {1} makes main.jet depend on entries[1], the name
  // that climbs out.
  std::vector<engine::BundleManifest::Entry> entries(2);
  entries[0].name = "main.jet";
  entries[0].dependencies = {1};
  entries[1].name = "../../outside.jet";
  XResourceManager::RES_MANIFEST = std::make_shared<engine::BundleManifest>("m", entries);
  // The refused dependency does not stop its parent: main.jet is still found, only the outside
  // name is not loaded.
  EXPECT_NE(manager->FindResource<engine::Object>("main.jet", "", "", ""), nullptr);
  EXPECT_FALSE(manager->IsBundleLoaded("../../outside.jet"));
}

TEST_F(ByteSources, ModesThatLoadNothingAndTheWrapperSizes) {
  // One mode that loads no bundle bytes, and the warning it must give.
  struct Case {
    XResMode mode;
    const char* warning;
  };
  for (const Case& c : {Case{XResMode::Editor, "not support in Res Editor mode"},
                        Case{XResMode::Runtime, "unsupport resMode = Runtime"}}) {
    XEngineVarient::SetResMode(c.mode);
    std::optional<U::Bytes> bytes;
    std::optional<std::string> path, url;
    EXPECT_FALSE(U::LoadBundleBytes("a.jet", bytes, path, url));
    EXPECT_TRUE(log.Contains(LogType::Warning, c.warning)) << c.warning;
    EXPECT_FALSE(bytes || path || url);
    EXPECT_FALSE(U::IsBundleInLocal("a.jet"));
    // Outside the Pak mode the answer is 0; in the Pak mode without a work pak it is -1, as
    // checked below.
    EXPECT_EQ(U::IsPakRetIndexExist("a.jet"), 0);
  }
  XEngineVarient::SetResMode(XResMode::Pak);
  EXPECT_EQ(U::IsPakRetIndexExist("a.jet"), -1);  // no work pak

  struct Size {
    int64_t bytes;
    uint32_t buffer;
  };
  // The step lies just above 1024 bytes: 1024 still gets a buffer of 32768, 1025 gets 65536, and a
  // bundle of 1 << 20 bytes gets no more than that.
  for (const Size& s : {Size{0, 32768}, Size{1024, 32768}, Size{1025, 65536}, Size{1 << 20, 65536}})
    EXPECT_EQ(XAssetBundle::GetStreamReadBufferSize(s.bytes), s.buffer) << s.bytes;
}

TEST_F(ByteSources, TheWebBuildDownloadsFromItsUrlAndA404EndsTheWaitWithNothing) {
  // Packed but not installed, so the web server is the only place this bundle can come from.
  auto built = Pack(Files{{"ui/a.txt", "from the web"}});
  httptest::NginxServer::Options options;
  options.files = {};
  httptest::NginxServer nginx(options);
  const std::string hashed = "ui_0123456789abcdef0123456789abcdef.jet";
  httptest::WriteFile(nginx.Dir() / "html" / hashed, built.Find("ui.jet")->bytes);
  // The download goes through the web manager, so it has to be added and started before the first
  // bundle is asked for.
  auto* web = root->AddComponent<XWebManager>();
  ASSERT_TRUE(web->InitStart());
  XWebManager::UpdateLoader()->HttpDownFileTimeout = 5;
  XEngineVarient::SetResMode(XResMode::ResWebGL);
  // The URL is this prefix followed by the file name that ALL_BUNDLES gives for the bundle. The
  // prefix must end with a slash, since the two are simply joined.
  XEngineVarient::SetAppPakPath(nginx.Url("/"));
  XResourceManager::ALL_BUNDLES = std::map<std::string, std::string>{{"ui.jet", hashed}};

  std::optional<U::Bytes> bytes;
  std::optional<std::string> path, url;
  ASSERT_TRUE(U::LoadBundleBytes("ui.jet", bytes, path, url));
  EXPECT_EQ(url, nginx.Url("/") + hashed);
  // A URL cannot be loaded synchronously: the call logs an error and returns nothing.
  EXPECT_FALSE(XAssetBundle::DoLoadXBundle("ui.jet"));
  EXPECT_TRUE(log.Contains(LogType::Error, "unsupport load bundle sync | " + *url));

  auto wrapper = XAssetBundle::DoLoadXBundleAsync("ui.jet");
  ASSERT_TRUE(wrapper->mBundleWebRequest);
  Await(wrapper);
  ASSERT_NE(wrapper->GetAssetBundle(), nullptr);
  // The length is 0 for a downloaded bundle, unlike one read from a file, where it is the file's
  // size.
  EXPECT_EQ(wrapper->GetBundleLength(), 0);
  EXPECT_EQ(wrapper->GetAssetBundle()->LoadAsset<engine::TextAsset>("a.txt")->text(), "from the web");
  // The request is let go once the wait has ended.
  EXPECT_EQ(wrapper->mBundleWebRequest, nullptr);

  // No such file: every try fails and the wait ends without a bundle.
  auto gone = XAssetBundle::DoLoadXBundleAsync("gone.jet");
  Await(gone);
  EXPECT_EQ(gone->GetAssetBundle(), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "CoHttpDown Bundle "));

  // Without a manager the web build has no name for the URL.
  engine::DestroyImmediate(manager);
  // The pointer is cleared with the object, so that nothing later reaches the destroyed manager.
  manager = nullptr;
  EXPECT_FALSE(U::LoadBundleBytes("ui.jet", bytes, path, url));
}

TEST(FileRules, ReadsBoundedByTheLimitOnDiskAndInsideThePackage) {
  TempFolder dir;
  engine::LogCapture log;
  // Files of 100 and 101 bytes stand on both sides of the limit of 100 used below.
  WriteFile(dir / "100.bin", Bytes(100, 7));
  WriteFile(dir / "101.bin", Bytes(101, 7));
  WriteFile(dir / "pkg/assets/pak/p.bin", Bytes(300, 9));
  // The archive is made from inside pkg, so its entries begin with assets/, and -0 stores them
  // without compression.
  const std::string zip = "cd " + (dir / "pkg") + " && zip -q -0 -r ../app.apk assets";
  ASSERT_EQ(std::system(zip.c_str()), 0);
  qvlib::SetPackagePath(dir / "app.apk");
  const std::string jar = "jar:file://" + (dir / "app.apk") + "!/assets/pak/p.bin";

  // One read: a limit of 0 or below means no limit, an empty size means that the read is refused,
  // and error is the text then expected in the log.
  struct Case {
    std::string path;
    int32_t limit;
    std::optional<size_t> size;
    const char* error;
  };
  // The limit is inclusive: 100 bytes pass at 100, 101 do not. The same holds inside the package,
  // where 300 bytes pass at 300 and fail at 299.
  const Case cases[] = {
      {dir / "100.bin", 100, 100, nullptr},
      {dir / "101.bin", 100, std::nullopt, "read file length limit | 101"},
      {dir / "101.bin", 0, 101, nullptr},
      {dir / "101.bin", -1, 101, nullptr},
      {dir / "none.bin", 0, std::nullopt, "file lost in app |"},
      {jar, 300, 300, nullptr},
      {jar, 299, std::nullopt, "read file length limit | 300"},
      {jar, 0, 300, nullptr},
      // Its size reads 0 before the read, and more comes: the limit bounds the read itself.
      {"/proc/self/status", 16, std::nullopt, "read file length limit | "},
  };
  for (const Case& c : cases) {
    log.Clear();
    auto bytes = U::LoadBytesFile(c.path, c.limit);
    ASSERT_EQ(bytes.has_value(), c.size.has_value()) << c.path << " " << c.limit;
    // A refused read has no bytes to measure; its size was already compared by the has_value
    // check.
    if (bytes) {
      EXPECT_EQ(bytes->size(), *c.size) << c.path;
    }
    if (c.error) {
      EXPECT_TRUE(log.Contains(LogType::Error, c.error)) << c.path;
    }
  }
  // For a package path the part after the !/ comes back, for a plain file nothing.
  EXPECT_EQ(U::IsAndroidApkFile(jar), "assets/pak/p.bin");
  EXPECT_EQ(U::IsAndroidApkFile(dir / "100.bin"), std::nullopt);
  // Without an assets folder after the !/ the path is returned unchanged.
  EXPECT_EQ(U::ConvertToAndroidAAssetPath("jar:file://x.apk!/no-assets"), "jar:file://x.apk!/no-assets");
  EXPECT_TRUE(U::IsFileExistInApp(jar));
  EXPECT_FALSE(U::IsFileExistInApp("jar:file://" + (dir / "app.apk") + "!/assets/none"));
  EXPECT_EQ(U::GetFileLength(jar), 300);
  // A missing file also reads as length 0, so the length alone does not tell it from an empty one.
  EXPECT_EQ(U::GetFileLength(dir / "none.bin"), 0);
  // The folder copy does not exist yet; the copy has to make it.
  EXPECT_TRUE(U::CopyFromAppToLocal(jar, dir / "copy/p.bin"));
  EXPECT_EQ(ReadFile(dir / "copy/p.bin"), Bytes(300, 9));
  EXPECT_FALSE(U::CopyFromAppToLocal(dir / "none.bin", dir / "copy/n.bin"));
  EXPECT_TRUE(log.Contains(LogType::Error, "no file |" + (dir / "none.bin")));
  WriteFile(dir / "t.txt", {'h', 'i'});
  EXPECT_EQ(U::LoadTextFile(dir / "t.txt"), "hi");
  // The package path is global, so it is reset before the temporary folder goes.
  qvlib::SetPackagePath("");
}

TEST(FileRules, PicturesBecomeTexturesNamedAfterTheirFile) {
  TempFolder dir;
  engine::LogCapture log;
  auto png = engine::Texture2D::Create(3, 2, engine::TextureFormat::RGBA32, false);
  WriteFile(dir / "face.png", png->EncodeToPNG());
  Bytes jpeg;
  // Six black pixels of three bytes each, 3 wide and 2 high.
  const uint8_t rgb[3 * 2 * 3] = {};
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        auto* out = static_cast<Bytes*>(ctx);
        // stb hands the picture over in pieces, so each one is added at the end; assigning would
        // keep only the last.
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &jpeg, 3, 2, 3, rgb, 90);
  // The extension is in capitals on purpose: the picture must load all the same.
  WriteFile(dir / "face.JPG", jpeg);
  // Twenty equal bytes have no picture header, so decoding fails although the file itself can be
  // read.
  WriteFile(dir / "bad.png", Bytes(20, 1));
  auto tex = U::LoadFileToTexture2D(dir / "face.png", -1);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->name(), "face.png");
  EXPECT_EQ(tex->width(), 3);
  // The format follows the kind of file: a PNG gives ARGB32 even though it was encoded from
  // RGBA32, a JPEG gives RGB24.
  EXPECT_EQ(tex->format(), engine::TextureFormat::ARGB32);
  auto jpg = U::LoadFileToTexture2D(dir / "face.JPG", -1);
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->format(), engine::TextureFormat::RGB24);
  EXPECT_EQ(U::LoadFileToTexture2D(dir / "bad.png", -1), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "LoadFileTo Texture2D failed | "));
  EXPECT_EQ(U::LoadFileToTexture2D("", -1), nullptr);
}

TEST(NameRules, UrlsAtlasTagsAndBundleKinds) {
  struct Head {
    std::string url;
    bool https;
    std::string fixed;
  };
  // A present head is replaced in any case of letters, a missing one is added, and an empty URL
  // stays empty instead of becoming a bare head.
  for (const Head& h :
       {Head{"cdn.x/a", true, "https://cdn.x/a"}, Head{"cdn.x/a", false, "http://cdn.x/a"},
        Head{"HTTP://cdn.x/a", true, "https://cdn.x/a"}, Head{"https://cdn.x/a", true, "https://cdn.x/a"},
        Head{"https://cdn.x/a", false, "http://cdn.x/a"}, Head{"http://cdn.x/a", false, "http://cdn.x/a"},
        Head{"", true, ""}})
    EXPECT_EQ(U::UrlFixHttpHead(h.url, h.https), h.fixed) << h.url << h.https;
  EXPECT_EQ(U::UrlFixHttpEndWithSeparator("http://a/b/", false), "http://a/b");
  EXPECT_EQ(U::UrlFixHttpEndWithSeparator("http://a/b", true), "http://a/b/");
  EXPECT_EQ(U::UrlFixHttpEndWithSeparator("http://a/b/", true), "http://a/b/");
  // An empty URL does not become a lone slash.
  EXPECT_EQ(U::UrlFixHttpEndWithSeparator("", true), "");

  engine::LogCapture log;
  struct Atlas {
    std::string name;
    std::optional<std::string> tag;
  };
  // The tag is read from the part after texx2d_, where both wnd and ui_ give ui. A name with no
  // known part there has no tag, and one with an unknown beginning, such as rp_, is also reported.
  for (const Atlas& a :
       {Atlas{"ui_texx2d_stage_map.spriteatlas.jet", "stage"},
        Atlas{"ui_texx2d_scene_a.spriteatlas.jet", "scene"}, Atlas{"ts_texx2d_wndmain.spriteatlas.jet", "ui"},
        Atlas{"ui_texx2d_ui_x.spriteatlas.jet", "ui"}, Atlas{"ui_texx2d_other.spriteatlas.jet", std::nullopt},
        Atlas{"rp_texx2d_stage_a.spriteatlas.jet", std::nullopt}})
    EXPECT_EQ(U::GetResTagFromSpriteAtlasBundle(a.name), a.tag) << a.name;
  EXPECT_TRUE(log.Contains(LogType::Warning,
                           "SpriteAtlas BundleName not Match Tag rp_texx2d_stage_a.spriteatlas.jet"));
  const std::string stage = "ui_texx2d_stage_map.spriteatlas.jet";
  // The check returns a tag only to correct a wrong one: asking for the stage atlas under battle
  // gives stage, while game, an empty tag and the right tag give nothing. A bundle that is not a
  // sprite atlas is left alone.
  EXPECT_EQ(U::CheckSpriteAtlasBundleTag(stage, "game"), std::nullopt);
  EXPECT_EQ(U::CheckSpriteAtlasBundleTag(stage, ""), std::nullopt);
  EXPECT_EQ(U::CheckSpriteAtlasBundleTag(stage, "stage"), std::nullopt);
  EXPECT_EQ(U::CheckSpriteAtlasBundleTag(stage, "battle"), "stage");
  EXPECT_EQ(U::CheckSpriteAtlasBundleTag("ui_stage_map.jet", "battle"), std::nullopt);

  // The kind may stand at the start or behind a prefix such as a__007_. Case matters for lua, as
  // LUA_app.jet shows, but not for fonts, where A__005_FONTS_cn.jet matches.
  EXPECT_TRUE(U::IsLuaBundle("lua_app.jet"));
  EXPECT_TRUE(U::IsLuaBundle("a__007_lua_conf.jet"));
  EXPECT_FALSE(U::IsLuaBundle("LUA_app.jet"));
  EXPECT_FALSE(U::IsLuaBundle(""));
  EXPECT_TRUE(U::IsFontBundle("A__005_FONTS_cn.jet"));
  EXPECT_TRUE(U::IsManifestResBundle("a__002_res.jet"));
  EXPECT_FALSE(U::IsShaderBundle("a__003_behavtree.jet"));
  EXPECT_TRUE(U::IsBehavTreeBundle("a__003_behavtree.jet"));
  EXPECT_EQ(U::FormatAtlasAssetPath("ui_texx2d_a.spriteatlas.jet"), "ui_texx2d_a");
  EXPECT_EQ(U::FormatAtlasSpritePath("star.png"), "star");
  EXPECT_EQ(U::GetManifestResBundleName(), "a__002_res.jet");
}

// Runs as the Windows player, where the histories are written, and points two global paths into
// the temporary folder. Both are saved before they are changed and put back in TearDown, or later
// tests would write into a folder that is gone.
class Histories : public ResFixture {
 protected:
  Histories() : ResFixture(engine::RuntimePlatform::WindowsPlayer) {}
  void SetUp() override {
    ResFixture::SetUp();
    savedDoc = XEngineVarient::AppDocumentPath();
    savedRoot = XEngineVarient::LocalSysBundlesRoot();
    XEngineVarient::SetAppDocumentPath(dir / "doc/");
    XEngineVarient::SetLocalSysBundlesRoot(bundles);
  }
  void TearDown() override {
    XEngineVarient::SetAppDocumentPath(savedDoc);
    XEngineVarient::SetLocalSysBundlesRoot(savedRoot);
    ResFixture::TearDown();
  }
  // Builds the expected bytes: the mark FF FE, then each character followed by a zero byte, so "a"
  // becomes FF FE 61 00. This holds for ASCII input only.
  static std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  }
  // Returns the raw bytes without decoding, so that the encoding is compared too.
  std::string Doc(const std::string& name) {
    auto b = ReadFile(dir / ("doc/" + name));
    return std::string(b.begin(), b.end());
  }
  XPathText savedDoc;
  std::string savedRoot;
};

TEST_F(Histories, TheWindowsPlayerKeepsThemAsUtf16AndAndroidKeepsNone) {
  Install(Files{{"ui/a.txt", "a"}});
  U::SaveBundleRequestList("", true);
  EXPECT_TRUE(fs::exists(dir / "doc/XPakBundles_first.txt"));
  EXPECT_NE(manager->FindResource<engine::Object>("ui.jet", "", "", ""), nullptr);  // the bundle-files root
  std::optional<U::Bytes> bytes;
  std::optional<std::string> path, url;
  U::LoadBundleBytes("", bytes, path, url);  // an empty name records nothing
  // With true the call starts the history afresh; with false it adds a name. Of dir/b1.jet only
  // the file name is kept, and the empty name adds no line.
  U::SaveBootUpdateHistory("", true);
  U::SaveBootUpdateHistory("dir/b1.jet", false);
  U::SaveBootUpdateHistory("b2.jet", false);
  U::SaveBootUpdateHistory("", false);
  // Only ui.jet is there, from the find above: one name to a line.
  EXPECT_EQ(Doc("XBundleRequestHistory.txt"), Utf16("ui.jet\n"));
  EXPECT_EQ(Doc("XBootUpdateHistory.txt"), Utf16("b1.jet\nb2.jet\n"));
  U::SaveBootUpdateHistory("", true);
  // After a fresh start there is nothing to read, not even the two bytes of the mark.
  EXPECT_EQ(Doc("XBootUpdateHistory.txt"), "");
  U::SaveBundleGroupStatus(std::nullopt, "total = 1", false);
  // The group status is plain text, without the mark and the zero bytes of the histories.
  EXPECT_EQ(Doc("XBundleGroupStatus.txt"), "total = 1");
  // Joined to the document folder, this name would land one level up, which is where the next
  // check looks.
  U::SaveBundleGroupStatus(std::string("../escape"), "x", false);
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
}

TEST_F(ByteSources, AndroidKeepsNoHistories) {
  const XPathText savedDoc = XEngineVarient::AppDocumentPath();
  XEngineVarient::SetAppDocumentPath(dir / "doc/");
  Install(Files{{"ui/a.txt", "a"}});
  U::SaveSilentUpdateList("", true);
  U::SaveSilentUpdateList("s.jet", false);
  EXPECT_NE(manager->FindResource<engine::Object>("ui.jet", "", "", ""), nullptr);
  U::SaveBundleGroupStatus(std::nullopt, "x", false);
  // The folder itself must be missing, which shows that none of the calls above wrote anything
  // into it.
  EXPECT_FALSE(fs::exists(dir / "doc"));
  XEngineVarient::SetAppDocumentPath(savedDoc);
}

}  // namespace
