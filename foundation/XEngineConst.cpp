/*
 * Gives the string rows and tables their values at start-up and joins them into paths under the
 * data path. The definitions run from top to bottom, so a row that uses another row must stand
 * below it; the two script tables come last because one of them copies bundle names.
 * CurrentUserName runs during this phase, for the macOS paths. The path builders nest: a narrow
 * one calls a broader one and adds its own folders, until XFileUtil::GetDataPath gives the start.
 * They keep no result, so each call works the path out again.
 */
#include "foundation/XEngineConst.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/XFileUtil.h"

namespace {

// Tries the USER variable first and takes an empty value as unset. Both sources hand back pointers
// to storage owned by the C library, so the text is copied into a string before returning. It runs
// while the statics are being filled, so a later change of USER does not reach the rows built from
// it.
std::string CurrentUserName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  // The lookup goes by the effective user id, so a process running under another identity gets
  // that identity's name. Both the record and its name pointer are tested, because getpwuid
  // returns null when there is no entry.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  // With neither source the result is empty and start-up goes on: LocalUserPathOSX becomes
  // "/Users/" and LocalWorkPathOSX "/Users//Desktop/_xcache".
  return {};
}

// Fills a local list through Add in the order written and returns it by value, so that a const
// table can be given its rows in a single initialiser. The pairs own their strings, so a row built
// from another constant holds a copy of its text at that moment.
XKeyValueList<std::string, std::string> MakeTable(
    std::initializer_list<std::pair<std::string, std::string>> rows) {
  XKeyValueList<std::string, std::string> table;
  for (const auto& [k, v] : rows) table.Add(k, v);
  return table;
}

}  // namespace

