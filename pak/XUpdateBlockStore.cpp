/*
 * Stores blocks of bytes as files and records them in the local index: a synced temporary file
 * first, then the rename, the folder syncs and the index record. Submit queues a block, writer
 * threads run Write, and one committer at a time runs Commit on whatever has gathered, so blocks
 * share syncs. Without a commit thread, a submitting thread commits. mMutex guards the queues and
 * mPending and is released during disk work. mPending counts each owner's unfinished blocks;
 * Submit throttles on it and WaitOwner waits on it.
 */
#include "pak/XUpdateBlockStore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <utility>

#include "foundation/XFileUtil.h"
#include "foundation/XGlobalization.h"
#include "foundation/XLog.h"
#include "pak/XPakLocalIndex.h"

namespace {

namespace fs = std::filesystem;

// Makes temporary names distinct between the threads and stores of this process.
std::atomic<uint32_t> gTmpCounter{0};

std::string ErrnoText(const char* what) { return std::string(what) + " | " + std::strerror(errno); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool WriteAll(int fd, const XBytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The writer's process id of a staged file's name ("<name>.tmp<pid>_<token>"), or 0.
pid_t StagedPid(const std::string& name) {
  // For "a.bin.tmp123_7" the result is 123. At most 9 digits are taken so that the number fits; a
  // tenth would stand where "_" must be and gives 0.
  const size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at == 0) return 0;
  size_t i = at + 4;
  pid_t pid = 0;
  const size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits < 9) pid = pid * 10 + (name[i++] - '0');
  if (i == digits || i >= name.size() || name[i] != '_' || i + 1 == name.size()) return 0;
  for (size_t k = i + 1; k < name.size(); ++k)
    if (!std::isalnum(static_cast<unsigned char>(name[k]))) return 0;
  return pid;
}

// Signal 0 only probes whether the process exists. EPERM means that it does but may not be
// signalled, so it counts as alive.
bool IsAlive(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

// Deletes staged files whose writer has ended and returns how many went. This process's own files
// stay, so it can run beside active writers. An error while walking the folders ends the loop with
// the count so far.
int32_t XUpdateBlockStore::RemoveStaleStaged(const std::string& folder,
                                            const std::function<bool(const std::string& path)>& keep) {
  int32_t removed = 0;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return 0;
  const fs::path root(folder);
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const pid_t pid = StagedPid(name);
    if (pid <= 0 || IsAlive(pid)) continue;
    if (keep && keep(XFileUtil::PathConcat(folder, it->path().lexically_relative(root).generic_string())))
      continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) {
      ++removed;
      XLog::LogWarning("staged file of an ended run removed | ", it->path().string());
    }
  }
  return removed;
}

XUpdateBlockStore::XUpdateBlockStore(std::shared_ptr<XPakLocalIndexFile> localIndex)
    : mLocalIndex(std::move(localIndex)) {}

XUpdateBlockStore::~XUpdateBlockStore() {
  StopCommitThread();
  // Every thread waits for its own blocks before it leaves, so nothing should be left here.
  for (Block& b : mWritten)
    if (!b.tmpPath.empty()) ::unlink(b.tmpPath.c_str());
}

XUpdateBlockStore::Block XUpdateBlockStore::MakeBlock(const std::string& pakFolder, const std::string& bundleName,
                                                      XBytes bytes) {
  Block block;
  block.bundleName = bundleName;
  block.path = XFileUtil::PathConcat(pakFolder, bundleName);
  // Taken before the move and kept apart from `bytes`: Write empties those, and Release must
  // subtract what Submit added.
  block.size = static_cast<int64_t>(bytes.size());
  block.bytes = std::move(bytes);
  return block;
}

