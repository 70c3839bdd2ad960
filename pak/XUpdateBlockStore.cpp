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

// Blocks one thread may have handed over and not yet seen committed: a thread that downloads
// faster than the disk syncs waits instead of piling up open files.
constexpr int32_t kMaxPendingPerOwner = 2;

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

bool IsAlive(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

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
  for (Block& b : mQueue) {
    if (b.fd >= 0) ::close(b.fd);
    ::unlink(b.tmpPath.c_str());
  }
}

bool XUpdateBlockStore::Stage(const std::string& pakFolder, const std::string& bundleName,
                              const XBytes& bytes, Block& block, std::string& error) {
  block.bundleName = bundleName;
  block.path = XFileUtil::PathConcat(pakFolder, bundleName);
  const std::string folder = FolderOf(block.path);
  block.syncFolders = {folder};
  try {
    // A folder made now is only found again after a crash once its parent's entry is on disk.
    for (fs::path p = folder; !p.empty() && !fs::is_directory(p); p = p.parent_path()) {
      block.syncFolders.push_back(p.parent_path().string());
      if (p == p.parent_path()) break;
    }
    XFileUtil::DirectoryCreate(folder);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // A fresh name each time (O_EXCL), so a file left by a killed run is never written into.
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    block.tmpPath =
        block.path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(gTmpCounter.fetch_add(1));
    fd = ::open(block.tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = ErrnoText("create failed");
    return false;
  }
  if (!WriteAll(fd, bytes)) {
    error = ErrnoText("write failed");
    ::close(fd);
    ::unlink(block.tmpPath.c_str());
    return false;
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Starts the write-back now, so the group's sync later mostly waits for work already done.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  block.fd = fd;
  return true;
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
  return true;
}

void XUpdateBlockStore::StopCommitThread() {
  std::thread thread;
  {
    std::lock_guard lock(mMutex);
    mStopCommit = true;
    thread = std::move(mCommitThread);
  }
  mWork.notify_all();
  if (thread.joinable()) thread.join();
}

void XUpdateBlockStore::CommitLoop() {
  XGlobalization::FixThreadFloatParseDot();
  std::unique_lock lock(mMutex);
  while (true) {
    mWork.wait(lock, [this] { return (!mQueue.empty() && !mCommitting) || mStopCommit; });
    if (mCommitting) {  // a submitting thread commits (only while stopping): let it finish
      mDone.wait(lock, [this] { return !mCommitting; });
      continue;
    }
    if (mQueue.empty()) return;  // stopped with nothing left
    CommitQueue(lock);
  }
}

void XUpdateBlockStore::CommitQueue(std::unique_lock<std::mutex>& lock) {
  mCommitting = true;
  while (!mQueue.empty()) {
    std::vector<Block> group = std::exchange(mQueue, {});
    lock.unlock();
    Commit(group);
    lock.lock();
    for (const Block& b : group)
      if (--mPending[b.owner] <= 0) mPending.erase(b.owner);
    mDone.notify_all();
  }
  mCommitting = false;
  mDone.notify_all();
}

void XUpdateBlockStore::Submit(Block block) {
  std::unique_lock lock(mMutex);
  const void* owner = block.owner;
  ++mPending[owner];
  mQueue.push_back(std::move(block));
  if (mCommitThread.joinable()) {
    mWork.notify_one();
    // Only wait when this thread is too far ahead of the disk.
    mDone.wait(lock, [&] { return PendingOf(owner) < kMaxPendingPerOwner; });
    return;
  }
  if (mCommitting) {
    // Whoever commits takes this block too.
    mDone.wait(lock, [&] { return PendingOf(owner) < kMaxPendingPerOwner || !mCommitting; });
    return;
  }
  CommitQueue(lock);
}

bool XUpdateBlockStore::WaitOwner(const void* owner) {
  std::unique_lock lock(mMutex);
  if (PendingOf(owner) == 0) return false;
  mDone.wait(lock, [&] { return PendingOf(owner) == 0; });
  return true;
}

int32_t XUpdateBlockStore::PendingOf(const void* owner) const {
  const auto it = mPending.find(owner);
  return it == mPending.end() ? 0 : it->second;
}

void XUpdateBlockStore::Commit(std::vector<Block>& group) {
  std::vector<std::string> errors(group.size());
  // 1. The bytes, then the name.
  for (size_t i = 0; i < group.size(); ++i) {
    Block& b = group[i];
    if (::fdatasync(b.fd) != 0) errors[i] = ErrnoText("sync failed");
    if (::close(b.fd) != 0 && errors[i].empty()) errors[i] = ErrnoText("close failed");
    b.fd = -1;
    if (errors[i].empty() && ::rename(b.tmpPath.c_str(), b.path.c_str()) != 0)
      errors[i] = ErrnoText("rename failed");
    if (!errors[i].empty()) {
      ::unlink(b.tmpPath.c_str());
      continue;
    }
    try {
      XFileUtil::FileDelete(b.path + ".meta", false);
    } catch (const std::exception&) {  // a stale companion file changes nothing the index says
    }
  }
  // 2. The renames.
  std::set<std::string> folders;
  for (size_t i = 0; i < group.size(); ++i)
    if (errors[i].empty()) folders.insert(group[i].syncFolders.begin(), group[i].syncFolders.end());
  for (const std::string& folder : folders) {
    if (SyncFolder(folder)) continue;
    const std::string error = ErrnoText("folder sync failed");
    for (size_t i = 0; i < group.size(); ++i)
      for (const std::string& f : group[i].syncFolders)
        if (f == folder && errors[i].empty()) errors[i] = error;
  }
  // 3. The index records.
  std::vector<XPakLocalIndexFile::AppendItem> items;
  std::vector<size_t> itemOf;
  for (size_t i = 0; i < group.size(); ++i) {
    if (!errors[i].empty()) continue;
    items.push_back({group[i].index.get(), group[i].bundleName});
    itemOf.push_back(i);
  }
  if (!items.empty()) {
    try {
      if (!mLocalIndex) throw std::runtime_error("no local index");
      const std::vector<bool> accepted = mLocalIndex->AppendLocalPakIndexBatch(items);
      for (size_t k = 0; k < itemOf.size(); ++k)
        if (!accepted[k]) errors[itemOf[k]] = "local index append refused";
    } catch (const std::exception& e) {
      for (size_t i : itemOf) errors[i] = e.what();
    }
  }
  for (size_t i = 0; i < group.size(); ++i) {
    if (!group[i].done) continue;
    try {
      group[i].done(errors[i].empty(), errors[i]);
    } catch (const std::exception& e) {
      XLog::LogError("block store | ", group[i].bundleName, " | ", e.what());
    }
  }
}
