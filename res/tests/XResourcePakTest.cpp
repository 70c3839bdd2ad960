// Bundle bytes in the Pak mode against paks built by the pak tool: a downloaded block listed in
// the local index, one listed but missing, a block of the work pak, one only listed for download,
// none at all; memory and stream loads of those bytes; and loads while the update's download
// threads write blocks and append to the local index.
#include <gtest/gtest.h>

#include <cstdio>

#include "pak/XPakFileBlock.h"
#include "pak/tests/UpdateTestUtil.h"
#include "res/XAssetBundle.h"
#include "res/XResourceUtility.h"
#include "res/tests/ResTestKit.h"

namespace {

using namespace updtest;
using engine::LogType;
using U = XResourceUtility;

const std::string kTool = std::string(ZELMORA_BINARY_DIR) + "/tools/zelmora-pak";

// Text long enough that every bundle covers the block cipher's 128 bytes.
std::string Text(const std::string& what) { return what + std::string(300, '.'); }

class PakBytes : public UpdateFixture {
 protected:
  void SetUp() override {
    UpdateFixture::SetUp();
    res = root->AddComponent<XResourceManager>();
    restest::Files files;
    for (const char* n : {"a", "b", "c", "d"}) files.push_back({std::string(n) + "/t.txt", Text(n)});
    built = restest::Pack(files);
    std::string error;
    ASSERT_TRUE(jetpack::WriteFolder(built, dir / "content", error)) << error;
    const std::string cmd =
        kTool + " build " + (dir / "content") + " " + appPak + "pak.xmf --version 1.2.3.0 >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_TRUE(manager->InitStart());
    XResourceManager::RES_MANIFEST = restest::ManifestOf(built);
  }
  void TearDown() override {
    XResourceManager::RES_MANIFEST.reset();
    XResourceManager::isLoadBundleByStream = false;
  }

  const Bytes& Packed(const std::string& name) { return built.Find(name)->bytes; }
  std::optional<Bytes> Read(const std::string& name, bool expected) {
    std::optional<Bytes> bytes;
    std::optional<std::string> path, url;
    EXPECT_EQ(U::LoadBundleBytes(name, bytes, path, url), expected) << name;
    EXPECT_FALSE(path || url);
    return bytes;
  }
  // Lists `name` in the local index as a downloaded block.
  void ListLocally(const std::string& name) {
    XPakIndex record;
    record.SetHashName(name);
    ASSERT_TRUE(XUpdateManager::LocalPakIndexFile->AppendLocalPakIndexFile(record, name));
  }

  XResourceManager* res = nullptr;
  jetpack::BuildResult built;
};

TEST_F(PakBytes, EachPlaceABlockMayBeIn) {
  // In the work pak: the tool's enciphered block, decoded.
  EXPECT_EQ(Read("a.jet", true), Packed("a.jet"));
  EXPECT_EQ(U::IsPakRetIndexExist("a.jet"), XPakFile::XPAK_INDEX_EXIST_IN_FILE);

  // A downloaded block of a newer version wins over the work pak's.
  auto v2 = restest::Pack({{"b/t.txt", Text("b, version 2")}});
  WriteFile(updPak + "b.jet", XPakFileBlock::WritePakBlockBytes("b.jet", v2.Find("b.jet")->bytes));
  ListLocally("b.jet");
  EXPECT_EQ(Read("b.jet", true), v2.Find("b.jet")->bytes);
  auto text = res->FindResource<engine::TextAsset>("b.jet", "", "t.txt", "battle");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), Text("b, version 2"));
  EXPECT_TRUE(U::IsBundleInLocal("b.jet"));

  // Listed but missing: the record goes, and the next load reads the work pak.
  ListLocally("c.jet");
  EXPECT_FALSE(Read("c.jet", false));
  EXPECT_TRUE(
      log.Contains(LogType::Error, "bundle in localPakIndex but lost in local | " + updPak + "c.jet"));
  EXPECT_FALSE(XUpdateManager::LocalPakIndexFile->IsLocalPakIndexExist("c.jet"));
  XPakLocalIndexFile onDisk(upd + "pakdex.smf");
  ASSERT_TRUE(onDisk.ReadPakLocalIndexFile());
  EXPECT_FALSE(onDisk.IsLocalPakIndexExist("c.jet"));
  EXPECT_EQ(Read("c.jet", true), Packed("c.jet"));

  // Only listed for download (its part file is not here): no message, and it moves up the
  // silent update.
  auto d = XUpdateManager::WorkPakFile->GetIndexHashTable().FindHashName("d.jet");
  d->fileId = 7;
  XUpdateManager::SilentUpdateBundleList->PushBack(d);
  log.Clear();
  EXPECT_FALSE(Read("d.jet", false));
  for (const std::string& line : log.Texts(LogType::Error))
    EXPECT_EQ(line.find("d.jet"), std::string::npos) << line;
  EXPECT_EQ(XUpdateManager::SilentUpdatePriorityBundleList->Snapshot(), std::vector<std::string>{"d.jet"});
  EXPECT_EQ(U::IsPakRetIndexExist("d.jet"), XPakFile::XPAK_INDEX_EXIST_IN_LIST);
  EXPECT_FALSE(U::IsBundleInLocal("d.jet"));

  // Nowhere.
  EXPECT_FALSE(Read("zz.jet", false));
  EXPECT_TRUE(log.Contains(LogType::Error, "bundle not in pak | zz.jet"));
  EXPECT_EQ(U::IsPakRetIndexExist("zz.jet"), XPakFile::XPAK_INDEX_EXIST_NONE);

  // A name the local index holds that would leave the update folder never becomes a path.
  ListLocally("../a.jet");
  EXPECT_FALSE(Read("../a.jet", false));
  EXPECT_TRUE(log.Contains(LogType::Warning, "bundle name refused as a path | ../a.jet"));

  // Without a work pak nothing is in the pak.
  XUpdateManager::WorkPakFile.reset();
  EXPECT_EQ(U::IsPakRetIndexExist("a.jet"), -1);
}