void XUpdateBlockStore::Write(Block& block) {
  // Commit calls this again for blocks the writers handled, so a block already staged or failed is
  // left as it is.
  if (!block.tmpPath.empty() || !block.error.empty()) return;
  const std::string folder = FolderOf(block.path);
  block.syncFolders = {folder};
  {
    // Checked and made once per folder; a folder made now is only found again after a crash
    // once its parents' entries are on disk, so every block in it syncs them too.
    std::lock_guard lock(mFoldersMutex);
    auto known = mFolders.find(folder);
    if (known == mFolders.end()) {
      std::vector<std::string> parents;
      try {
        // Collects the parent of each missing level: if only /a exists, /a/b/c gives /a/b and /a.
        // This must come before DirectoryCreate, after which no level is missing.
        for (fs::path p = folder; !p.empty() && !fs::is_directory(p); p = p.parent_path()) {
          parents.push_back(p.parent_path().string());
          if (p == p.parent_path()) break;
        }
        XFileUtil::DirectoryCreate(folder);
      } catch (const std::exception& e) {
        block.error = e.what();
        return;
      }
      known = mFolders.emplace(folder, std::move(parents)).first;
    }
    block.syncFolders.insert(block.syncFolders.end(), known->second.begin(), known->second.end());
  }
  // A fresh name each time (O_EXCL), so a file left by a killed run is never written into.
  int fd = -1;
  std::string tmp;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmp = block.path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(gTmpCounter.fetch_add(1));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    block.error = ErrnoText("create failed");
    return;
  }
  if (!WriteAll(fd, block.bytes)) {
    block.error = ErrnoText("write failed");
  } else if (::fdatasync(fd) != 0) {
    block.error = ErrnoText("sync failed");
  }
  if (::close(fd) != 0 && block.error.empty()) block.error = ErrnoText("close failed");
  if (!block.error.empty()) {
    ::unlink(tmp.c_str());
    return;
  }
  // Set only after write, sync and close succeeded, so a non-empty tmpPath stands for a complete
  // staged file.
  block.tmpPath = std::move(tmp);
  XBytes().swap(block.bytes);  // on disk now
}

bool XUpdateBlockStore::StartCommitThread() {
  std::lock_guard lock(mMutex);
  if (mCommitThread.joinable()) return true;
  mStopCommit = false;
  try {
    mCommitThread = std::thread([this] { CommitLoop(); });
  } catch (const std::exception& e) {
    XLog::LogWarning("block store | no commit thread | ", e.what());
    return false;
  }
  // Fewer writers than kWriters still work, and with none the commit thread runs Write itself. The
  // new threads first wait for mMutex, so they see mWriters complete.
  try {
    for (int32_t i = 0; i < kWriters; ++i) mWriters.emplace_back([this] { WriteLoop(); });
  } catch (const std::exception& e) {
    XLog::LogWarning("block store | writers ", mWriters.size(), " | ", e.what());
  }
  return true;
}

void XUpdateBlockStore::StopCommitThread() {
  std::thread thread;
  std::vector<std::thread> writers;
  {
    // The handles are moved out so that join runs without mMutex, which the threads need in order
    // to finish. An empty mWriters also lets the commit thread take queued blocks itself.
    std::lock_guard lock(mMutex);
    mStopCommit = true;
    thread = std::move(mCommitThread);
    writers = std::move(mWriters);
    mWriters.clear();
  }
  mWork.notify_all();
  mToWrite.notify_all();
  for (auto& w : writers) w.join();
  if (thread.joinable()) thread.join();
}

void XUpdateBlockStore::WriteLoop() {
  XGlobalization::FixThreadFloatParseDot();
  std::unique_lock lock(mMutex);
  while (true) {
    mToWrite.wait(lock, [this] { return !mQueue.empty() || mStopCommit; });
    if (mQueue.empty()) return;  // stopped with nothing left to write
    Block block = std::move(mQueue.front());
    mQueue.pop_front();
    // Raised in the same locked step as the pop, so a stopping CommitLoop does not take the block
    // for finished while it is being written.
    ++mWriting;
    lock.unlock();
    Write(block);
    lock.lock();
    --mWriting;
    mWritten.push_back(std::move(block));
    mWork.notify_one();
  }
}