const std::string XEngineConst::Layer_UI = "UI";
const std::string XEngineConst::Layer_TMP = "XTmpLayer";
const std::string XEngineConst::AppName = "Zelmora";
const std::string XEngineConst::Zelmora_EventSystem = "EventSystem";
const std::string XEngineConst::Zelmora_XProcess = "XProcess";
const std::string XEngineConst::Zelmora_XSDK = "XSDK";
const std::string XEngineConst::Zelmora_XMotor = "XMotor";
const std::string XEngineConst::Zelmora_XUIRoot = "XUIRoot";
// The root's name is spelled out here and in Zelmora_UICanvas, not taken from Zelmora_XUIRoot.
// Renaming the root means changing all three rows.
const std::string XEngineConst::Zelmora_UICamera = "XUIRoot/UICamera";
const std::string XEngineConst::UICanvas = "UICanvas";
const std::string XEngineConst::Zelmora_UICanvas = "XUIRoot/UICanvas";
const std::string XEngineConst::BlackSceneName = "black";
const std::string XEngineConst::LoadingSceneName = "loading";
const std::string XEngineConst::SceneResourceName = "SceneRes";
const std::string XEngineConst::LightmapDir = "lightmap";
const std::string XEngineConst::LightmapTitle = "XLightmapMeta";
const std::string XEngineConst::TagBaker = "-baker";
const std::string XEngineConst::OS_UNKNOWN = "unknown";
const std::string XEngineConst::OS_WIN = "win";
const std::string XEngineConst::OS_ANDROID = "android";
const std::string XEngineConst::OS_IOS = "ios";
const std::string XEngineConst::OS_WEBGL = "webgl";
const std::string XEngineConst::ARCH_32 = "x32";
const std::string XEngineConst::ARCH_64 = "x64";
const std::string XEngineConst::XCacheDirName = "_xcache";
const std::string XEngineConst::XDotCacheDirName = ".xcache";
const std::string XEngineConst::SVN_MASTER = "master";
const std::string XEngineConst::SVN_BRANCH = "branch";
const std::string XEngineConst::SVN_BRANCH_ROOT = "branches";
const std::string XEngineConst::LocalAssetDirName = "Assets";
const std::string XEngineConst::LocalAssetCodeForResDirName = "CodeForRes";
const std::string XEngineConst::LocalAssetResDirName = "Res";
// Gives "Assets/Res/". Both parts are defined just above, and the ending slash lets a relative
// name be appended directly.
const std::string XEngineConst::LocalAssetResDirPath = LocalAssetDirName + "/" + LocalAssetResDirName + "/";
// Climbs three folders, and the next row climbs four. Both begin with a slash, so they go after a
// folder path that has no slash at its end.
const std::string XEngineConst::LocalRootToAssetsDepth = "/../../../";
const std::string XEngineConst::LocalSimulatorToAssetsDepth = "/../../../../";
const std::string XEngineConst::LocalWorkPathWin = "c:/" + XCacheDirName;
// Built once from CurrentUserName: for a user "ann" it is "/Users/ann", and the next row becomes
// "/Users/ann/Desktop/_xcache". That next row reads this one, so the two must keep their order.
// The path is put together as text and is not checked against the disk.
const std::string XEngineConst::LocalUserPathOSX = "/Users/" + CurrentUserName();
const std::string XEngineConst::LocalWorkPathOSX = LocalUserPathOSX + "/Desktop/" + XCacheDirName;
const std::string XEngineConst::LocalXLogDirName = "_XBuildLogs";
const std::string XEngineConst::LocalXBuildLuaDirName = "_XBuildLua";
const std::string XEngineConst::LocalSysPrefix = "sys_";
const std::string XEngineConst::LocalDevPrefix = "dev_";
const std::string XEngineConst::LocalBundlesRoot = "bundles";
const std::string XEngineConst::LocalStreamBundlesRoot = "StreamingAssets";
const std::string XEngineConst::LocalAssetsDirName = "assets";
const std::string XEngineConst::LocalPartsRootName = "assets_parts";
const std::string XEngineConst::LocalPakPartPrefix = "part_";
const std::string XEngineConst::LocalSymDirName = "sym";
const std::string XEngineConst::LocalAppCefSubDir = "CEF/x86_64";
const std::string XEngineConst::LocalAppCefHostName = "XCefOsrHost";
const std::string XEngineConst::LocalMmfPixelsName = "__mmfPixelsFile";
const std::string XEngineConst::LocalMmfDirName = "_qvmmf";
const std::string XEngineConst::LocalCefCacheDirName = "_qvcache";
const std::string XEngineConst::LocalCefLogDirName = "_qvlog";
const std::string XEngineConst::LocalCmdErrKeyword = "** QUILLBOX COMMAND FAILED **";
const std::string XEngineConst::LocalResMapDir = "map/";
const std::string XEngineConst::LocalResSettingsDir = "Settings/";
const std::string XEngineConst::LocalIgnorePrefix = "_xedit_";
const std::string XEngineConst::LocalResFontDir = "Font/";
const std::string XEngineConst::LocalResFontLngDir = "Font/lng/";
const std::string XEngineConst::LocalFontFolderName = "default";
// This is LocalAssetResDirPath plus LocalResFontLngDir in lower case: "Assets/Res/" and
// "Font/lng/" give "assets/res/font/lng/". It is written out by hand, so a change to either of
// those rows has to be repeated here.
const std::string XEngineConst::FontBundleSingle = "assets/res/font/lng/";
const std::string XEngineConst::LocalTexAtlasRP = "texxAtlasRP/";
const std::string XEngineConst::LocalTexAtlas2D = "texxAtlas2D";
const std::string XEngineConst::LocalTexMeta2D = "texxMeta2D";
const std::string XEngineConst::LocalTex2D_Dir = "texx2D/";
// The leading slash makes this form match only a complete folder name inside a path:
// "a/my_texx2D/b" contains "texx2D/" but not "/texx2D/".
const std::string XEngineConst::LocalTex2D_Section = "/texx2D/";
const std::string XEngineConst::LocalTexSP_Dir = "texxSP/";
const std::string XEngineConst::LocalTexTag_ui = "ui_";
const std::string XEngineConst::LocalTexTag_wnd = "wnd";
// The underscore keeps this tag apart from the longer ones below: "stageguide" and "stagebig" do
// not begin with "stage_".
const std::string XEngineConst::LocalTexTag_stage = "stage_";
const std::string XEngineConst::LocalTexTag_scene = "scene_";
const std::string XEngineConst::LocalTexTag_stageguide = "stageguide";
const std::string XEngineConst::LocalTexTag_stagebig = "stagebig";
const std::string XEngineConst::LocalTexTag_stagethumbnail = "stagethumbnail";
const std::string XEngineConst::LocalTexTag_stagecardx = "stagecardx";
const std::string XEngineConst::LocalTexTag_stagecardy = "stagecardy";
const std::string XEngineConst::LocalTexSingle = "_zxx";
const std::string XEngineConst::LocalTexSingle_SubPath = "_zxx/";
const std::string XEngineConst::LocalTexSingle_SubBundle = "_zxx_";
const std::string XEngineConst::LocalAutoSingle_SubBundle = "_zzz_";
const std::string XEngineConst::LocalResUIDir = "UI/";
const std::string XEngineConst::LocalResUITexx2DDir = "UI/texx2D/";
// A bundle head is its folder in lower case with each slash turned into an underscore:
// "UI/texx2D/" becomes "ui_texx2d_". The prefab window, TS, RP and Spine heads follow the same
// pattern. Nothing derives one from the other, so a folder and its head must be changed together.
const std::string XEngineConst::LocalResUITexxBundleHead = "ui_texx2d_";
const std::string XEngineConst::LocalResUIPrefabDir = "UI/prefabs/";
const std::string XEngineConst::LocalResUIPrefabWndDir = "UI/Prefabs/Wnd/";
const std::string XEngineConst::LocalResUIPrefabWndBundleHead = "ui_prefabs_wnd_";
const std::string XEngineConst::LocalResRPPrefabWndDir = "RP/prefabsRP/wnd/";
const std::string XEngineConst::LocalResTSDir = "TS/";
const std::string XEngineConst::LocalResTSTexx2DDir = "TS/texx2D/";
const std::string XEngineConst::LocalResTSTexxBundleHead = "ts_texx2d_";
const std::string XEngineConst::LocalResRPDir = "RP/";
const std::string XEngineConst::LocalResRPTexx2DDir = "RP/texx2D/";
const std::string XEngineConst::LocalResRPTexxBundleHead = "rp_texx2d_";
const std::string XEngineConst::LocalResRPZxxDir = "rp_zxx/";
const std::string XEngineConst::UpdateAppVerFullName = "appver.json";
const std::string XEngineConst::XPakVerFullName = "pakver.json";
const std::string XEngineConst::XPakPfFullName = "pf.json";
const std::string XEngineConst::UpdateDirName = "uasset";
const std::string XEngineConst::UpdateCacheDirName = "ucache";
const std::string XEngineConst::UpdateCacheFileExt = ".ucache";
const std::string XEngineConst::LocalSettingsDirName = "XLocalSettings";
const std::string XEngineConst::XBundleExt = ".jet";
const std::string XEngineConst::XPakIndexExt = ".smf";
const std::string XEngineConst::XPakFileExt = ".xmf";
const std::string XEngineConst::XSpriteAtlasExt = ".spriteatlas";
const std::string XEngineConst::PngExt = ".png";
const std::string XEngineConst::ExeExt = ".exe";
const std::string XEngineConst::ResDirLuaName = "lua";
const std::string XEngineConst::ResDirResName = "res";
const std::string XEngineConst::XPakDirName = "data";
const std::string XEngineConst::XPakSysDirName = "sys";
const std::string XEngineConst::XPakReservedDirName = "etc";
const std::string XEngineConst::XPakAndroidBin = "bin";
const std::string XEngineConst::XPakFileTitle = "pak";
// Gives "pak.xmf", and the next row gives "pakdex.smf". The index row takes only its extension
// from a constant, so changing XPakFileTitle renames the pak file but not the index.
const std::string XEngineConst::XPakFileFullName = XPakFileTitle + XPakFileExt;
const std::string XEngineConst::XPakIndexFullName = "pakdex" + XPakIndexExt;
const std::string XEngineConst::XAndroidApkKeyPath = "apk!";
const std::string XEngineConst::XAndroidApkKeyHead = "jar";
const std::string XEngineConst::FirstPakBundles = "XPakBundles_first";
// Shared head of the numbered bundle and list names below, and it must be defined before them.
// Changing it renames all the rows that are built from it at once.
const std::string XEngineConst::BundleNameTopHead = "a__";
const std::string XEngineConst::ResFileListJson = BundleNameTopHead + "001_bundles.json";
// The extension is part of the literal here. A new value for XPakIndexExt would change
// XPakIndexFullName but leave this name as it is.
const std::string XEngineConst::ResFileListIndex = BundleNameTopHead + "001_bundles.smf";
const std::string XEngineConst::ResManifestLuaName = BundleNameTopHead + "002_lua";
const std::string XEngineConst::ResManifestResName = BundleNameTopHead + "002_res";
// Gives "a__002_res.jet". ResManifestResName is the same name without the extension.
const std::string XEngineConst::ResManifestResBundleName = ResManifestResName + XBundleExt;
const std::string XEngineConst::Lua_Main = "main.lua";
const std::string XEngineConst::Lua_Main_Debug = "main_debug.lua";
const std::string XEngineConst::name_map_conf = "MapSettings";
const std::string XEngineConst::LuaFrameworkName = "Tovrin";
const std::string XEngineConst::XBuildDirName = "_xbuild";
const std::string XEngineConst::XSymbolDirName = "_xsymbols";
const std::string XEngineConst::XSpriteAtlasBakDirName = "_SpriteAtlasBak";
const std::string XEngineConst::XCdnDirName = "_cdn";
const std::string XEngineConst::XCdnPaksDirName = "paks";
const std::string XEngineConst::LocalApplicationX = "app";
const std::string XEngineConst::LocalAppProjectDirName = "projects";
const std::string XEngineConst::LocalAppSimulatorDirName = "simulator";
const std::string XEngineConst::LocalAppSymbolsDirName = "Symbols";
const std::string XEngineConst::LocalOutputDir = "output/";
const std::string XEngineConst::LocalPrefabDir = "prefabs/";
const std::string XEngineConst::LocalBakeDir = "bakes/";
const std::string XEngineConst::LocalBakeSaveDir = "bakes_save/";
const std::string XEngineConst::LocalBakeEditDir = "bakes_edit/";
const std::string XEngineConst::LocalMaterialDir = "Materials/";
const std::string XEngineConst::LocalFolderSource = "_sources/";
const std::string XEngineConst::LocalFolderEtc = "/Etc/";
const std::string XEngineConst::LocalFolderEffect = "/Effect/";
const std::string XEngineConst::LocalFolderModel = "/Model/";
const std::string XEngineConst::LocalFolderPost = "/Post/";
// Unlike the folder rows just above, this one has no slash at its end, so a substring test with it
// would also accept a folder such as "/EditorTools".
const std::string XEngineConst::LocalFolderEditor = "/Editor";
const std::string XEngineConst::LocalAudioDir = "Audio/";
const std::string XEngineConst::LocalFolderPlatform = "platform";
const std::string XEngineConst::LocalFolderWX_WASM_SDK = "/WX-WASM-SDK";
const std::string XEngineConst::imgRGBA32 = "_x32_";
const std::string XEngineConst::importCustom = "_ximport_";
const std::string XEngineConst::LocalBehavTreeDir = "BehavTree/Res";
const std::string XEngineConst::LocalAssetResSkillPath = "skill/";
const std::string XEngineConst::LocalSkillControllerDir = "controller/";
const std::string XEngineConst::XShaderVarExt = ".shadervariants";
const std::string XEngineConst::XPrefabExt = ".prefab";
const std::string XEngineConst::CodeDirName = "Code";
const std::string XEngineConst::CodeBuildDirName = "Editor";
const std::string XEngineConst::CodeLuaDirName = "Lua";
const std::string XEngineConst::CodeCSDirName = "Zelmora";
// Anchored at both ends, so the whole title must consist of ASCII letters, digits, whitespace and
// the characters @ . _ - ( ). "icon (1)@2x" passes; an empty title fails because of the plus, and
// so does one with a slash. The doubled backslashes leave a single one for the regex engine.
const std::string XEngineConst::PATTERN_RES_FILETITLE = "^[a-zA-Z0-9@._\\-\\s\\(\\)]+$";
// The ends of the range are characters written as three escaped UTF-8 bytes each. The class
// therefore needs a matcher that reads UTF-8 as whole characters; one that works byte by byte
// would see a set of separate bytes instead.
const std::string XEngineConst::PATTERN_UNICODE = "[\xE4\xB8\x80-\xE9\xBE\xBB]";
const std::string XEngineConst::LocalSpineDir = "Spine/";
const std::string XEngineConst::LocalSpineRPDir = "RP/Spine/";
const std::string XEngineConst::LocalSpineBundleHead = "spine_";
const std::string XEngineConst::LocalFontaraDir = "Fontara/";
const std::string XEngineConst::LocalAppBackUpThisFolder = "_BackUpThisFolder_ButDontShipItWithYourGame";
std::string XEngineConst::BundleName_Shaders = BundleNameTopHead + "003_shaders";
std::string XEngineConst::ShaderAssetName = "shaderAsset";
std::string XEngineConst::BundleName_XBehavTree = BundleNameTopHead + "003_behavtree";
std::string XEngineConst::BundleName_TexxMeta = BundleNameTopHead + "003_texxmeta";
std::string XEngineConst::BundleName_Fonts = BundleNameTopHead + "005_fonts";
// A template for FormatFontBundle, which looks for the exact tokens {0} and {1}. A replacement
// text must keep both, or the missing part is left out of the bundle name without any error.
std::string XEngineConst::BundleFormat_FontTag = BundleNameTopHead + "005_fonts_{0}_{1}";
std::string XEngineConst::BundleName_Lua = BundleNameTopHead + "007_lua";
std::string XEngineConst::BundleName_Lua_conf = BundleNameTopHead + "007_lua_conf";
std::string XEngineConst::BundleName_Lua_protobuf = BundleNameTopHead + "007_lua_protobuf";
std::string XEngineConst::BundleName_Lua_wnd = BundleNameTopHead + "007_lua_wnd";
std::string XEngineConst::BundleHead_Lua_mapsettings = "lua_app_mapsettings_";
// Repeats as a literal the folders that GetAssetsResCS_XLua_VatraPath puts together from
// CodeCSDirName and LuaFrameworkName. Renaming either of those does not change this row.
std::string XEngineConst::AssetsResCS_XLua_Vatra_CSPath = "Zelmora/Tovrin/XLua/Vatra/XLuaVatraGen.cs";

