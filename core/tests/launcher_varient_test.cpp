// Platform variables per platform profile: resource mode, develop mode, identity and every
// application path. Each profile starts from the class-wide state of a new process.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/XEngineVarient.h"
#include "core/XPlatformHooks.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "core/tests/core_state.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::RuntimePlatform;

// The scratch folders of this process, removed when it ends.
struct ScratchRoot {
  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("zelmora_varient_" + std::to_string(::getpid()));
  ~ScratchRoot() {
    // The error_code overload does not throw, which matters in a destructor: an exception there
    // would end the process. A folder that can't be removed is simply left behind.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
ScratchRoot gScratch;

// Creates the folder if needed and returns its path with forward slashes and no trailing one, so
// expectations add the "/" themselves. Asking for the same name again gives the same folder, with
// whatever earlier tests left in it.
std::string Scratch(const std::string& name) {
  fs::path dir = gScratch.dir / name;
  fs::create_directories(dir);
  return dir.generic_string();
}

// A real application package: a zip whose streaming assets sit under "assets/".
void WritePackage(const std::string& path, bool withPak) {
  // The ASSERT macros need a function returning void, and a failure leaves only this function; the
  // calling test goes on.
  int err = 0;
  // ZIP_TRUNCATE matters because both Android tests write to the same "Data/base.apk": without it,
  // the package lacking pak.xmf would still hold the entry from the earlier test.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  static const char kBytes[] = "pak";
  // Without the pak the package is still a valid zip with one entry, so the look-up fails on the
  // missing name and not on a broken file.
  const char* name = withPak ? "assets/data/pak.xmf" : "assets/data/other.bin";
  // libzip reads the buffer only when the archive is closed, so the bytes are static; the final 0
  // tells it not to free them.
  zip_source_t* src = zip_source_buffer(z, kBytes, sizeof kBytes, 0);
  ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_OVERWRITE), 0);
  // The package reaches the disk only here, so the check on closing is the one that proves the
  // file was written.
  ASSERT_EQ(zip_close(z), 0);
}

// Prepares the options but leaves the world to the test, which can still change them first, as the
// desktop roots tests do. It must be declared before the world so that it outlives it.
struct Profile {
  coretest::FreshCoreState fresh;  // made before the test's world and reset again after it
  engine::WorldOptions options;
  std::string data, persistent, temp;
  explicit Profile(RuntimePlatform platform, std::string dataPath = "") {
    // An empty dataPath selects the shared "Data" folder; tests that depend on the folder depth
    // pass their own path.
    data = dataPath.empty() ? Scratch("Data") : dataPath;
    persistent = Scratch("Persistent");
    temp = Scratch("Temp");
    options.application.platform = platform;
    options.application.dataPath = data;
    options.application.persistentDataPath = persistent;
    options.application.temporaryCachePath = temp;
  }
};

// The current directory as the desktop profiles fold it into one folder name.
std::string FoldedCwd() {
  std::string cwd = fs::current_path().generic_string();
  // For example "/home/u/z" becomes "_home_u_z" and "c:/z" becomes "c__z": one folder name for
  // each working directory, without separators or a drive colon.
  for (char& c : cwd)
    if (c == '/' || c == ':') c = '_';
  return cwd;
}

using V = XEngineVarient;

