// The networking, platform-bridge and update classes whose wrapper tests drive their behaviour
// only: every listed name under its script name and with its listed kind, nothing more, and the
// listed values of constants and enumerations.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"

namespace {

using wrapstest::Words;

// The listed members, by class and kind; names are blank-separated, constants and enumeration
// values as name=value.
struct Listed {
  // The class as scripts reach it, as a key of the Tovrin table. A class may fill several rows,
  // one for each kind of member, and the name test merges them by this text, so it has to be
  // spelled the same in each row.
  const char* cls;
  // Either "enum values", which sends the row to the enumeration test, or one of the keys of
  // kOfferedAs. Any other text makes the at() lookup there throw std::out_of_range instead of
  // reporting a plain mismatch.
  const char* kind;
  // Long lists are built from adjacent string literals, which the language joins with nothing
  // between them, so every piece but the last must end in a blank. Without it, "Loading=11 "
  // followed by "PakVersionFull=101" would read as one word, naming Loading with the value
  // "11PakVersionFull=101".
  const char* names;
};
// Both tests are driven from this table alone. The name test compares each class's whole set of
// members, so a member added to, renamed in or dropped from a binding needs the same change here.
// A class whose rows are all enumeration values, as with XSocketMode, is looked at by the second
// test only.
const Listed kListed[] = {
    {"XWebRet", "new", "New"},
    {"XWebRet", "constants",
     "HighVersion=-102 LowVersion=-101 FileException=-3 Timeout=-2 Error=-1 ok=0 Loading=11 "
     "PakVersionFull=101 PakForceUpdate=201"},
    {"XNetRet", "new", "New"},
    {"XNetRet", "constants",
     "OnWriteException=-32 WriteException=-31 ReadWrongSize=-23 OnReadException=-22 "
     "ReadException=-21 ClientClose=-11 OnConnectException=-105 ConnectFailed=-104 "
     "ConnectTimeout=-103 ConnectException=-102 HostInvalid=-101 Error=-1 ok=0 Connected=1 "
     "Accepted=11 Message=101 MsgProtobuf=501"},
    {"XOpRet", "new", "New"},
    {"XOpRet", "constants",
     "TimeOut=-2 Error=-1 ok=0 Executed=1 ProgressTotal=2 Progress=3 ThreadOk=4 DownDone=11 "
     "DownOk=12 DownCancel=13 UpDone=21 UpOk=22 UpCancel=23 WorldMap=111"},
    {"XOpRet", "delegate constructors", "OpCallback"},
    {"XCefBrowserArgs", "new", "New"},
    {"XCefBrowserArgs", "functions", "ResetEmptyDefault"},
    {"XCefBrowserArgs", "read-write",
     "browserTag browserWidth browserHeight browserUrl enableWebRTC enableGPU jsInitCode "
     "jsRunCode hostAppName hostAppDir hostWorkDir hostBrowserPixelsName"},
    {"XNativeGallery", "new", "New"},
    {"XNativeGallery", "static functions",
     "LoadNativeImgTexture2D TryOpenSettings IsPermission_GalleryRead IsPermission_GalleryWrite "
     "Photo_PickTexPath Photo_PickTex2D Photos_PickTexPath Photos_PickTex2D Photo_SaveGallery "
     "Video_SaveGallery"},
    {"XSocketMode", "enum values", "None=0 TcpSocket=1 WebSocket=2"},
    {"XNetStreamWriter", "new", "New"},
    {"XNetStreamWriter", "functions", "SetMsgId GetMsgId WriteLuaBuffer"},
    {"XNetStreamReader", "new", "New"},
    {"XNetStreamReader", "functions",
     "SetNetRet GetNetRet SetMsgId GetMsgId SetProtobuf GetProtobuf VatraBuffer"},
    {"XNetworkManager", "functions",
     "InitStart DoStopCoroutine DoStartCoroutine DoCreateNetClient DoFindNetClient "
     "DoBindNetClient_Lua DoConnectNetClient DoDisconnectTheNetClient DoDisconnectAllNetClients"},
    {"XNetworkManager", "static functions",
     "CoStopCoroutine CoStartCoroutine CreateNetClient FindNetClient BindNetClient_Lua "
     "ConnectNetClient DisconnectTheNetClient DisconnectAllNetClients DestroyNetClient "
     "DestroyAllNetClients SendOnNetClient GetInputSocketMode"},
    {"XNetworkManager", "static read-only", "Instance"},
    {"XSDKManager", "functions", "OnApplicationQuit InitStart SetLSdkManager OnSdkMessage EnableLogCallback"},
    {"XSDKManager", "static functions",
     "SetUserName SetUserLevel SetUserServer SetUserType SetEvent_first SetEvent_update "
     "SetEvent_overwrite BindLua_LSdkManager CallSdkMessage CallSdkStatic CallbackSdkStatic "
     "ReportUserId ReportUserError ReportUserData ReportGameStart GetNotifyToken GetPfTitle "
     "GoToOpenUrl DoEnableLogCallback"},
    {"XSDKManager", "static read-only", "Instance"},
    {"XWxMini", "new", "New"},
    {"XWxMini", "static functions",
     "IsWxMiniValid Destroy InitStart GetWxMiniAppVersion SetTargetFrameRate SetWxDataCdn "
     "HideLoadingPage NotchFit SetTouchInputOverride SetTextInputFieldUp "
     "SetTextInputFieldPringLog ReportGameStart IsWxminiOsIos IsWxminiOsAndroid IsWxminiOsWindows "
     "IsWxminiOsMac IsWxminiOsDevTool SwitchWebPlatformAnimBoneLowShader "
     "UpdateWebPlatformMatKeyword"},
    {"XWxMini", "static read-only",
     "miniProgramVersion platform brand model system platformOsId IsAppWasProfile"},
    {"XWxMiniPlayerPrefs", "new", "New"},
    {"XWxMiniPlayerPrefs", "static functions",
     "SetInt GetInt SetString GetString SetFloat GetFloat DeleteAll DeleteKey HasKey Save"},
    {"XSDKConst", "new", "New"},
    {"XSDKConst", "static functions",
     "IsNowSdkDev IsSameSdk IsUseWxMini StrEncodeMethodArgs StrEncodeArgsWith ArgToStr"},
    {"XSDKConst", "static read-write",
     "SDK_NAME_DEV SDK_NAME_BELMO SDK_NAME_CORVANE SDK_NAME_DRISK SDK_NAME_DRISKMINI "
     "SDK_NAME_WXMINI NOW_SDK_NAME StringSplitFlag StringNull"},
    {"ZelmoraWrap", "new", "New"},
    {"ZelmoraWrap", "static functions",
     "ExitApplication GetPfJson GetAppVerString GetAppVerJson GetUUID GetDeviceUnique "
     "GetManufacturer GetMacAddr GetCurrentApiVersion GetAppDocumentDir GetAppExternalDocumentDir "
     "PrintClassMethods OutputDebugString GetShortPathName GetLongPathName MessageBox "
     "GetTotalReservedMemorySizeMB CheckProfileMemory CheckMemoryStatus ProfileGetKivaUsedSize "
     "ProfileGetKivaHeapSizeLong GetDiskSpaceFreeSize Vibrate KeyChainSaveVal KeyChainReadVal "
     "KeyChainDelVal WebViewCreate WebViewSetVisibility WebViewSetMargins WebViewLoadUrl "
     "WebViewDestroy GetDeviceWidth GetDeviceHeight SetWebGLTouchOverride GetWebGLSysPlatform "
     "NotchFit NotchFitUnUse"},
    {"ZelmoraWrap", "static read-write",
     "GameMemoryString sysMemTotal sysMemLeft sysMemNeedHold sysMemApp motorMemReserved "
     "motorMemAllocated motorMemReservedUnused motorKivaHeap motorKivaHeapUsed"},
    {"ZelmoraWrap", "constants", "MBytes=1048576"},
    {"XUpdateInterface", "new", "New"},
    {"XUpdateInterface", "static functions",
     "DoSwitchWorkPakFile IsLocalPakFilesSameWithApp DoDeleteLocalPakFile DoUnzipApkAssets "
     "BootUpdateCheckPakVersion BootUpdateCheckPakIndex BootUpdateDownload SilentUpdateDownload "
     "UpdateDownPauseSwitch UpdateDownPause TestComparePak TestSilentUpdate"},
    {"XUpdateManager", "functions",
     "InitLoad InitStart SwitchWorkPakFile IsLocalPakFilesSameWithApp DeleteLocalPakFile "
     "BootUpdateDownload SilentUpdateDownload UpdateDownPauseSwitch UpdateDownPause "
     "TestComparePak RequestPlatformUrlGetInfo BootUpdateCheckPakVersion BootUpdateCheckPakIndex"},
    {"XUpdateManager", "static functions",
     "ClearLocalUpdateDir IsValidResModeToUpdate ClearBootUpdateForceBundleName "
     "AddBootUpdateForceBundleName GetBootUpdateDelBundlesCount GetBootUpdateDelBundleNames "
     "GetSilentUpdateLength GetSilentUpdateTotalSize SilentUpdatePriorityAdd"},
    {"XUpdateManager", "static read-write",
     "EmptyStringArray AppVersion AppPakFile LocalPakFile LocalAppVersion LocalPakVersion "
     "LocalPakIndexFile RemotePakFile WorkPakFile BootUpdateForceBundleList "
     "SilentUpdatePriorityBundleList BootUpdateDelBundles BootUpdateTotalSize "
     "BootUpdateBundleList SilentUpdateTotalSize SilentUpdateBundleList UpdateDownloader "
     "UpdateLoadingList IsBootWithAppVerChange"},
    {"XUpdateManager", "static read-only", "Instance"},
    {"XUpdateManager", "delegate constructors", "UpdateCallback"},
};

// Returns "ok" or a word for the reason of the failure, so that a failed expectation explains
// itself. The rawget asks the class table itself for IntToEnum, past any metatable, while E[name]
// is an ordinary lookup that a metatable may answer. The value arrives as text, hence tonumber;
// the enumeration value made from it must then equal the named one.
constexpr const char* kEnumProbe = R"lua(
function enumValue(cls, name, value)
  local E = Tovrin[cls]
  if E == nil or rawget(E, "IntToEnum") == nil then return "no enumeration" end
  if E[name] == nil then return "missing" end
  return E.IntToEnum(tonumber(value)) == E[name] and "ok" or "other value"
end
)lua";