void XUpdateBlockStore::Release(const std::vector<Block>& group) {
  for (const Block& b : group) {
    auto it = mPending.find(b.owner);
    if (it == mPending.end()) continue;
    it->second.bytes -= b.size;
    // An owner with nothing left is erased, since WaitOwner goes by whether the entry exists.
    if (--it->second.count <= 0) mPending.erase(it);
  }
}

void XUpdateBlockStore::CommitLoop() {
  XGlobalization::FixThreadFloatParseDot();
  std::unique_lock lock(mMutex);
  while (true) {
    // With writers only written blocks are committed; without, the handed-over ones too.
    auto ready = [this] { return !mWritten.empty() || (mWriters.empty() && !mQueue.empty()); };
    mWork.wait(lock, [&] { return (ready() && !mCommitting) || mStopCommit; });
    if (mCommitting) {  // a submitting thread commits (only while stopping): let it finish
      mDone.wait(lock, [this] { return !mCommitting; });
      continue;
    }
    if (!ready()) {
      if (mQueue.empty() && mWriting == 0) return;  // stopped with nothing left
      mWork.wait(lock, [this] { return !mWritten.empty() || (mQueue.empty() && mWriting == 0); });
      continue;
    }
    mCommitting = true;
    // Takes everything gathered so far, so twelve waiting blocks share one index batch with its
    // two syncs. Blocks arriving during Commit form the next group.
    std::vector<Block> group = std::exchange(mWritten, {});
    if (mWriters.empty())
      while (!mQueue.empty()) {
        group.push_back(std::move(mQueue.front()));
        mQueue.pop_front();
      }
    lock.unlock();
    Commit(group);
    lock.lock();
    // Runs after Commit, so WaitOwner returns only when the owner's `done` callbacks have run.
    Release(group);
    mCommitting = false;
    mDone.notify_all();
  }
}

// Entered and left with `lock` held. It loops because other threads may queue blocks while the
// lock is released, and they count on this thread to take them.
void XUpdateBlockStore::CommitQueue(std::unique_lock<std::mutex>& lock) {
  mCommitting = true;
  while (!mQueue.empty() || !mWritten.empty()) {
    std::vector<Block> group = std::exchange(mWritten, {});
    while (!mQueue.empty()) {
      group.push_back(std::move(mQueue.front()));
      mQueue.pop_front();
    }
    lock.unlock();
    Commit(group);
    lock.lock();
    Release(group);
    mDone.notify_all();
  }
  mCommitting = false;
  mDone.notify_all();
}

bool XUpdateBlockStore::OwnerMayAdd(const void* owner) const {
  // Submit counts its block before asking: if kMaxPendingPerOwner were 4, the fourth open block
  // would wait until one is finished.
  const auto it = mPending.find(owner);
  if (it == mPending.end()) return true;
  // A block larger than the byte bound alone still goes (one at a time).
  return it->second.count < kMaxPendingPerOwner &&
         (it->second.bytes <= kMaxPendingBytesPerOwner || it->second.count <= 1);
}

// Returning does not mean that the block is stored: its `done` callback tells the outcome, and
// WaitOwner waits for it.
void XUpdateBlockStore::Submit(Block block) {
  std::unique_lock lock(mMutex);
  const void* owner = block.owner;
  Pending& p = mPending[owner];
  ++p.count;
  p.bytes += block.size;
  mQueue.push_back(std::move(block));
  if (mCommitThread.joinable()) {
    if (mWriters.empty())
      mWork.notify_one();
    else
      mToWrite.notify_one();
    // Only wait when this thread is too far ahead of the disk.
    mDone.wait(lock, [&] { return OwnerMayAdd(owner); });
    return;
  }
  if (mCommitting) {
    // Whoever commits takes this block too.
    mDone.wait(lock, [&] { return OwnerMayAdd(owner) || !mCommitting; });
    return;
  }
  CommitQueue(lock);
}