// The entries carry their leading dot, so they compare equal only to an extension that still has
// its dot.
const std::vector<std::string> XEngineConst::IgnoreExt = {".meta", ".manifest", ".cs", ".cginc", ".ini"};
const std::vector<std::string> XEngineConst::IgnoreFolder = {".svn"};

// The titles matter here and the values are empty, which is why IsLuaSingleBundle has to tell an
// empty value from an absent title.
const XKeyValueList<std::string, std::string> XEngineConst::LuaBundleSingle = MakeTable({
    {"lua_app_auto_conf", ""},
    {"lua_app_ui_wnd", ""},
    {"lua_app_zsingle", ""},
    {"lua_app_mapsettings", ""},
});
// Takes its bundle names by copy at start-up, for example "a__007_lua_conf". It must stay below
// those rows, and a later change to BundleName_Lua_conf, BundleName_Lua_wnd or
// BundleName_Lua_protobuf does not reach the table.
const XKeyValueList<std::string, std::string> XEngineConst::LuaBundleSingle_WebGL = MakeTable({
    {"lua_app_auto_conf", BundleName_Lua_conf},
    {"lua_app_ui_wnd", BundleName_Lua_wnd},
    {"lua_app_zsingle", ""},
    {"lua_app_mapsettings", ""},
    {"lua_app_auto_protobuf", BundleName_Lua_protobuf},
});