TEST(VarientAndroid, PakModeAndPathsFromThePackageAndPersistentFolder) {
  Profile p(RuntimePlatform::Android);
  WritePackage(p.data + "/base.apk", true);
  engine::World world(p.options);
  // Level 29 stays on the persistent folder; the next test uses 30, where the external documents
  // folder takes over.
  XPlatformHooks::Get().getCurrentApiVersion = [] { return 29; };

  EXPECT_EQ(V::GetResMode(), XResMode::Pak);
  EXPECT_FALSE(V::IsDevelopMode());
  EXPECT_EQ(V::OSId(), 1);
  EXPECT_EQ(V::OSName(), "android");
  EXPECT_EQ(V::OSLogo(), (std::array<char, 4>{'a', 'n', 'd', 'o'}));
  // In a jar address the "!" separates the package file from the path inside it.
  const std::string asset = "jar:file://" + p.data + "/base.apk!/assets/";
  EXPECT_EQ(V::AppAssetPath(), asset);
  EXPECT_EQ(V::AppPakPath(), asset + "data/");  // pak.xmf found inside the package
  EXPECT_EQ(V::AppPakReservedPath(), asset + "etc/");
  const std::string doc = p.persistent + "/";
  EXPECT_EQ(V::AppDocumentPath(), doc);
  EXPECT_EQ(V::AppUpdateAssetPath(), doc + "uasset/");
  EXPECT_EQ(V::AppUpdatePakPath(), doc + "uasset/data/");
  EXPECT_EQ(V::AppUpdatePakReservedPath(), doc + "uasset/etc/");
  EXPECT_EQ(V::AppUpdateCachePath(), doc + "ucache/");
  EXPECT_EQ(V::AppDocSettingsPath(), doc + "XLocalSettings/");
  EXPECT_EQ(V::AppCachePath(), p.temp + "/");
  EXPECT_EQ(V::AppExternalPath(), p.persistent + "/");
}

TEST(VarientAndroid, ApiLevel30TakesTheExternalDocumentsFolderAndAMissingPakTheSplitPackage) {
  Profile p(RuntimePlatform::Android);
  WritePackage(p.data + "/base.apk", false);
  engine::World world(p.options);
  XPlatformHooks::Get().getCurrentApiVersion = [] { return 30; };
  // The hook's path has no trailing slash; the document path is expected to gain one, since the
  // update folders are appended directly to it.
  XPlatformHooks::Get().getAppExternalDocumentDir = [] { return std::string("/storage/emulated/0/Documents/z"); };

  EXPECT_EQ(V::AppDocumentPath(), "/storage/emulated/0/Documents/z/");
  EXPECT_EQ(V::AppUpdateAssetPath(), "/storage/emulated/0/Documents/z/uasset/");
  // With no pak.xmf in the base package the path moves to the split package, and there it ends at
  // "assets/" with no "data/" below it.
  EXPECT_EQ(V::AppPakPath(), "jar:file://" + p.data + "/split_base_assets.apk!/assets/");
}

TEST(VarientIOS, StreamingAssetsAndPersistentFolders) {
  Profile p(RuntimePlatform::IPhonePlayer);
  engine::World world(p.options);
  EXPECT_EQ(V::GetResMode(), XResMode::Pak);
  EXPECT_EQ(V::OSId(), 2);
  EXPECT_EQ(V::OSName(), "ios");
  const std::string asset = p.data + "/StreamingAssets/";
  EXPECT_EQ(V::AppAssetPath(), asset);
  EXPECT_EQ(V::AppPakPath(), asset + "data/");
  EXPECT_EQ(V::AppPakReservedPath(), asset + "etc/");
  EXPECT_EQ(V::AppDocumentPath(), p.persistent + "/");
  EXPECT_EQ(V::AppCachePath(), p.temp + "/");
}

TEST(VarientWebGL, ContentPathWaitsForTheContentServerAddress) {
  Profile p(RuntimePlatform::WebGLPlayer);
  engine::World world(p.options);
  engine::LogCapture log;
  EXPECT_EQ(V::GetResMode(), XResMode::ResWebGL);
  EXPECT_EQ(V::OSId(), 4);
  EXPECT_EQ(V::OSLogo(), (std::array<char, 4>{'w', 'g', 'l', 'o'}));
  // Null here is not a final answer: the same getters are asked again below, once the address is
  // set, and must then give real paths.
  EXPECT_EQ(V::AppAssetPath(), std::nullopt);
  EXPECT_EQ(V::AppPakPath(), std::nullopt);
  EXPECT_TRUE(log.Contains(LogType::Error, "webglPfCdn empty when get appAssetPath"));
  // The pak path is built on the asset path, so one missing address produces a second error of its
  // own.
  EXPECT_TRUE(log.Contains(LogType::Error, "appAssetPath empty when get appPakPath"));

  V::webglPfCdn = "https://cdn.example.com/game";
  EXPECT_EQ(V::AppAssetPath(), "https://cdn.example.com/game/StreamingAssets/");
  EXPECT_EQ(V::AppPakPath(), "https://cdn.example.com/game/StreamingAssets/data/");
  EXPECT_EQ(V::AppDocumentPath(), p.persistent + "/");
}