// Googletest builds a new fixture for each TEST_F, so the two tests share no script globals and
// the probe is loaded anew for each.
struct NetPlatformUpdateNames : wrapstest::ScriptWrapsFixture {
  // The state belongs to the base class, which is fully constructed before this body runs, so the
  // probe can be defined here. It stays behind as the global function enumValue, which the
  // enumeration test calls by name.
  NetPlatformUpdateNames() : ScriptWrapsFixture("netplatformnames") { state.DoString(kEnumProbe); }
};

// Turns the table into one map per class, from member name to a short code for how it is offered,
// and compares that with what Offered reports for the class. Equality works both ways: a listed
// name that is absent fails, and so does an offered name that is not listed.
TEST_F(NetPlatformUpdateNames, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Translates the table's kinds into the codes Offered uses. New, instance functions, static
  // functions and delegate constructors all share "f", so they are compared as functions and
  // nothing finer. Variables keep both their access and whether they are static, and "c" gets the
  // constant's value appended below.
  static const std::map<std::string, std::string> kOfferedAs = {
      {"new", "f"},         {"functions", "f"}, {"static functions", "f"},    {"delegate constructors", "f"},
      {"read-write", "rw"}, {"read-only", "r"}, {"static read-write", "srw"}, {"static read-only", "sr"},
      {"constants", "c"}};
  // Keyed by class first, so the rows of one class add up to a single set before anything is
  // compared; checking row by row would report the other rows' names as extras. A name listed
  // twice for a class keeps the code of its later row.
  std::map<std::string, std::map<std::string, std::string>> expected;
  for (const Listed& l : kListed) {
    // These rows have no entry in kOfferedAs and would make at() throw.
    if (std::string(l.kind) == "enum values") continue;
    for (const std::string& word : Words(l.names)) {
      std::string as = kOfferedAs.at(l.kind);
      // The rest of the word from the equals sign on joins the code, so the value is checked along
      // with the name: "HighVersion=-102" gives "c=-102". A constant listed without an equals sign
      // would make substr throw, since find then returns npos.
      if (as == "c") as += word.substr(word.find('='));
      // Words without an equals sign are kept whole, because find returns npos and substr(0, npos)
      // takes everything; "HighVersion=-102" is filed under "HighVersion".
      expected[l.cls][word.substr(0, word.find('='))] = as;
    }
  }
  for (const auto& [cls, names] : expected) {
    // A mismatch does not end the loop, so one run reports every class that differs.
    EXPECT_EQ(Offered(cls), names) << cls;
  }
}

// Takes the rows the name test skips and asks the script side about each value, by name and by
// number.
TEST_F(NetPlatformUpdateNames, EnumerationValuesReadAsListed) {
  for (const Listed& l : kListed) {
    if (std::string(l.kind) != "enum values") continue;
    for (const std::string& word : Words(l.names)) {
      // "WebSocket=2" splits into the name "WebSocket" and the value "2", which stays text until
      // the probe converts it.
      const std::string name = word.substr(0, word.find('=')), value = word.substr(word.find('=') + 1);
      // The inputs travel as globals, so the script text is the same for each word and needs no
      // quoting. All three are set again before each call, and got is overwritten by it.
      SetGlobal("n", name);
      SetGlobal("v", value);
      SetGlobal("c", l.cls);
      state.DoString("got = enumValue(c, n, v)");
      EXPECT_EQ(Global("got"), "ok") << l.cls << "." << name;
    }
  }
}

}  // namespace