// These three are ordinary shared variables with no lock, so a write while another thread reads
// them is a data race.
float XEngineConst::TextCharacterSpacing = 0.0f;
float XEngineConst::TextWordSpacing = 0.0f;
bool XEngineConst::TextBold = false;

// Works on a copy, so the shared template stays intact. For "jp" and "b" the name goes from
// "a__005_fonts_{0}_{1}" to "a__005_fonts_jp_{1}", then to "a__005_fonts_jp_b", and ends as
// "a__005_fonts_jp_b.jet".
std::string XEngineConst::FormatFontBundle(std::string_view fontLng, std::string_view fontTag) {
  std::string name = BundleFormat_FontTag;
  // Replaces the first match only, and does nothing when the token is missing.
  auto put = [&](std::string_view token, std::string_view value) {
    if (const size_t at = name.find(token); at != std::string::npos) name.replace(at, token.size(), value);
  };
  // The language goes in first and the second search starts again from the beginning of the name,
  // so fontLng must not itself contain "{1}".
  put("{0}", fontLng);
  put("{1}", fontTag);
  return name + XBundleExt;
}

// Looks in LuaBundleSingle only. A title found just in the WebGL table, such as
// "lua_app_auto_protobuf", gives nullopt.
std::optional<std::string> XEngineConst::IsLuaSingleBundle(std::string_view bundleTitle) {
  const int32_t index = LuaBundleSingle.FindIndex(std::string(bundleTitle));
  // A negative index means the title is absent. This has to be settled before GetValueAt, which is
  // given only an index that was found.
  if (index < 0) return std::nullopt;
  return LuaBundleSingle.GetValueAt(index);
}