// False means the owner had nothing unfinished; true says only that the wait is over, not that the
// blocks succeeded. Called from a `done` callback for the same owner it would never return,
// because Release runs after the callbacks.
bool XUpdateBlockStore::WaitOwner(const void* owner) {
  std::unique_lock lock(mMutex);
  if (!mPending.count(owner)) return false;
  mDone.wait(lock, [&] { return !mPending.count(owner); });
  return true;
}

void XUpdateBlockStore::Commit(std::vector<Block>& group) {
  // One entry per block, where empty means success: a block that fails early drops out of the
  // later steps while the others go on.
  std::vector<std::string> errors(group.size());
  // 1. The bytes (unless a writer wrote them), then the name.
  for (size_t i = 0; i < group.size(); ++i) {
    Block& b = group[i];
    Write(b);
    errors[i] = b.error;
    if (errors[i].empty() && ::rename(b.tmpPath.c_str(), b.path.c_str()) != 0)
      errors[i] = ErrnoText("rename failed");
    if (!errors[i].empty()) {
      if (!b.tmpPath.empty()) ::unlink(b.tmpPath.c_str());
      continue;
    }
    b.tmpPath.clear();
    // A stale companion file changes nothing the index says; the name is the checked block's.
    ::unlink((b.path + ".meta").c_str());
  }
  // 2. The renames' folders, synced on a helper while the index syncs its new slots; 3. the
  // index records, made live only once the folders are synced.
  std::set<std::string> folders;
  for (size_t i = 0; i < group.size(); ++i)
    if (errors[i].empty()) folders.insert(group[i].syncFolders.begin(), group[i].syncFolders.end());
  std::map<std::string, std::string> failedFolders;
  auto syncFolders = [&folders, &failedFolders] {
    for (const std::string& folder : folders)
      if (!SyncFolder(folder)) failedFolders[folder] = ErrnoText("folder sync failed");
  };
  std::thread helper;
  try {
    helper = std::thread(syncFolders);
  } catch (const std::exception&) {
    syncFolders();  // no helper to be had: in turn
  }
  auto foldersSynced = [&] {
    // Can be called twice, as the second call finds nothing to join. failedFolders is read only
    // after the join, since the helper writes to it.
    if (helper.joinable()) helper.join();
    return failedFolders.empty();
  };
  std::vector<XPakLocalIndexFile::AppendItem> items;
  // Maps an item back to its block: if block 1 of three failed, itemOf is {0, 2} and accepted[1]
  // belongs to block 2.
  std::vector<size_t> itemOf;
  for (size_t i = 0; i < group.size(); ++i) {
    if (!errors[i].empty()) continue;
    items.push_back({group[i].index.get(), group[i].bundleName});
    itemOf.push_back(i);
  }
  try {
    if (!items.empty()) {
      if (!mLocalIndex) throw std::runtime_error("no local index");
      const std::vector<bool> accepted = mLocalIndex->AppendLocalPakIndexBatch(items, foldersSynced);
      for (size_t k = 0; k < itemOf.size(); ++k)
        if (!accepted[k]) errors[itemOf[k]] = "local index append refused";
    }
  } catch (const std::exception& e) {
    // A failed batch fails each block in it, also those whose own folders were synced.
    for (size_t i : itemOf) errors[i] = e.what();
  }
  // The batch may have ended without calling `beforeLive`, or there were no items. Destroying a
  // thread that is not joined would end the program.
  foldersSynced();
  // A block in a folder that failed its sync says so.
  for (size_t i = 0; i < group.size(); ++i)
    for (const std::string& f : group[i].syncFolders)
      if (auto it = failedFolders.find(f); it != failedFolders.end()) errors[i] = it->second;
  for (size_t i = 0; i < group.size(); ++i) {
    if (!group[i].done) continue;
    // A throwing callback must not keep the blocks after it from getting their answer.
    try {
      group[i].done(errors[i].empty(), errors[i]);
    } catch (const std::exception& e) {
      XLog::LogError("block store | ", group[i].bundleName, " | ", e.what());
    }
  }
}
