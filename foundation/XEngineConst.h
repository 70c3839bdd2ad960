/*
 * Declares a class made of static members only, so it serves as a named collection and no object
 * of it is needed. Three kinds of data stand side by side: compile-time numbers and logos, const
 * strings and tables filled at start-up, and non-const rows that the whole process shares without
 * a lock. The methods read the rows when they are called and return new strings by value, so a
 * change to a non-const row shows in later results but not in those already handed out.
 */
#pragma once
// XEngineConst: the client's fixed names (root object and children, scenes, layers, platforms and
// their pak logos, workspace, content and update folders, file names and extensions, system and
// script bundle names, text defaults) and the path builders that start from the engine's data
// path (XFileUtil::GetDataPath).
//
// Rows are plain statics given their values at start, rows built from others in declaration
// order; read them after start-up (not from another file's static initialiser). The rows that the
// scripts may change are the non-const ones.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XKeyValueList.h"

// A row needs both a declaration here and a definition in the .cpp, except for the constexpr
// members, which carry their value in place.
class XEngineConst {
 public:
  using Logo = std::array<char, 4>;

  // Compile-time values such as this one can be used at any moment, even from another file's
  // static initialiser, unlike the strings further down. The aspect pair is the same size reduced
  // by 120: 1080 / 120 = 9 and 1920 / 120 = 16, so all four numbers must change together.
  static constexpr int32_t ScreenDesignWidth = 1080;
  static constexpr int32_t ScreenDesignHeight = 1920;
  static constexpr int32_t ScreenDesignAspectWidth = 9;
  static constexpr int32_t ScreenDesignAspectHeight = 16;

  // A platform has an id here, a logo below and a name among the OS_ strings. No code in the class
  // links the three sets, so a new platform has to be entered in each of them.
  static constexpr int32_t OSID_UNKNOWN = 0;
  static constexpr int32_t OSID_WIN = 1;
  static constexpr int32_t OSID_ANDROID = 2;
  static constexpr int32_t OSID_IOS = 3;
  static constexpr int32_t OSID_WEBGL = 4;

  // The four-character OS logos of the pak head.
  static constexpr Logo OS_LOGO_UNKNOWN = {'o', 'o', 'o', 'o'};
  // Exactly four characters with no terminating zero, so a logo must be compared or written with
  // its length and not as a C string. The known platforms are three letters filled up with an 'o';
  // WebGL is shortened to "wgl" for that.
  static constexpr Logo OS_LOGO_WIN = {'w', 'i', 'n', 'o'};
  static constexpr Logo OS_LOGO_ANDROID = {'a', 'n', 'd', 'o'};
  static constexpr Logo OS_LOGO_IOS = {'i', 'o', 's', 'o'};
  static constexpr Logo OS_LOGO_WEBGL = {'w', 'g', 'l', 'o'};

  static constexpr int32_t PAK_PARTID_FULL = 0;
  static constexpr int32_t PAK_PARTID_FIRST = 1;

