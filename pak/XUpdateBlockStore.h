#pragma once
// XUpdateBlockStore: makes the download threads' checked blocks durable in groups.
//
// A thread stages its block (the bytes written to a temporary file next to the block file, their
// write-back started) and hands it over without waiting. The store's commit thread (or, when it
// could not be made, whichever download thread finds no group being committed) commits
// everything handed over so far, and goes on while more arrives:
//   1. every temporary file is synced (its write-back already under way, so the syncs after the
//      first cost little) and renamed over its block file;
//   2. every folder that received a rename is synced once;
//   3. the group's index records are appended to the local block index in one batch (slots, one
//      sync, head, one sync).
// So an index record only ever names a block file whose bytes and name are on disk, and a group
// of n blocks costs about four syncs instead of four per block. Each block's result is handed to
// its completion function on the committing thread, with no lock held.
//
// Lock: the store's own, innermost, held only to queue and count; never across a sync.

#include <condition_variable>
#include <cstdint>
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

  struct Block {
    std::shared_ptr<XPakIndex> index;
    std::string bundleName;
    std::string path;     // the block file
    std::string tmpPath;  // the staged bytes, next to it
    int fd = -1;          // open on tmpPath until committed
    // Folders whose entries change: the block's own, and the parents of folders made for it.
    std::vector<std::string> syncFolders;
    const void* owner = nullptr;
    Done done;
  };

  explicit XUpdateBlockStore(std::shared_ptr<XPakLocalIndexFile> localIndex);
  ~XUpdateBlockStore();
  XUpdateBlockStore(const XUpdateBlockStore&) = delete;
  XUpdateBlockStore& operator=(const XUpdateBlockStore&) = delete;

  // Writes `bytes` to a new temporary file beside pakFolder + bundleName (folders made as needed)
  // and fills `block` for Submit. False, with nothing left behind, when that fails.
  static bool Stage(const std::string& pakFolder, const std::string& bundleName, const XBytes& bytes,
                    Block& block, std::string& error);
  // Starts the commit thread; false when none could be made (the submitting threads commit).
  bool StartCommitThread();
  // Commits what is left and joins the commit thread. Holding no lock.
  void StopCommitThread();
  // Hands a staged block over; without a commit thread, commits it and the rest of the queue when
  // no other thread is committing. `done` runs exactly once.
  void Submit(Block block);
  // Until every block submitted by `owner` has been committed or has failed; false at once when
  // there was none.
  bool WaitOwner(const void* owner);

  // Removes, below `folder`, the staged files ("<name>.tmp<pid>_<token>": the staged blocks and
  // the atomic writer's temporaries) of processes that are no longer alive, except those whose
  // path (folder + relative name) `keep` answers true for. The count removed. For the start of a
  // run, before any download thread exists.
  static int32_t RemoveStaleStaged(const std::string& folder,
                                   const std::function<bool(const std::string& path)>& keep = nullptr);

 private:
  void Commit(std::vector<Block>& group);
  void CommitLoop();
  // Commits the queue until it is empty; holding mMutex (released meanwhile).
  void CommitQueue(std::unique_lock<std::mutex>& lock);
  int32_t PendingOf(const void* owner) const;  // holding mMutex

  std::shared_ptr<XPakLocalIndexFile> mLocalIndex;
  std::mutex mMutex;
  std::condition_variable mDone;  // blocks done, commit ended
  std::condition_variable mWork;  // blocks handed over, stop asked
  std::vector<Block> mQueue;
  bool mCommitting = false;
  bool mStopCommit = false;
  std::thread mCommitThread;
  std::map<const void*, int32_t> mPending;  // blocks handed over and not yet done, per owner
};
