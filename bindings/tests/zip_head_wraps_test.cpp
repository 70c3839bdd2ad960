// The zip helper, the head-image cache and the head-image component as the scripts see them:
// the listed names under their script names, and a script packing and unpacking a folder with
// writes held to the writable folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "bindings/DelegateFactory.h"
#include "bindings/LuaBinder.h"
#include "core/script/ScriptState.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"

namespace {

namespace fs = std::filesystem;

struct Listed {
  const char* cls;
  const char* as;  // "f" function, "rw"/"r" variables, "srw"/"sr" static variables
  const char* names;
};
const Listed kListed[] = {
    {"XZipLib", "f",
     "New Destroy UnzipApkAssets OnThreadEvent Zip_Encode Zip_Decode Zip_Update Zip_AddFile DoUnzipApkAssets "
     "ZipFileOnUpdate"},
    {"XZipLib", "srw", "UnzipCacheExt"},
    {"XZipLib", "sr", "UnzipInstance"},
    {"XLocalAssetConst", "f", "New"},
    {"XLocalAssetConst", "srw", "XLOCAL_ASSET_TAG_HEAD"},
    {"XLocalAssetManager", "f",
     "New Destroy ClearDownThreads ClearUpThreads LoadAllLocalAssets_HeadLocal ClearLocalAsset_HeadLocal "
     "DeleteLocalAsset_HeadLocal AppendLocalAsset_HeadLocal FindLocalAsset_HeadLocal NameOfLocalAsset_HeadLocal "
     "PathOfLocalAsset_HeadLocal OnAgentRemove_HeadLocal OnAgentInsert_HeadLocal OnAgentRequestAsset_HeadLocal "
     "InsertNullUrl RemoveNullUrl GetNullUrlKeyList ResetNullUrlList SetUploadEndFunction "
     "StartUploadByThread_HeadLocal getImageByte InsertWaitDown_HeadLocal RemoveWaitLoader_HeadLocal "
     "FindWaitLoader_HeadLocal SetThreadMgrInfo StartDownThreads StartUpThreads StopDownThreads StopUpThreads "
     "PauseDownThreads PauseUpThreads FromDownThreadError FromUpThreadError FromDownThreadExit FromUpThreadExit "
     "FromDownThreadDownOk FromDownThreadDownCancel FromUpThreadUpOk FromUpThreadUpCancel OnThreadEvent "
     "DestroyInstance DelInstance GetInstance"},
    {"XLocalAssetManager", "rw",
     "mgrTag threadStepTime threadIdleExitTime threadRetryMax threadCount threadMgrTest threadErrorMax "
     "threadMgrPause upEndCsFunc headLocal_waitDownLoaders headLocal_waitDownQueue headLocal_waitUpQueue "
     "headLocals_NullUrlDic headLocals_NullUrlKeyList"},
    {"XUIImgHeadLocal", "f",
     "OnHeadLoadedFromMgr IsValidHeadKey IsValidHeadRequest IsSameTexture RequestHeadTexByMgr ResetValue "
     "BindingDefaultAction SetDefaultImg MarkIsNeedUpdate SetRectMask"},
    {"XUIImgHeadLocal", "rw",
     "agentKey headUptime headUrl anchMin anchMax imagePath imageTex imageSpr imageCs rawImgObj _rawImgCS"},
    {"XUIImgHeadLocal", "r", "rawImgCS"},
};

// Listed but not offered: the in-place archive change hands out the open archive itself (a raw
// native handle a script could keep past its close); a native callback, the request queues and
// the component dictionary have no script form; the component has no such members.
const std::set<std::string> kNotOffered = {
    "XZipLib.Zip_Update",
    "XZipLib.Zip_AddFile",
    "XZipLib.ZipFileOnUpdate",
    "XLocalAssetManager.upEndCsFunc",
    "XLocalAssetManager.headLocal_waitDownQueue",
    "XLocalAssetManager.headLocal_waitUpQueue",
    "XLocalAssetManager.headLocals_NullUrlDic",
    "XUIImgHeadLocal.ResetValue",
    "XUIImgHeadLocal.SetRectMask",
    "XUIImgHeadLocal.anchMin",
    "XUIImgHeadLocal.anchMax",
};
// Listed as writable, offered read-only: the cache's own lists, guarded by its locks.
const std::set<std::string> kReadOnlyHere = {"XLocalAssetManager.headLocal_waitDownLoaders",
                                             "XLocalAssetManager.headLocals_NullUrlKeyList"};

constexpr const char* kProbe = R"lua(
local function up(f, i) local _, v = debug.getupvalue(f, i) return v end
function offered(cls)
  local C = Tovrin[cls]
  if C == nil or getmetatable(C) == nil then return "" end
  local mt = getmetatable(C)
  local sget, sset = up(mt.__index, 2), up(mt.__newindex, 1)
  local get, set = up(rawget(C, "__index"), 2), up(rawget(C, "__newindex"), 1)
  local out = {}
  for k, v in pairs(C) do
    if type(v) == "function" and not k:find("^__") then out[#out + 1] = k .. ":f" end
  end
  local function vars(g, s, prefix)
    local names = {}
    for k in pairs(g) do names[k] = true end
    for k in pairs(s) do names[k] = true end
    for k in pairs(names) do out[#out + 1] = k .. ":" .. prefix .. (g[k] and "r" or "") .. (s[k] and "w" or "") end
  end
  vars(get, set, "")
  vars(sget, sset, "s")
  return table.concat(out, " ")
end
)lua";

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

struct ZipHeadWraps : ::testing::Test {
  engine::World world;
  script::State state;
  lua_State* L = state.L();
  fs::path base = fs::temp_directory_path() / ("zipheadwraps_" + std::to_string(::getpid()));

  ZipHeadWraps() {
    LuaBinder::Bind(state);
    DelegateFactory::Init();
    state.DoString(kProbe);
    fs::create_directories(base / "root/in/sub");
    fs::create_directories(base / "outside");
    XPathGuard::SetAllowedRoots({(base / "root").string()});
    SetGlobal("root", (base / "root").string());
    SetGlobal("outside", (base / "outside").string());
  }
  ~ZipHeadWraps() override { fs::remove_all(base); }

  void SetGlobal(const char* name, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setglobal(L, name);
  }
  std::string Global(const char* name) {
    script::StackGuard guard(L);
    lua_getglobal(L, name);
    const char* s = lua_tostring(L, -1);
    if (s) return s;
    return lua_isnil(L, -1) ? "nil" : lua_toboolean(L, -1) ? "true" : "false";
  }
  std::string Offered(const std::string& cls) {
    script::StackGuard guard(L);
    lua_getglobal(L, "offered");
    lua_pushstring(L, cls.c_str());
    if (lua_pcall(L, 1, 1, 0) != 0) return std::string("error ") + lua_tostring(L, -1);
    return lua_tostring(L, -1);
  }
};

TEST_F(ZipHeadWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  std::map<std::string, std::map<std::string, std::string>> expected;
  for (const Listed& l : kListed) {
    for (const std::string& name : Words(l.names)) {
      std::string key = std::string(l.cls) + "." + name;
      if (kNotOffered.count(key)) continue;
      std::string as = l.as;
      if (kReadOnlyHere.count(key)) as.pop_back();
      expected[l.cls][name] = as;
    }
  }
  for (const auto& [cls, names] : expected) {
    std::map<std::string, std::string> got;
    for (const std::string& entry : Words(Offered(cls))) {
      auto colon = entry.find(':');
      got[entry.substr(0, colon)] = entry.substr(colon + 1);
    }
    EXPECT_EQ(got, names) << cls;
  }
}

TEST_F(ZipHeadWraps, ScriptPacksAndUnpacksAFolderInsideTheWritableFolders) {
  std::ofstream(base / "root/in/a.txt", std::ios::binary) << std::string("zip\0bytes", 9);
  std::ofstream(base / "root/in/sub/b.txt", std::ios::binary) << "second";
  state.DoString(R"(
    local Z = Tovrin.XZipLib
    enc = Z.Zip_Encode(root .. "/in", root .. "/a.zip", false, nil, nil, nil)
    dec = Z.Zip_Decode(root .. "/a.zip", root .. "/out", nil, nil, nil, nil)
    encOutside = Z.Zip_Encode(root .. "/in", outside .. "/b.zip", false, nil, nil, nil)
    decOutside = Z.Zip_Decode(root .. "/a.zip", outside .. "/x", nil, nil, nil, nil)
    loadOutside = Tovrin.XLocalAssetManager.New():LoadAllLocalAssets_HeadLocal(outside .. "/heads")
  )");
  EXPECT_EQ(Global("enc"), "true");
  EXPECT_EQ(Global("dec"), "true");
  std::ifstream a(base / "root/out/a.txt", std::ios::binary), b(base / "root/out/sub/b.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string("zip\0bytes", 9));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "second");
  EXPECT_EQ(Global("encOutside"), "false");
  EXPECT_EQ(Global("decOutside"), "false");
  EXPECT_EQ(Global("loadOutside"), "false");
  EXPECT_TRUE(fs::is_empty(base / "outside"));
}

}  // namespace