  // The strings are filled in the order of their definitions in the .cpp, not in the order of this
  // list. Moving a declaration here has no effect on that, while moving a definition above a row
  // it uses would make it read a string that is not yet constructed.
  static const std::string Layer_UI;
  static const std::string Layer_TMP;
  static const std::string AppName;
  static const std::string Zelmora_EventSystem;
  static const std::string Zelmora_XProcess;
  static const std::string Zelmora_XSDK;
  static const std::string Zelmora_XMotor;
  static const std::string Zelmora_XUIRoot;
  static const std::string Zelmora_UICamera;
  static const std::string UICanvas;
  static const std::string Zelmora_UICanvas;
  static const std::string BlackSceneName;
  static const std::string LoadingSceneName;
  static const std::string SceneResourceName;
  static const std::string LightmapDir;
  static const std::string LightmapTitle;
  static const std::string TagBaker;
  static const std::string OS_UNKNOWN;
  static const std::string OS_WIN;
  static const std::string OS_ANDROID;
  static const std::string OS_IOS;
  static const std::string OS_WEBGL;
  static const std::string ARCH_32;
  static const std::string ARCH_64;
  static const std::string XCacheDirName;
  static const std::string XDotCacheDirName;
  static const std::string SVN_MASTER;
  static const std::string SVN_BRANCH;
  static const std::string SVN_BRANCH_ROOT;
  static const std::string LocalAssetDirName;
  static const std::string LocalAssetCodeForResDirName;
  static const std::string LocalAssetResDirName;
  static const std::string LocalAssetResDirPath;
  static const std::string LocalRootToAssetsDepth;
  static const std::string LocalSimulatorToAssetsDepth;
  static const std::string LocalWorkPathWin;
  // Depends on the account the process runs under, so this row and LocalWorkPathOSX differ from
  // one user to another, although they are constant within a run.
  static const std::string LocalUserPathOSX;
  static const std::string LocalWorkPathOSX;
  static const std::string LocalXLogDirName;
  static const std::string LocalXBuildLuaDirName;
  static const std::string LocalSysPrefix;
  static const std::string LocalDevPrefix;
  static const std::string LocalBundlesRoot;
  static const std::string LocalStreamBundlesRoot;
  static const std::string LocalAssetsDirName;
  static const std::string LocalPartsRootName;
  static const std::string LocalPakPartPrefix;
  static const std::string LocalSymDirName;
  static const std::string LocalAppCefSubDir;
  static const std::string LocalAppCefHostName;
  static const std::string LocalMmfPixelsName;
  static const std::string LocalMmfDirName;
  static const std::string LocalCefCacheDirName;
  static const std::string LocalCefLogDirName;
  static const std::string LocalCmdErrKeyword;
  static const std::string LocalResMapDir;
  static const std::string LocalResSettingsDir;
  static const std::string LocalIgnorePrefix;
  static const std::string LocalResFontDir;
  static const std::string LocalResFontLngDir;
  static const std::string LocalFontFolderName;
  static const std::string FontBundleSingle;
  static const std::string LocalTexAtlasRP;
  static const std::string LocalTexAtlas2D;
  static const std::string LocalTexMeta2D;
  static const std::string LocalTex2D_Dir;
  static const std::string LocalTex2D_Section;
  static const std::string LocalTexSP_Dir;
  static const std::string LocalTexTag_ui;
  static const std::string LocalTexTag_wnd;
  static const std::string LocalTexTag_stage;
  static const std::string LocalTexTag_scene;
  static const std::string LocalTexTag_stageguide;
  static const std::string LocalTexTag_stagebig;
  static const std::string LocalTexTag_stagethumbnail;
  static const std::string LocalTexTag_stagecardx;
  static const std::string LocalTexTag_stagecardy;
  static const std::string LocalTexSingle;
  static const std::string LocalTexSingle_SubPath;
  static const std::string LocalTexSingle_SubBundle;
  static const std::string LocalAutoSingle_SubBundle;
  static const std::string LocalResUIDir;
  static const std::string LocalResUITexx2DDir;
  static const std::string LocalResUITexxBundleHead;
  static const std::string LocalResUIPrefabDir;
  static const std::string LocalResUIPrefabWndDir;
  static const std::string LocalResUIPrefabWndBundleHead;
  static const std::string LocalResRPPrefabWndDir;
  static const std::string LocalResTSDir;
  static const std::string LocalResTSTexx2DDir;
  static const std::string LocalResTSTexxBundleHead;
  static const std::string LocalResRPDir;
  static const std::string LocalResRPTexx2DDir;
  static const std::string LocalResRPTexxBundleHead;
  static const std::string LocalResRPZxxDir;
  static const std::string UpdateAppVerFullName;
  static const std::string XPakVerFullName;
  static const std::string XPakPfFullName;
  static const std::string UpdateDirName;
  static const std::string UpdateCacheDirName;
  static const std::string UpdateCacheFileExt;
  static const std::string LocalSettingsDirName;
  static const std::string XBundleExt;
  static const std::string XPakIndexExt;
  static const std::string XPakFileExt;
  static const std::string XSpriteAtlasExt;
  static const std::string PngExt;
  static const std::string ExeExt;
  static const std::string ResDirLuaName;
  static const std::string ResDirResName;
  static const std::string XPakDirName;
  static const std::string XPakSysDirName;
  static const std::string XPakReservedDirName;
  static const std::string XPakAndroidBin;
  static const std::string XPakFileTitle;
  // XPakFileTitle plus XPakFileExt, so changing either one renames the file.
  static const std::string XPakFileFullName;
  static const std::string XPakIndexFullName;
  static const std::string XAndroidApkKeyPath;
  static const std::string XAndroidApkKeyHead;
  static const std::string FirstPakBundles;
  static const std::string BundleNameTopHead;
  static const std::string ResFileListJson;
  static const std::string ResFileListIndex;
  static const std::string ResManifestLuaName;
  static const std::string ResManifestResName;
  // ResManifestResName with XBundleExt added. Use this row where a file name is needed, and the
  // shorter one where the extension is added elsewhere.
  static const std::string ResManifestResBundleName;
  static const std::string Lua_Main;
  static const std::string Lua_Main_Debug;
  static const std::string name_map_conf;
  static const std::string LuaFrameworkName;
  static const std::string XBuildDirName;
  static const std::string XSymbolDirName;
  static const std::string XSpriteAtlasBakDirName;
  static const std::string XCdnDirName;
  static const std::string XCdnPaksDirName;
  static const std::string LocalApplicationX;
  static const std::string LocalAppProjectDirName;
  static const std::string LocalAppSimulatorDirName;
  static const std::string LocalAppSymbolsDirName;
  static const std::string LocalOutputDir;
  static const std::string LocalPrefabDir;
  static const std::string LocalBakeDir;
  static const std::string LocalBakeSaveDir;
  static const std::string LocalBakeEditDir;
  static const std::string LocalMaterialDir;
  static const std::string LocalFolderSource;
  static const std::string LocalFolderEtc;
  static const std::string LocalFolderEffect;
  static const std::string LocalFolderModel;
  static const std::string LocalFolderPost;
  static const std::string LocalFolderEditor;
  static const std::string LocalAudioDir;
  static const std::string LocalFolderPlatform;
  static const std::string LocalFolderWX_WASM_SDK;
  static const std::string imgRGBA32;
  static const std::string importCustom;
  static const std::string LocalBehavTreeDir;
  static const std::string LocalAssetResSkillPath;
  static const std::string LocalSkillControllerDir;
  static const std::string XShaderVarExt;
  static const std::string XPrefabExt;
  static const std::string CodeDirName;
  static const std::string CodeBuildDirName;
  static const std::string CodeLuaDirName;
  static const std::string CodeCSDirName;
  static const std::string PATTERN_RES_FILETITLE;
  static const std::string PATTERN_UNICODE;
  static const std::string LocalSpineDir;
  static const std::string LocalSpineRPDir;
  static const std::string LocalSpineBundleHead;
  static const std::string LocalFontaraDir;
  static const std::string LocalAppBackUpThisFolder;
  // From here to AssetsResCS_XLua_Vatra_CSPath the rows can be changed at run time. There is no
  // lock, so a change must not overlap with a read on another thread.
  static std::string BundleName_Shaders;
  static std::string ShaderAssetName;
  static std::string BundleName_XBehavTree;
  static std::string BundleName_TexxMeta;
  static std::string BundleName_Fonts;
  // Read on each call of FormatFontBundle, so a new template takes effect from the next call. It
  // must hold {0} for the language and {1} for the tag, and no extension, since that is added
  // afterwards.
  static std::string BundleFormat_FontTag;
  static std::string BundleName_Lua;
  static std::string BundleName_Lua_conf;
  static std::string BundleName_Lua_protobuf;
  static std::string BundleName_Lua_wnd;
  static std::string BundleHead_Lua_mapsettings;
  static std::string AssetsResCS_XLua_Vatra_CSPath;