TEST(VarientWindowsPlayer, ResModeWorkspaceFoldersAndTheWindowsWorkRoot) {
  // The depth of this path is what the test is about. From Zelmora_Data, four steps up pass win,
  // simulator and app and end at master, which becomes the local root.
  Profile p(RuntimePlatform::WindowsPlayer, Scratch("ws/client/master/app/simulator/win/Zelmora_Data"));
  engine::World world(p.options);
  EXPECT_EQ(V::GetResMode(), XResMode::Res);
  EXPECT_TRUE(V::IsDevelopMode());
  EXPECT_EQ(V::OSId(), 3);
  EXPECT_EQ(V::OSName(), "win");
  // Four folders up from the data path (the simulator depth).
  const std::string root = Scratch("ws/client/master") + "/";
  EXPECT_EQ(V::LocalRootPath(), root);
  // The path has no "branches" folder, so the tag is empty and the branch root is just the last
  // two folders, "client/master/".
  EXPECT_EQ(V::LocalBranchTag(), "");
  EXPECT_EQ(V::LocalProjBranchRoot(), "client/master/");
  EXPECT_EQ(V::LocalSysRoot(), root + "sys_win/");
  EXPECT_EQ(V::LocalAssetsPath(), root + "sys_win/assets/");
  EXPECT_EQ(V::AppAssetPath(), root + "sys_win/assets/");
  EXPECT_EQ(V::AppPakPath(), root + "sys_win/assets/data/");
  EXPECT_EQ(V::AppPakReservedPath(), root + "sys_win/assets/etc/");
  // Only the text is compared, so the test needs no real drive c. The folded working directory
  // gives each checkout its own document folder.
  const std::string doc = "c:/_xcache/" + FoldedCwd() + "/";
  EXPECT_EQ(V::AppDocumentPath(), doc);
  EXPECT_EQ(V::AppUpdateAssetPath(), doc + "uasset/");
  EXPECT_EQ(V::AppUpdateCachePath(), doc + "ucache/");
  // On this platform the cache sits below the document folder, and the temporary folder from the
  // options is not used.
  EXPECT_EQ(V::AppCachePath(), doc + "_SysCache/");
  EXPECT_EQ(V::AppExternalPath(), doc);
  EXPECT_EQ(V::LocalDataPath(), root + "data/");
  EXPECT_EQ(V::LocalSymPath(), root + "sys_win/sym/");
  EXPECT_EQ(V::LocalAssetsPartsRootPath(), root + "sys_win/assets_parts/");
  EXPECT_EQ(V::LocalAssetsPakPath(), root + "sys_win/assets/data/");
  EXPECT_EQ(V::LocalSysBundlesRoot(), root + "sys_win/bundles/");
  EXPECT_EQ(V::LocalSysStreamBundlesRoot(), root + "sys_win/StreamingAssets/data/");
  EXPECT_EQ(V::LocalRootCachePath(), root + "_xcache/");
  EXPECT_EQ(V::LocalAssetsCachePath(), p.data + "/_xcache/");
  EXPECT_EQ(V::LocalAssetsDotCachePath(), p.data + "/.xcache/");
  // The build logs go next to the data folder, one level up from Zelmora_Data, and not under the
  // local root.
  EXPECT_EQ(V::LocalXLogPath(), Scratch("ws/client/master/app/simulator/win") + "/_XBuildLogs/");
}

TEST(VarientWindowsEditor, EditorModeBranchTagAndTheDataFoldersEtc) {
  // The editor goes up three folders, not four: from Assets past proj and branch to client.
  Profile p(RuntimePlatform::WindowsEditor, Scratch("ws/branches/summer/client/branch/proj/Assets"));
  engine::World world(p.options);
  EXPECT_EQ(V::GetResMode(), XResMode::Editor);
  EXPECT_TRUE(V::IsDevelopMode());
  EXPECT_EQ(V::OSId(), -1);  // identity is not computed in the editor
  EXPECT_EQ(V::OSName(), std::nullopt);
  EXPECT_EQ(V::OSLogo(), std::nullopt);
  EXPECT_EQ(V::LocalRootPath(), Scratch("ws/branches/summer/client") + "/");
  // In the editor the reserved folder lies in the data path itself, unlike the Windows player,
  // where it is under sys_win/assets.
  EXPECT_EQ(V::AppPakReservedPath(), p.data + "/etc/");
  EXPECT_EQ(V::AppDocumentPath(), "c:/_xcache/" + FoldedCwd() + "/");
}

