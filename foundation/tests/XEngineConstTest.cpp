/*
 * Checks the constants, bundle names and path builders of XEngineConst against literal values, so
 * that a changed string or table entry shows up here. The first two tests need no setup because
 * they read constants and small lookups. The path test first starts an engine World whose data
 * path lies in a temporary folder, since the project paths are derived from that data path.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/Application.h"
#include "engine/World.h"

#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"

using C = XEngineConst;

TEST(XEngineConstTest, BuiltRowsAndNames) {
  EXPECT_EQ(C::LocalAssetResDirPath, "Assets/Res/");
  EXPECT_EQ(C::LocalWorkPathWin, "c:/_xcache");
  EXPECT_TRUE(C::LocalUserPathOSX.starts_with("/Users/"));
  EXPECT_EQ(C::LocalWorkPathOSX, C::LocalUserPathOSX + "/Desktop/_xcache");
  EXPECT_EQ(C::XPakFileFullName, "pak.xmf");
  EXPECT_EQ(C::XPakIndexFullName, "pakdex.smf");
  EXPECT_EQ(C::ResManifestResBundleName, "a__002_res.jet");
  EXPECT_EQ(C::ResFileListJson, "a__001_bundles.json");
  EXPECT_EQ(C::BundleName_Shaders, "a__003_shaders");
  EXPECT_EQ(C::BundleName_Lua_protobuf, "a__007_lua_protobuf");
  EXPECT_EQ(C::Zelmora_UICanvas, "XUIRoot/UICanvas");
  EXPECT_EQ(C::LocalCmdErrKeyword, "** QUILLBOX COMMAND FAILED **");
  EXPECT_EQ(C::PATTERN_RES_FILETITLE, R"(^[a-zA-Z0-9@._\-\s\(\)]+$)");
  EXPECT_EQ(C::PATTERN_UNICODE, "[\xE4\xB8\x80-\xE9\xBE\xBB]");  // U+4E00 to U+9FBB
  // Cross-multiplying compares the two ratios in whole numbers, so no rounding from a division can
  // hide a mismatch.
  EXPECT_EQ(C::ScreenDesignWidth * C::ScreenDesignAspectHeight, C::ScreenDesignHeight * C::ScreenDesignAspectWidth);
  for (const auto& logo : {C::OS_LOGO_UNKNOWN, C::OS_LOGO_WIN, C::OS_LOGO_ANDROID, C::OS_LOGO_IOS, C::OS_LOGO_WEBGL}) {
    EXPECT_EQ(logo.size(), 4u);
  }
  EXPECT_EQ(std::string(C::OS_LOGO_UNKNOWN.begin(), C::OS_LOGO_UNKNOWN.end()), "oooo");
  EXPECT_EQ(std::string(C::OS_LOGO_WEBGL.begin(), C::OS_LOGO_WEBGL.end()), "wglo");
}

TEST(XEngineConstTest, FontBundleAndSingleBundles) {
  EXPECT_EQ(C::FormatFontBundle("zh", "bold"), "a__005_fonts_zh_bold.jet");
  // A hit with an empty name differs from a miss: this key gives an engaged optional holding "",
  // while an unknown or empty key gives nullopt.
  EXPECT_EQ(C::IsLuaSingleBundle("lua_app_auto_conf"), "");
  EXPECT_EQ(C::IsLuaSingleBundle("lua_app_auto_protobuf"), std::nullopt);
  EXPECT_EQ(C::IsLuaSingleBundle(""), std::nullopt);
  EXPECT_EQ(C::LuaBundleSingle.Count(), 4);
  EXPECT_EQ(C::LuaBundleSingle_WebGL.GetValueByKey(std::string("lua_app_auto_protobuf")), "a__007_lua_protobuf");
  EXPECT_EQ(C::LuaBundleSingle_WebGL.GetValueByKey(std::string("lua_app_ui_wnd")), "a__007_lua_wnd");
}

TEST(XEngineConstTest, PathBuilders) {
  // mkdtemp replaces the X characters in place, so it needs a writable string that lives through
  // the call.
  std::string tmpl = (std::filesystem::temp_directory_path() / "xconst-XXXXXX").string();
  const std::string root = ::mkdtemp(tmpl.data());
  engine::WorldOptions options;
  options.application.dataPath = root + "/proj/Assets";
  // The optional lets the test end the World by hand before the folder under it is removed.
  std::optional<engine::World> world(std::in_place, options);
  const std::string p = root + "/proj/";  // the project root above the data path
  // The project root is the data path without its last section, so .../proj/Assets gives
  // .../proj/. An empty suffix counts as no suffix, and "b2" turns conf into conf_b2. Passing
  // false to the Lua bytes path gives one relative to the project, and true puts the root in
  // front.
  struct Case {
    std::string got, expected;
  } cases[] = {
      {C::GetProjRootDir(), p + ""},
      {C::GetProjCodeRoot(), p + "Code/"},
      {C::GetProjCodeLuaPath(), p + "Code/Lua/"},
      {C::GetProjCodeLua_MainDebugPath(), p + "Code/Lua/main_debug.lua"},
      {C::GetProjCodeLuaAppPath(), p + "Code/Lua/App/"},
      {C::GetProjCodeLuaAppMapSettingsPath(), p + "Code/Lua/App/MapSettings"},
      {C::GetProjCodeLuaAppConfPath(), p + "Code/Lua/App/Auto/conf/"},
      {C::GetProjCodeLuaAppConfPath(""), p + "Code/Lua/App/Auto/conf/"},
      {C::GetProjCodeLuaAppConfPath("b2"), p + "Code/Lua/App/Auto/conf_b2/"},
      {C::GetAssetsBuildLuaBytesPath(false), "Assets/Editor/_XBuildLua/lua_bytes/"},
      {C::GetAssetsBuildLuaBytesPath(true, "b2"), p + "Assets/Editor/_XBuildLua/lua_bytes_b2/"},
      {C::GetAssetsCodeRoot(), p + "Assets/Code/"},
      {C::GetAssetsResRoot(), p + "Assets/CodeForRes/"},
      {C::GetAssetsCodeCS_XLua_SrcGeneratePath(), p + "Assets/Code/Zelmora/Tovrin/XLua/Source/Generate/"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  world.reset();
  std::filesystem::remove_all(root);
}
