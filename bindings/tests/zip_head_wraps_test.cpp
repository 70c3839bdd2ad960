// The zip helper and the head-image cache as the scripts see them: the listed names under their
// script names, a script packing and unpacking a folder with writes held to the writable folders,
// and the head-image component's raw image reaching the scripts (the component's own names
// belong to the UI's interface).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "engine/ui/RawImage.h"
#include "ui/XUIImgHeadLocal.h"

namespace {

namespace fs = std::filesystem;
using wrapstest::Words;

// One row holds names of one class that share a kind. `names` is a single list separated by
// spaces, and the long ones are built from adjacent literals that the compiler joins, so each
// piece but the last must end in a space or two names run together.
struct Listed {
  const char* cls;
  const char* as;  // "f" function, "rw"/"r" variables, "srw"/"sr" static variables
  const char* names;
};
// A class takes one row per kind, as XZipLib does with three, and the test merges them. A name
// added to the bindings of one of these classes needs an entry here too.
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
     "DeleteLocalAsset_HeadLocal AppendLocalAsset_HeadLocal FindLocalAsset_HeadLocal "
     "NameOfLocalAsset_HeadLocal "
     "PathOfLocalAsset_HeadLocal OnAgentRemove_HeadLocal OnAgentInsert_HeadLocal "
     "OnAgentRequestAsset_HeadLocal "
     "InsertNullUrl RemoveNullUrl GetNullUrlKeyList ResetNullUrlList SetUploadEndFunction "
     "StartUploadByThread_HeadLocal getImageByte InsertWaitDown_HeadLocal RemoveWaitLoader_HeadLocal "
     "FindWaitLoader_HeadLocal SetThreadMgrInfo StartDownThreads StartUpThreads StopDownThreads "
     "StopUpThreads "
     "PauseDownThreads PauseUpThreads FromDownThreadError FromUpThreadError FromDownThreadExit "
     "FromUpThreadExit "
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

// Creating `root/in/sub` also creates its missing parents. The file streams in the packing test
// need this, since an ofstream makes files but no folders.
struct ZipHeadWraps : wrapstest::ScriptWrapsFixture {
  ZipHeadWraps() : ScriptWrapsFixture("zipheadwraps") { fs::create_directories(base / "root/in/sub"); }
};

TEST_F(ZipHeadWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Class name, then script name, then kind: for example expected["XZipLib"]["UnzipInstance"] is
  // "sr".
  std::map<std::string, std::map<std::string, std::string>> expected;
  for (const Listed& l : kListed)
    for (const std::string& name : Words(l.names)) expected[l.cls][name] = l.as;
  for (const auto& [cls, names] : expected) {
    // Whole maps are compared, so a missing name, an extra name and a name of the wrong kind each
    // fail. The check goes on to the next class after a failure and prints which class it was.
    EXPECT_EQ(Offered(cls), names) << cls;
  }
}

TEST_F(ZipHeadWraps, ScriptPacksAndUnpacksAFolderInsideTheWritableFolders) {
  // The length 9 (3 + 1 + 5) keeps the zero byte and what follows it, where a plain literal would
  // end at "zip". The stream is a temporary, so the file is flushed and closed before the script
  // packs it.
  std::ofstream(base / "root/in/a.txt", std::ios::binary) << std::string("zip\0bytes", 9);
  std::ofstream(base / "root/in/sub/b.txt", std::ios::binary) << "second";
  // The decode reads the archive that the first encode wrote, so the order matters. The refused
  // calls reuse the same folder and archive as the successful ones and change only the
  // destination, which ties their false result to the path outside.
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
  // A file that was not unpacked leaves its stream failed and reads as an empty string, so the
  // comparisons below fail instead of crashing.
  std::ifstream a(base / "root/out/a.txt", std::ios::binary), b(base / "root/out/sub/b.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string("zip\0bytes", 9));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "second");
  EXPECT_EQ(Global("encOutside"), "false");
  EXPECT_EQ(Global("decOutside"), "false");
  EXPECT_EQ(Global("loadOutside"), "false");
  // The false results alone would not show that nothing was left behind, so the folder itself is
  // looked at. It has to exist, because is_empty throws on a missing path.
  EXPECT_TRUE(fs::is_empty(base / "outside"));
}

// The raw-image element has no script class of its own: it reaches the scripts as its registered
// base, not as nil.
TEST_F(ZipHeadWraps, TheRawImageElementReachesTheScripts) {
  auto* obj = engine::GameObject::Create("head");
  auto* head = obj->AddComponent<XUIImgHeadLocal>();
  obj->AddComponent<engine::RawImage>();
  // The head component and the raw image sit on the same object, which is what lets the script
  // compare the two gameObject values.
  head->rawImgObj = engine::Ref<engine::GameObject>(obj);
  script::Push(L, head);
  lua_setglobal(L, "head");
  // The nil test comes first, so a missing raw image gives false instead of a script error on
  // indexing nil.
  state.DoString("raw = head.rawImgCS ~= nil and head.rawImgCS.gameObject == head.gameObject");
  EXPECT_EQ(Global("raw"), "true");
}

}  // namespace