TEST_F(PakBytes, BytesLoadFromMemoryOrFromAStreamBothWays) {
  for (const bool stream : {false, true}) {
    XResourceManager::isLoadBundleByStream = stream;
    auto sync = XAssetBundle::DoLoadXBundle("a.jet");
    ASSERT_TRUE(sync) << stream;
    EXPECT_EQ(sync->GetBundleLength(), static_cast<int64_t>(Packed("a.jet").size()));
    EXPECT_EQ(sync->GetAssetBundle()->source(),
              stream ? engine::BundleSource::Stream : engine::BundleSource::Memory);
    EXPECT_EQ(sync->mBundleStream, nullptr);
    sync->DestroyBundle(true);

    auto async = XAssetBundle::DoLoadXBundleAsync("b.jet");
    EXPECT_EQ(async->mBundleStream != nullptr, stream);
    auto co = res->StartCoroutine(async->OnAssetBundleRequestDone());
    ASSERT_TRUE(FramesUntil([&] { return !co.IsRunning(); }));
    ASSERT_TRUE(async->GetAssetBundle()) << stream;
    EXPECT_EQ(async->mBundleStream, nullptr);
    EXPECT_EQ(async->GetBundleLength(), static_cast<int64_t>(Packed("b.jet").size()));
    async->DestroyBundle(true);
  }
  // A wrapper destroyed while its load runs: the finished bundle is not kept by anyone.
  auto dropped = XAssetBundle::DoLoadXBundleAsync("c.jet");
  auto co = res->StartCoroutine(dropped->OnAssetBundleRequestDone());
  dropped->DestroyBundle(true);
  ASSERT_TRUE(FramesUntil([&] { return !co.IsRunning(); }));
  EXPECT_EQ(dropped->GetAssetBundle(), nullptr);
  for (const auto& b : engine::AssetBundle::GetAllLoadedAssetBundles()) EXPECT_NE(b->name(), "c.jet");
}

// The main thread loads and unloads bundles while three download threads write their newer
// blocks and append them to the local index (run under ThreadSanitizer too).
TEST_F(PakBytes, LoadsWhileTheDownloadThreadsWriteBlocks) {
  restest::Files files;
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) {
    names.push_back("n" + std::to_string(i) + ".jet");
    files.push_back({"n" + std::to_string(i) + "/t.txt", Text("new " + std::to_string(i))});
  }
  auto remoteBuilt = restest::Pack(files);
  PakSpec app, rem;
  app.major = 1, app.build = 2, app.revision = 5;
  rem.major = 1, rem.build = 2, rem.revision = 6;
  auto oldBuilt = restest::Pack([&] {
    restest::Files old;
    for (int i = 0; i < 24; ++i)
      old.push_back({"n" + std::to_string(i) + "/t.txt", Text("old " + std::to_string(i))});
    return old;
  }());
  for (const std::string& n : names) {
    app.parts[0].push_back({n, oldBuilt.Find(n)->bytes});
    rem.parts[0].push_back({n, remoteBuilt.Find(n)->bytes});
  }
  BuildApp(app);
  BuildRemote(rem);
  engine::DestroyImmediate(manager);
  manager = root->AddComponent<XUpdateManager>();
  ASSERT_TRUE(manager->InitStart());
  ASSERT_EQ(RunVersionCheck().ret, 0);
  ASSERT_EQ(RunIndexCheck().ret, 0);
  ASSERT_EQ(XUpdateManager::BootUpdateBundleList->Count(), 24);

  server.delay = std::chrono::milliseconds(2);
  XUpdateManager::BootUpdateDownload(url, nullptr, 3, 0, Recorder(), false);
  int sawOld = 0, sawNew = 0;
  auto loadAll = [&] {
    for (size_t i = 0; i < names.size(); ++i) {
      auto text = res->FindResource<engine::TextAsset>(names[i], "", "t.txt", "battle");
      ASSERT_TRUE(text) << names[i];
      const bool isNew = text->text() == Text("new " + std::to_string(i));
      ASSERT_TRUE(isNew || text->text() == Text("old " + std::to_string(i))) << names[i];
      (isNew ? sawNew : sawOld)++;
      res->FindBundleLoaded(names[i])->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear),
                                                          true);
    }
  };
  while (Finals() == 0) {
    loadAll();
    Frames(1);
  }
  ASSERT_EQ(Events().back().ret, 0) << Events().back().result;
  sawOld = sawNew = 0;
  loadAll();
  EXPECT_EQ(sawNew, 24);
  EXPECT_EQ(res->GetLoadedCount(), 0);
}

}  // namespace
