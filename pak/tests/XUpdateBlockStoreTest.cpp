// The block store: blocks that several threads hand over are made durable in groups, each one
// exactly once, and a thread's wait for its own blocks always ends.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "pak/XPakLocalIndex.h"
#include "pak/XUpdateBlockStore.h"
#include "pak/tests/PakTestUtil.h"

using namespace paktest;

namespace {

class BlockStore : public ::testing::TestWithParam<bool> {};

// With its writers and commit thread, or with the submitting threads taking turns at committing.
TEST_P(BlockStore, BlocksOfManyThreadsAreStoredAndIndexedOnceAndEveryWaitEnds) {
  TempFolder dir;
  const std::string pak = dir / "upd/pak/";
  auto index = std::make_shared<XPakLocalIndexFile>(dir / "upd/pakdex.smf");
  index->CreatePakLocalIndexFile();
  XUpdateBlockStore store(index);
  if (GetParam()) {
    ASSERT_TRUE(store.StartCommitThread());
  }
  constexpr int kThreads = 4, kEach = 25;  // more than a thread may have in flight
  std::mutex m;
  std::map<std::string, int> done;
  std::vector<std::string> failed;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Some names in a folder of their own, made for the block.
        const std::string name = (i % 5 == 0 ? "sub" + std::to_string(t) + "/" : "") + "t" +
                                 std::to_string(t) + "_" + std::to_string(i) + ".jet";
        auto record = std::make_shared<XPakIndex>();
        record->SetHashName(name);
        record->blockMd5Bytes[0] = static_cast<uint8_t>(i);
        const Bytes bytes = BundleBytes(300 + i, static_cast<unsigned>(t * 100 + i));
        XUpdateBlockStore::Block block = XUpdateBlockStore::MakeBlock(pak, name, bytes);
        block.index = record;
        block.owner = reinterpret_cast<const void*>(static_cast<uintptr_t>(t + 1));  // one owner per thread
        block.done = [&, name, bytes](bool ok, const std::string& e) {
          // Counted only once the file holds the bytes.
          const bool whole = ReadFile(pak + name) == bytes;
          std::lock_guard lock(m);
          ++done[name];
          if (!ok || !whole) failed.push_back(name + " " + e);
        };
        store.Submit(std::move(block));
      }
      store.WaitOwner(reinterpret_cast<const void*>(static_cast<uintptr_t>(t + 1)));
      std::lock_guard lock(m);
      int mine = 0;
      for (auto& [name, n] : done)
        mine += name.find("t" + std::to_string(t) + "_") != std::string::npos ? n : 0;
      EXPECT_EQ(mine, kEach) << "thread " << t;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_TRUE(failed.empty()) << failed.front();
  EXPECT_EQ(done.size(), static_cast<size_t>(kThreads * kEach));
  for (auto& [name, n] : done) EXPECT_EQ(n, 1) << name;
  XPakLocalIndexFile reread(dir / "upd/pakdex.smf");
  ASSERT_TRUE(reread.ReadPakLocalIndexFile());
  EXPECT_EQ(reread.indexCount, kThreads * kEach);
  EXPECT_TRUE(reread.IsLocalPakIndexExist("sub2/t2_5.jet"));
  for (const auto& entry : fs::recursive_directory_iterator(pak))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  store.StopCommitThread();
}

INSTANTIATE_TEST_SUITE_P(Commit, BlockStore, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "CommitThread" : "SubmittingThreads"; });

}  // namespace