TEST(VarientWindowsEditor, BranchCheckoutGivesItsTagAndBranchRoot) {
  // Three folders up from the data path lands on .../branches/summer/client/branch/.
  Profile p(RuntimePlatform::WindowsEditor, Scratch("ws/branches/summer/client/branch/a/b/Assets"));
  engine::World world(p.options);
  EXPECT_EQ(V::LocalRootPath(), Scratch("ws/branches/summer/client/branch") + "/");
  // The tag is the folder right after "branches", and the branch root starts at "branches" itself,
  // dropping everything before it.
  EXPECT_EQ(V::LocalBranchTag(), "summer");
  EXPECT_EQ(V::LocalProjBranchRoot(), "branches/summer/client/branch/");
}

TEST(VarientOSXEditor, MacWorkRoot) {
  Profile p(RuntimePlatform::OSXEditor);
  engine::World world(p.options);
  EXPECT_EQ(V::GetResMode(), XResMode::Editor);
  // The fallback turns a null path into a failed prefix check below; dereferencing an empty
  // optional would be undefined behaviour.
  std::string doc = V::AppDocumentPath().value_or("");
  // rfind with position 0 can match only at the start, so this is a prefix test. The part between
  // "/Users/" and "/Desktop/" depends on the machine and is left unchecked.
  EXPECT_EQ(doc.rfind("/Users/", 0), 0u) << doc;
  EXPECT_NE(doc.find("/Desktop/_xcache/" + FoldedCwd() + "/"), std::string::npos) << doc;
  EXPECT_EQ(V::AppCachePath(), doc + "_SysCache/");
  EXPECT_EQ(V::AppPakReservedPath(), p.data + "/etc/");
}

TEST(VarientOSXPlayer, OtherPlatformsLeaveTheirAppFoldersNull) {
  Profile p(RuntimePlatform::OSXPlayer);
  engine::World world(p.options);
  EXPECT_EQ(V::GetResMode(), XResMode::Pak);
  EXPECT_TRUE(V::IsDevelopMode());
  EXPECT_EQ(V::OSId(), 0);
  EXPECT_EQ(V::OSName(), "unknown");
  EXPECT_EQ(V::OSLogo(), (std::array<char, 4>{'o', 'o', 'o', 'o'}));
  EXPECT_EQ(V::AppAssetPath(), std::nullopt);
  EXPECT_EQ(V::AppPakPath(), std::nullopt);
  EXPECT_EQ(V::AppDocumentPath(), std::nullopt);
  EXPECT_EQ(V::AppUpdateAssetPath(), std::nullopt);
  EXPECT_EQ(V::AppDocSettingsPath(), std::nullopt);
  EXPECT_EQ(V::AppCachePath(), std::nullopt);
  EXPECT_EQ(V::AppExternalPath(), std::nullopt);
  V::SetAppDocumentPath("/tmp/doc/");  // settable all the same
  // The same getter returned null a few lines above, so the update folder is worked out from the
  // current document path and the earlier null does not stick.
  EXPECT_EQ(V::AppUpdateAssetPath(), "/tmp/doc/uasset/");
}