// Starting point of the GetProj builders. It is worked out from the data path by
// PathDelLastDirSection, so these folders lie outside the tree that the GetAssets builders
// describe.
std::string XEngineConst::GetProjRootDir() {
  return XFileUtil::PathDelLastDirSection(XFileUtil::GetDataPath(), 1, false);
}
std::string XEngineConst::GetProjCodeRoot() { return XFileUtil::PathConcat(GetProjRootDir(), CodeDirName + "/"); }
std::string XEngineConst::GetProjCodeLuaPath() {
  return XFileUtil::PathConcat(GetProjCodeRoot(), CodeLuaDirName + "/");
}
std::string XEngineConst::GetProjCodeLua_MainDebugPath() {
  return XFileUtil::PathConcat(GetProjCodeLuaPath(), Lua_Main_Debug);
}
std::string XEngineConst::GetProjCodeLua_VatraPath() {
  return XFileUtil::PathConcat(GetProjCodeLuaPath(), LuaFrameworkName + "/XLua/Vatra/");
}
std::string XEngineConst::GetProjCodeLuaAppPath() { return XFileUtil::PathConcat(GetProjCodeLuaPath(), "App/"); }
std::string XEngineConst::GetProjCodeLuaAppMapSettingsPath() {
  return XFileUtil::PathConcat(GetProjCodeLuaAppPath(), name_map_conf);
}
// A branch adds its name to the folder instead of a new level: "dev" gives "Auto/conf_dev/", and
// an empty branch gives "Auto/conf/".
std::string XEngineConst::GetProjCodeLuaAppConfPath(std::string_view resBranch) {
  if (resBranch.empty()) return XFileUtil::PathConcat(GetProjCodeLuaAppPath(), "Auto/conf/");
  return XFileUtil::PathConcat(GetProjCodeLuaAppPath(), "Auto/conf_" + std::string(resBranch) + "/");
}