  // File extensions the tools skip, and folders they skip.
  static const std::vector<std::string> IgnoreExt;
  // Bare folder names without slashes, so they are to be compared with one folder of a path and
  // not with the full path.
  static const std::vector<std::string> IgnoreFolder;

  // Script bundle title -> text; a title present in LuaBundleSingle is a "single" bundle title.
  static const XKeyValueList<std::string, std::string> LuaBundleSingle;
  // Has the four titles of LuaBundleSingle and one more, and gives some of them a bundle name
  // where the other table has an empty text. IsLuaSingleBundle does not consult it, so code that
  // wants these values has to read the table itself.
  static const XKeyValueList<std::string, std::string> LuaBundleSingle_WebGL;

  // Text defaults of the UI and scene text components.
  static float TextCharacterSpacing;
  // Zero for both spacings and false for bold are the starting values. Setting one of them only
  // stores the value; nothing here tells existing text about the change.
  static float TextWordSpacing;
  static bool TextBold;

  // "a__005_fonts_" + language + "_" + tag + ".jet".
  static std::string FormatFontBundle(std::string_view fontLng, std::string_view fontTag);
  // The value stored for the title ("" for the single titles), or null when the title is absent.
  static std::optional<std::string> IsLuaSingleBundle(std::string_view bundleTitle);

