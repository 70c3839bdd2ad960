#pragma once
// XUpdateBlockStore: makes the download threads' checked blocks durable in groups.
//
// A download thread hands a checked block over (its bytes and the path of its block file) and
// goes on with its next record. On the store's threads:
//   1. a pool of writers writes each block to a temporary file beside its block file and syncs
//      its bytes; many syncs in flight at once share the file system's journal commits, so a
//      group of them costs little more than one;
//   2. the commit thread takes every block whose bytes are on disk, renames each over its block
//      file, syncs every folder that received a rename once, and appends the group's index
//      records to the local block index in one batch (slots, one sync, head, one sync).
// So an index record only ever names a block file whose bytes and name are on disk, and a group
// of n blocks costs three syncs after its bytes, whatever n. Each block's result is handed to its
// completion function on the commit thread, with no lock held. Without threads (none could be
// made) the submitting threads write and commit, one group at a time.
//
// A thread that hands over blocks faster than the disk takes them waits once it has
// kMaxPendingPerOwner blocks or kMaxPendingBytesPerOwner bytes in the store.
//
// Lock: the store's own, innermost, held only to queue and count; never across a write or a sync.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XStream.h"
#include "pak/XPakIndex.h"

class XPakLocalIndexFile;

class XUpdateBlockStore {
 public:
  // ok, and the error text when not ok.
  using Done = std::function<void(bool ok, const std::string& error)>;

  static constexpr int32_t kMaxPendingPerOwner = 32;
  static constexpr int64_t kMaxPendingBytesPerOwner = 16ll << 20;
  static constexpr int32_t kWriters = 32;

  struct Block {
    std::shared_ptr<XPakIndex> index;
    std::string bundleName;
    std::string path;     // the block file
    XBytes bytes;         // until written
    int64_t size = 0;     // of the bytes
    std::string tmpPath;  // the written bytes, beside the block file
    std::string error;    // of the write, when it failed
    // Folders whose entries change: the block's own, and the parents of folders made for it.
    std::vector<std::string> syncFolders;
    const void* owner = nullptr;
    Done done;
  };

  explicit XUpdateBlockStore(std::shared_ptr<XPakLocalIndexFile> localIndex);
  ~XUpdateBlockStore();
  XUpdateBlockStore(const XUpdateBlockStore&) = delete;
  XUpdateBlockStore& operator=(const XUpdateBlockStore&) = delete;

  // A block of the bytes for the file pakFolder + bundleName (a name already checked to stay
  // inside the folder), to be submitted.
  static Block MakeBlock(const std::string& pakFolder, const std::string& bundleName, XBytes bytes);
  // Starts the writers and the commit thread; false when no commit thread could be made (the
  // submitting threads commit). Without writers the commit thread writes.
  bool StartCommitThread();
  // Commits what is left and joins the store's threads. Holding no lock.
  void StopCommitThread();
  // Hands a block over; without a commit thread, commits it and the rest of the queue when no
  // other thread is committing. `done` runs exactly once.
  void Submit(Block block);
  // Until every block submitted by `owner` has been committed or has failed; false at once when
  // there was none.
  bool WaitOwner(const void* owner);

  // Removes, below `folder`, the staged files ("<name>.tmp<pid>_<token>": the written blocks not
  // yet renamed, and the atomic writer's temporaries) of processes that are no longer alive,
  // except those whose path (folder + relative name) `keep` answers true for. The count removed.
  // For the start of a run, before any download thread exists.
  static int32_t RemoveStaleStaged(const std::string& folder,
                                   const std::function<bool(const std::string& path)>& keep = nullptr);

 private:
  // Writes the block's temporary file and syncs its bytes; the error in the block when it fails
  // (nothing left behind then). A block already written is left alone.
  void Write(Block& block);
  void Commit(std::vector<Block>& group);
  void CommitLoop();
  void WriteLoop();
  // Commits the queues until they are empty; holding mMutex (released meanwhile).
  void CommitQueue(std::unique_lock<std::mutex>& lock);
  bool OwnerMayAdd(const void* owner) const;  // holding mMutex
  void Release(const std::vector<Block>& group);  // holding mMutex

  std::shared_ptr<XPakLocalIndexFile> mLocalIndex;
  std::mutex mMutex;
  std::condition_variable mDone;     // blocks done, commit ended
  std::condition_variable mWork;     // blocks written or handed over, stop asked (commit thread)
  std::condition_variable mToWrite;  // blocks handed over, stop asked (writers)
  std::deque<Block> mQueue;          // handed over, not written
  std::vector<Block> mWritten;       // written, not committed
  int32_t mWriting = 0;              // blocks a writer holds
  bool mCommitting = false;
  bool mStopCommit = false;
  std::thread mCommitThread;
  std::vector<std::thread> mWriters;
  struct Pending {
    int32_t count = 0;
    int64_t bytes = 0;
  };
  std::map<const void*, Pending> mPending;  // blocks handed over and not yet done, per owner
  // Folders known to exist, with the parents whose entries a block in one of them must have
  // synced (those of the folders this store made). Its own lock, never held with another.
  std::mutex mFoldersMutex;
  std::map<std::string, std::vector<std::string>> mFolders;
};