// With fullPath false the path starts at the relative "Assets" and GetDataPath is not called. For
// a branch "dev" the joined parts are then "Assets", "Editor" and "_XBuildLua/lua_bytes_dev/".
std::string XEngineConst::GetAssetsBuildLuaBytesPath(bool fullPath, std::string_view resBranch) {
  const std::string base = fullPath ? XFileUtil::GetDataPath() : LocalAssetDirName;
  // The tail brings its own leading slash because it is appended to LocalXBuildLuaDirName with a
  // plain +, not through PathConcat.
  const std::string tail = resBranch.empty() ? std::string("/lua_bytes/") : "/lua_bytes_" + std::string(resBranch) + "/";
  std::string path = XFileUtil::PathConcat(XFileUtil::PathConcat(base, CodeBuildDirName), LocalXBuildLuaDirName + tail);
  // Runs last, over the whole path, so backslashes that came in with the data path or the branch
  // name are turned as well.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Joined with a plain +, so the data path is expected without a slash at its end; otherwise the
// result would hold "//". GetAssetsResRoot is built in the same way.
std::string XEngineConst::GetAssetsCodeRoot() { return XFileUtil::GetDataPath() + "/" + CodeDirName + "/"; }
std::string XEngineConst::GetAssetsCodeCSRoot() { return XFileUtil::PathConcat(GetAssetsCodeRoot(), CodeCSDirName + "/"); }
std::string XEngineConst::GetAssetsCodeCS_XLuaPath() {
  return XFileUtil::PathConcat(GetAssetsCodeCSRoot(), LuaFrameworkName + "/XLua/");
}
std::string XEngineConst::GetAssetsCodeCS_XLua_SrcGeneratePath() {
  return XFileUtil::PathConcat(GetAssetsCodeCS_XLuaPath(), "Source/Generate/");
}
std::string XEngineConst::GetAssetsResRoot() {
  return XFileUtil::GetDataPath() + "/" + LocalAssetCodeForResDirName + "/";
}
std::string XEngineConst::GetAssetsResCSRoot() { return XFileUtil::PathConcat(GetAssetsResRoot(), CodeCSDirName + "/"); }
std::string XEngineConst::GetAssetsResCS_XLuaPath() {
  return XFileUtil::PathConcat(GetAssetsResCSRoot(), LuaFrameworkName + "/XLua/");
}
std::string XEngineConst::GetAssetsResCS_XLua_VatraPath() {
  return XFileUtil::PathConcat(GetAssetsResCS_XLuaPath(), "Vatra/");
}
std::string XEngineConst::GetAssetsResCS_XLua_BaseTypePath() {
  return XFileUtil::PathConcat(GetAssetsResCS_XLuaPath(), "BaseType/");
}
std::string XEngineConst::GetAssetsResCS_XLua_InjectionPath() {
  return XFileUtil::PathConcat(GetAssetsResCS_XLuaPath(), "Injection/");
}