  // Base of the GetProj family, which describes the source tree beside the assets: "Code/", in it
  // "Lua/", and in that "App/". Changing what this returns moves all of these paths.
  static std::string GetProjRootDir();
  static std::string GetProjCodeRoot();
  static std::string GetProjCodeLuaPath();
  // Names a file and not a folder: the debug start script, directly in the Lua folder.
  static std::string GetProjCodeLua_MainDebugPath();
  static std::string GetProjCodeLua_VatraPath();
  static std::string GetProjCodeLuaAppPath();
  // The last part is "MapSettings" without a closing slash, whereas the folder builders around it
  // add one to their last part. A caller that appends a name has to put in the separator.
  static std::string GetProjCodeLuaAppMapSettingsPath();
  // An empty branch stands for none.
  static std::string GetProjCodeLuaAppConfPath(std::string_view resBranch = {});
  // fullPath chooses between a path that starts at the data path and one that starts at "Assets".
  // The branch is added to the folder's name, as in "lua_bytes_dev/", and the result contains
  // forward slashes only.
  static std::string GetAssetsBuildLuaBytesPath(bool fullPath, std::string_view resBranch = {});
  // Uses the same folder name, "Code", as GetProjCodeRoot, but directly under the data path. The
  // two give different places and cannot stand in for each other.
  static std::string GetAssetsCodeRoot();
  static std::string GetAssetsCodeCSRoot();
  static std::string GetAssetsCodeCS_XLuaPath();
  static std::string GetAssetsCodeCS_XLua_SrcGeneratePath();
  // Base of a second script tree, "CodeForRes/", laid out like the one under GetAssetsCodeRoot:
  // "Zelmora/", then "Tovrin/XLua/". Both trees take these names from CodeCSDirName and
  // LuaFrameworkName, so a rename moves both.
  static std::string GetAssetsResRoot();
  static std::string GetAssetsResCSRoot();
  static std::string GetAssetsResCS_XLuaPath();
  // This folder and the next two are siblings under GetAssetsResCS_XLuaPath. Their own names are
  // literals in the builders, so no row of the class changes them.
  static std::string GetAssetsResCS_XLua_VatraPath();
  static std::string GetAssetsResCS_XLua_BaseTypePath();
  static std::string GetAssetsResCS_XLua_InjectionPath();
};
