// The chunk loader's bundle and asset naming and its requests to the resource facade.
#include <fstream>

#include "core/XEngineVarient.h"
#include "core/tests/luahost_fixture.h"

namespace luahost_test {
namespace {

// Checks how file names given to the chunk loader turn into bundle and asset names, and how reads
// go on from there. The naming tests switch the global resource mode and compare plain strings.
// The fixture tests fill `chunks`, keyed by bundle and asset name, run scripts or direct reads
// against it, and then look at the recorded requests, the trace and the log. The last test uses
// editor mode, where the loader reads plain files from search folders instead.
struct Naming {
  XResMode mode;
  std::string file, asset, bundle;
};

TEST(LuaLoaderNaming, BundleAndAssetNamesFollowTheRules) {
  const Naming cases[] = {
      {XResMode::Pak, "main.lua", "main.lua.bytes", "lua.jet"},
      {XResMode::Pak, "common/util", "util.lua.bytes", "lua_common.jet"},
      {XResMode::Pak, "app/net/Proto.pb", "Proto.pb.bytes", "lua_app_net.jet"},
      {XResMode::Pak, "app/ui/wnd/LoginWnd.lua", "LoginWnd.lua.bytes", "lua_app_ui_wnd_loginwnd.lua.jet"},
      {XResMode::Pak, "/main.lua", "main.lua.bytes", "lua.jet"},  // a "/" at index 0 does not split
      {XResMode::Pak, "conf/Data.bytes", "Data.bytes", "lua_conf.jet"},
      {XResMode::Pak, "App\\Win/Util.lua", "Util.lua.bytes", "lua_app_win.jet"},
      {XResMode::Pak, "app/auto/conf/x", "x.lua.bytes", "lua_app_auto_conf_x.lua.jet"},
      {XResMode::ResWebGL, "main.lua", "main.lua.bytes", "a__007_lua.jet"},
      {XResMode::ResWebGL, "app/ui/wnd/x.lua", "x.lua.bytes", "lua_app_ui_wnd_x.lua.jet"},
      {XResMode::Res, "app/ui/wnd/x.lua", "x.lua.bytes", "lua_app_ui_wnd_x.lua.jet"},
  };
  for (const auto& c : cases) {
    // The mode is global and part of the rule, so it is set before each pair of checks: "main.lua"
    // gives "lua.jet" under Pak but "a__007_lua.jet" under ResWebGL.
    XEngineVarient::SetResMode(c.mode);
    EXPECT_EQ(XLuaLoader::GetLuaBundleResName(c.file), c.asset) << c.file;
    EXPECT_EQ(XLuaLoader::GetLuaBundleName(c.file), c.bundle) << c.file;
  }
  // The title call rewrites its argument, so it needs a named variable: the folders come back as
  // "lua_app_ui" and `name` keeps the lower-case file name without its extension.
  std::string name = "App/UI/LoginWnd.lua";
  EXPECT_EQ(XLuaLoader::GetLuaBundleTitle(name), "lua_app_ui");
  EXPECT_EQ(name, "loginwnd");
}

TEST(LuaLoaderNaming, AssetPathToModuleName) {
  EXPECT_EQ(XLuaLoader::FormatAssetPathToCodePath("assets/res/lua/app/ui/loginwnd.lua.bytes"),
            "app.ui.loginwnd");
  // With no "lua" folder in the path there is no module name, and the result is empty. When two
  // such folders occur, as in the next check, the last one counts and only "c" is left.
  EXPECT_EQ(XLuaLoader::FormatAssetPathToCodePath("assets/res/app/x.lua.bytes"), "");
  EXPECT_EQ(XLuaLoader::FormatAssetPathToCodePath("a/lua/b/lua/c.lua.bytes"), "c");
}

TEST_F(HostFixture, MainIsAskedOfTheResourceFacadeWithTheLuaTag) {
  Main("rec('main ran')");
  Start();
  ASSERT_FALSE(asked.empty());
  // A request holds the bundle, the file as it was asked for, the asset name and the tag, in that
  // order.
  EXPECT_EQ(asked.front(), (std::vector<std::string>{"lua.jet", "main.lua", "main.lua.bytes", "lua"}));
  EXPECT_EQ(Trace(), std::vector<std::string>{"main ran"});
}

TEST_F(HostFixture, RequireReadsModulesThroughTheLoaderAndAMissingChunkIsAScriptError) {
  // The dots of `common.util` become folders, so the chunk has to be stored under the names that
  // "common/util" maps to.
  chunks[{"lua_common.jet", "util.lua.bytes"}] = "return { twice = function(x) return 2 * x end }";
  Main("local u = require 'common.util' rec(u.twice(21))");
  Start();
  EXPECT_EQ(Trace(), std::vector<std::string>{"42"});
  try {
    Run("require 'common.missing'");
    FAIL() << "no error";
  } catch (const script::ScriptError& e) {
    // The script error names the module's path, while the log line checked below names the bundle
    // and the asset.
    EXPECT_NE(std::string(e.what()).find("common/missing"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "lua bundle load error lua_common.jet | missing.lua.bytes"));
}

TEST_F(HostFixture, AMissingEntryChunkTravelsOutOfInitStart) {
  XLuaManager* m = Create();
  // No entry chunk was stored, so loading the entry script fails and the error reaches the caller
  // of InitStart.
  EXPECT_THROW(m->InitStart(), script::ScriptError);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "lua bundle load error lua.jet | main.lua.bytes"));
  EXPECT_NE(m->GetLuaLooper(), nullptr);  // the driver stays attached
}

TEST_F(HostFixture, ReadAsyncReportsTheResult) {
  Main("x = 1");
  Create();
  XLuaLoader* loader = XLuaManager::Instance()->GetLuaLoader();
  std::vector<int> results;
  // 99 marks a result code that does not fit the bytes: success (0) must bring bytes, and failure
  // (-1) must bring none.
  loader->ReadLuaFileAsync("main.lua", [&](int r, const auto& bytes) { results.push_back(bytes ? r : 99); });
  loader->ReadLuaFileAsync("nothere.lua",
                           [&](int r, const auto& bytes) { results.push_back(bytes ? 99 : r); });
  // No frame runs in between, so both callbacks have already been called here, in the order of the
  // requests.
  EXPECT_EQ(results, (std::vector<int>{0, -1}));
}

// Takes the core fixture without the script host's members, because the test builds its own world
// with the editor platform.
struct LuaLoaderEditor : coretest::CoreTest {};

TEST_F(LuaLoaderEditor, TheEditorReadsPlainFilesThroughTheSearchFoldersAndASearchFolderMustBeAbsolute) {
  engine::WorldOptions o = HostOptions();
  o.application.platform = engine::RuntimePlatform::WindowsEditor;
  engine::World world(o);
  XEngineVarient::SetResMode(XResMode::Editor);
  auto dir = std::filesystem::path(o.application.persistentDataPath) / "lua";
  std::filesystem::create_directories(dir / "common");
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // loader reads it.
  std::ofstream(dir / "common/util.lua") << "return 7";
  XLuaLoader::AddSearchPath(dir.string());
  EXPECT_THROW(XLuaLoader::AddSearchPath("relative/lua"), std::runtime_error);
  XLuaLoader loader;
  auto bytes = loader.ReadLuaFile("common/util");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "return 7");
  // A name found in no search folder gives an empty result, not an exception.
  EXPECT_FALSE(loader.ReadLuaFile("common/none"));
}

}  // namespace
}  // namespace luahost_test