TEST(VarientSwitches, DefaultsOnFirstReadAndTheLoggedSetters) {
  Profile p(RuntimePlatform::WindowsPlayer);
  engine::World world(p.options);
  engine::LogCapture log;
  EXPECT_EQ(V::GetSocketMode(), XSocketMode::TcpSocket);
  V::SetSocketMode(XSocketMode::WebSocket);
  EXPECT_EQ(V::GetSocketMode(), XSocketMode::WebSocket);
  EXPECT_EQ(V::GetSocketWithSSL(), 0);
  EXPECT_EQ(V::GetHeartBeatSwitch(), 1);
  EXPECT_EQ(V::GetPrintNetProtoSwitch(), 1);
  EXPECT_EQ(V::GetPublishModeSwitch(), 0);
  EXPECT_EQ(V::GetAutoUpdate(), 0);
  // The setter depends on the resource mode: 1 is stored as 0 in Res mode, and the log shows the
  // stored value. After the switch to Pak below, the same call keeps its 1, so the mode has to be
  // set first.
  V::SetAutoUpdate(1);  // Res mode: stored as 0
  EXPECT_EQ(V::GetAutoUpdate(), 0);
  EXPECT_TRUE(log.Contains(LogType::Warning, "set AutoUpdate = 0"));
  V::SetResMode(XResMode::Pak);
  EXPECT_TRUE(log.Contains(LogType::Warning, "set ResMode = Pak"));
  V::SetAutoUpdate(1);
  EXPECT_EQ(V::GetAutoUpdate(), 1);
  EXPECT_TRUE(log.Contains(LogType::Warning, "set AutoUpdate = 1"));
}

// Needs neither a profile nor a world, as the layer tables don't depend on the platform.
TEST(VarientSortingLayers, NamesAndValuesBothWays) {
  EXPECT_EQ(V::XSortingLayerList().size(), 23u);
  EXPECT_EQ(V::FindXSortingLayer(std::string("UIWnd")), XSortingLayer::UIWnd);
  EXPECT_EQ(static_cast<int>(V::FindXSortingLayer(std::string("UIWnd"))), 16);
  // The two directions report a miss differently: an unknown name gives Undefined, an unknown
  // value an empty string.
  EXPECT_EQ(V::FindXSortingLayer(std::string("NoSuchBand")), XSortingLayer::Undefined);
  EXPECT_EQ(V::FindXSortingLayer(XSortingLayer::UITouch), "UITouch");
  EXPECT_EQ(V::FindXSortingLayer(static_cast<XSortingLayer>(99)), "");
}

}  // namespace

namespace {

TEST(VarientDesktopRoots, WindowsAndMacRootsMapIntoTheRootsFolderWhileTheTextsStay) {
  Profile p(RuntimePlatform::WindowsPlayer);
  // Set before the world is built from these options. The folder stands in for the desktop roots,
  // so nothing is written to a real drive.
  p.options.application.desktopRootsFolder = Scratch("roots");
  engine::World world(p.options);
  std::string doc = *XEngineVarient::AppDocumentPath();
  ASSERT_EQ(doc.rfind("c:/_xcache/", 0), 0u);
  std::string real = engine::Application::RealPath(doc + "uasset/pakver.json");
  // The drive letter becomes a plain folder: "c:/_xcache/" turns into "c/_xcache/" under the roots
  // folder, while the path handed out by the getter keeps its "c:" text.
  EXPECT_EQ(real, Scratch("roots") + "/c/_xcache/" + FoldedCwd() + "/uasset/pakver.json");
  // Real access works below the mapped folder.
  fs::create_directories(fs::path(real).parent_path());
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the existence check.
  EXPECT_TRUE(std::ofstream(real) << "{}");
  EXPECT_TRUE(fs::exists(real));
  // ".." stops at the drive root; other paths stay as they are.
  EXPECT_EQ(engine::Application::RealPath("C:\\..\\..\\x"), Scratch("roots") + "/c/x");
  EXPECT_EQ(engine::Application::RealPath("/tmp/a"), "/tmp/a");
}

TEST(VarientDesktopRoots, MacUsersFolderMapsOnTheMacProfiles) {
  Profile p(RuntimePlatform::OSXEditor);
  p.options.application.desktopRootsFolder = Scratch("roots");
  engine::World world(p.options);
  std::string doc = *XEngineVarient::AppDocumentPath();
  // The document path already begins with "/Users/", so it is appended to the roots folder without
  // another separator.
  EXPECT_EQ(engine::Application::RealPath(doc), Scratch("roots") + doc);
  // The ".." is resolved before the decision: the path comes out as /etc/passwd, which is outside
  // /Users, and is therefore returned unchanged.
  EXPECT_EQ(engine::Application::RealPath("/Users/../etc/passwd"), "/Users/../etc/passwd");  // not a users path
  EXPECT_EQ(engine::Application::RealPath("c:/x"), "c:/x");  // drives only on Windows
}

}  // namespace
