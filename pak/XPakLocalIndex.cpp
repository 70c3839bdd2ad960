/*
 * Keeps the table of locally stored pak blocks in memory and in one file of 180-byte slots behind
 * a 24-byte head. Loading builds a fresh table and swaps it in only when the whole file proved
 * readable. Appending writes single slots and then the head, while deleting and saving write the
 * whole file again with the slots renumbered. The delete methods call SavePakLocalIndexFile with
 * mWriteLock already held, which works because that mutex is re-entrant.
 */
#include "pak/XPakLocalIndex.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/XEngineVarient.h"
#include "engine/Application.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "foundation/XSafeName.h"
#include "foundation/XStream.h"

namespace {

// The bytes of one slot without padding: a 10-byte name makes 28 + 4 + 12 = 44 of the 180. A slot
// rewritten in place can therefore keep old bytes behind the new ones; the loader seeks to each
// slot's start, so they do not shift the next record.
XBytes SlotOf(const XPakLocalIndex& record) {
  XStreamWriter writer;
  record.WriteIndex(writer);
  return *writer.StreamToBytes();
}

XBytes HeadOf(const XPakLocalIndexFileHead& head) {
  XStreamWriter writer;
  head.WriteFileHead(writer);
  return *writer.StreamToBytes();
}

// Reads errno, so it has to follow the failed system call directly, with no other call in between.
[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

}  // namespace

// ---- Head ----

bool XPakLocalIndexFileHead::ReadFileLogo(XStream& stream) {
  XBytes logo = stream.ReadBytes(4);
  fileLogo.assign(logo.begin(), logo.end());
  return fileLogo == FILE_LOGO;
}

bool XPakLocalIndexFileHead::ReadFileHead(XStream& stream) {
  if (!ReadFileLogo(stream)) return false;
  fileVersion = stream.ReadUInt32();
  fileFlag = stream.ReadUInt32();
  indexOffset = stream.ReadInt64();
  indexCount = stream.ReadInt32();
  return true;
}

void XPakLocalIndexFileHead::WriteFileHead(XStream& stream) const {
  XBytes logo(4, 0);
  for (size_t i = 0; i < 4 && i < fileLogo.size(); ++i) logo[i] = static_cast<uint8_t>(fileLogo[i]);
  stream.WriteBytes(logo);
  stream.WriteUInt32(fileVersion);
  stream.WriteUInt32(fileFlag);
  stream.WriteInt64(indexOffset);
  stream.WriteInt32(indexCount);
}

// ---- Record ----

void XPakLocalIndex::WriteIndex(XStream& stream) const {
  WriteHashName(stream);
  stream.WriteBytes(blockMd5Bytes);
  stream.WriteString(bundleName, true);
}

void XPakLocalIndex::ReadIndex(XStream& stream) {
  ReadHashName(stream);
  XBytes md5 = stream.ReadBytes(16);
  if (md5.size() != 16) throw XEndOfStreamError();
  std::copy(md5.begin(), md5.end(), blockMd5Bytes.begin());
  bundleName = stream.ReadString(true);
}

// ---- File ----

XPakLocalIndexFile::XPakLocalIndexFile(std::string filePath) : mFilePath(std::move(filePath)) {}

// Widened before the multiplication so that large positions do not overflow 32 bits. With an
// indexOffset of 24, slot 5 starts at 24 + 5 * 180 = 924.
int64_t XPakLocalIndexFile::GetLocalIndexOffset(int32_t pos) const {
  return indexOffset + static_cast<int64_t>(pos) * XPakLocalIndex::XPAK_LOCAL_INDEX_LENGTH;
}

bool XPakLocalIndexFile::ReadPakLocalIndexFile() {
  std::lock_guard writer(mWriteLock);
  if (mFilePath.empty()) return false;
  try {
    if (!XFileUtil::FileExists(mFilePath)) return false;
    std::ifstream in(mFilePath, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    // The size is bounded before the buffer is allocated: below 24 bytes there is no complete
    // head, and above the limit the file is not loaded.
    if (size < FILE_HEAD_LENGTH || size > XFileUtil::XFILE_READ_BYTES_LIMIT.load()) return false;
    XBytes bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;

    XStreamReader reader(std::move(bytes));
    XPakLocalIndexFileHead head;
    if (!head.ReadFileHead(reader)) return false;
    // Every slot must start inside the file; the count cannot exceed what the file could hold.
    if (head.indexCount < 0 || head.indexOffset < FILE_HEAD_LENGTH || head.indexOffset > size) return false;
    // Counts the slots that can begin inside the file; the last may be short because it is stored
    // without padding. A 300-byte file with offset 24 gives 275 / 180 + 1 = 2, so a head claiming
    // 3 is refused.
    if (head.indexCount > 0 &&
        (size - head.indexOffset - 1) / XPakLocalIndex::XPAK_LOCAL_INDEX_LENGTH + 1 < head.indexCount)
      return false;

    LocalTable table;
    for (int32_t k = 0; k < head.indexCount; ++k) {
      const int64_t slot =
          head.indexOffset + static_cast<int64_t>(k) * XPakLocalIndex::XPAK_LOCAL_INDEX_LENGTH;
      reader.Seek(slot, XSeekOrigin::Begin);
      auto record = std::make_shared<XPakLocalIndex>();
      record->localIndexPos = k;
      record->ReadIndex(reader);  // a name running past the file is an end-of-stream error
      // A name longer than its slot means a damaged slot.
      if (reader.GetPosition() - slot > XPakLocalIndex::XPAK_LOCAL_INDEX_LENGTH) return false;
      table.AddHashValue(record, false);
    }
    table.RebuildHashNameTable();
    // All parsing was done on locals, so a damaged file has left this object's head and table
    // untouched, and both now change under one lock.
    std::lock_guard lock(mLock);
    static_cast<XPakLocalIndexFileHead&>(*this) = head;
    mLocalIndexHashTable = std::move(table);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

XBytes XPakLocalIndexFile::WholeFileBytes() const {
  XBytes bytes = HeadOf(*this);
  for (int32_t k = 0; k < mLocalIndexHashTable.Count(); ++k) {
    const XBytes slot = SlotOf(*mLocalIndexHashTable.GetValueAt(k));
    // Fills the gap up to this slot's start with zeros; the last slot gets no such filling, so the
    // file ends with its last record.
    bytes.resize(static_cast<size_t>(GetLocalIndexOffset(k)), 0);
    bytes.insert(bytes.end(), slot.begin(), slot.end());
  }
  return bytes;
}

// Holding the writer lock, not the table lock.
void XPakLocalIndexFile::WriteWholeFile(const XBytes& bytes, const char* what) {
  const size_t slash = mFilePath.find_last_of('/');
  std::string error;
  try {
    if (slash != std::string::npos) XFileUtil::DirectoryCreate(mFilePath.substr(0, slash));
    if (XFileUtil::WriteFileAtomic(
            mFilePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
      return;
  } catch (const std::exception& e) {
    error = e.what();
  }
  XLog::LogError(what, mFilePath, " | ", error);
}

void XPakLocalIndexFile::CreatePakLocalIndexFile() {
  std::lock_guard writer(mWriteLock);
  if (mFilePath.empty()) return;
  XBytes head;
  {
    std::lock_guard lock(mLock);
    mLocalIndexHashTable.Clear();
    fileLogo = FILE_LOGO;
    fileVersion = FILE_VERSION;
    fileFlag = FILE_FLAG_NORMAL;
    indexOffset = FILE_HEAD_LENGTH;
    indexCount = 0;
    head = HeadOf(*this);
  }
  WriteWholeFile(head, "pakdex create failed | ");
}

void XPakLocalIndexFile::SavePakLocalIndexFile() {
  std::lock_guard writer(mWriteLock);
  if (mFilePath.empty()) return;
  XBytes bytes;
  {
    std::lock_guard lock(mLock);
    // Gives the records new slots in table order, which closes gaps left by removals: two
    // remaining records take slots 0 and 1, at 24 and 204 when indexOffset is 24. localIndexPos
    // must follow, because a later update writes at that position.
    for (int32_t k = 0; k < mLocalIndexHashTable.Count(); ++k)
      mLocalIndexHashTable.GetValueAt(k)->localIndexPos = k;
    indexCount = mLocalIndexHashTable.Count();
    bytes = WholeFileBytes();
  }
  WriteWholeFile(bytes, "pakdex save failed | ");
}

bool XPakLocalIndexFile::IsLocalPakIndexExist(const std::string& sBundleName) {
  std::lock_guard lock(mLock);
  return mLocalIndexHashTable.ContainsKey(sBundleName);
}

// The result is shared with the table, so a later append for the same name can change the record
// the caller holds.
bool XPakLocalIndexFile::FindLocalPakIndex(const XHashNameBlizz& index, LocalPtr& result) {
  std::lock_guard lock(mLock);
  result = mLocalIndexHashTable.FindHashName(index);
  return result != nullptr;
}

// pwrite may store only part of the bytes or be interrupted by a signal, so it loops from `done`.
// It takes the offset itself and needs no seek.
void XPakLocalIndexFile::WriteAt(int fd, int64_t offset, const XBytes& bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowErrno("pakdex write failed", mFilePath);
    done += static_cast<size_t>(n);
  }
}

bool XPakLocalIndexFile::AppendLocalPakIndexFile(const XPakIndex& index, const std::string& sBundleName) {
  return AppendLocalPakIndexBatch({AppendItem{&index, sBundleName}}).front();
}

// Works in three steps: it prepares the changes on copies under mLock, writes the file with mLock
// free, then brings the table up to date. The writer lock held throughout keeps slot numbers and
// count valid between the steps. A null index or an overlong name leaves its answer false, and the
// other items go on.
std::vector<bool> XPakLocalIndexFile::AppendLocalPakIndexBatch(const std::vector<AppendItem>& items,
                                                               const std::function<bool()>& beforeLive) {
  std::lock_guard writer(mWriteLock);
  std::vector<bool> accepted(items.size(), false);
  // What each item changes, worked out on copies: the table changes only once the file holds it.
  struct Change {
    LocalPtr target;  // the record in the table, or a new one
    XPakLocalIndex value;
    bool added = false;
  };
  std::vector<Change> changes;
  XPakLocalIndexFileHead head;
  {
    std::lock_guard lock(mLock);
    head = *this;
    // New names take slots from the table's count on: with 5 records, two new names get slots 5
    // and 6 and the head will say 7.
    int32_t count = mLocalIndexHashTable.Count();
    for (size_t i = 0; i < items.size(); ++i) {
      const AppendItem& item = items[i];
      if (!item.index) continue;
      if (item.bundleName.size() > static_cast<size_t>(XPakLocalIndex::XPAK_LOCAL_NAME_LENGTH_MAX)) {
        XLog::LogError("pakdex name too long | ", item.bundleName);
        continue;
      }
      accepted[i] = true;
      // A name met earlier in this batch updates that change, as a second append would.
      Change* change = nullptr;
      // The table does not know this batch's new records yet, so FindHashName alone would give a
      // repeated name two slots.
      for (Change& c : changes)
        if (c.value.IsSameHashName(item.index->hashOffset, item.index->hashA, item.index->hashB)) change = &c;
      if (!change) {
        Change c;
        c.target = mLocalIndexHashTable.FindHashName(*item.index);
        if (c.target) {
          c.value.XPakIndex::Copy(*c.target);
          c.value.localIndexPos = c.target->localIndexPos;
        } else {
          c.target = std::make_shared<XPakLocalIndex>();
          c.value.localIndexPos = count++;
          c.added = true;
        }
        changes.push_back(std::move(c));
        // Points into the vector, so it is valid only until the next push_back; it is not used
        // beyond this item.
        change = &changes.back();
      }
      // The record keeps its own id (its key in the table) and its slot.
      change->value.XPakIndex::Copy(*item.index);
      change->value.bundleName = item.bundleName;
    }
    head.indexCount = count;
  }
  // With nothing to change, the file is not opened and `beforeLive` is not called.
  if (changes.empty()) return accepted;

  // There is no O_CREAT: the file must already exist, for example from CreatePakLocalIndexFile, or
  // this throws.
  const int fd = ::open(mFilePath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) ThrowErrno("pakdex open failed", mFilePath);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // New slots lie past the counted ones: nothing reads them until the head counts them, so they
  // are written and synced first, while `beforeLive` may still be making their files durable.
  bool grows = false;
  for (const Change& c : changes) {
    if (!c.added) continue;
    WriteAt(fd, GetLocalIndexOffset(c.value.localIndexPos), SlotOf(c.value));
    grows = true;
  }
  if (grows && ::fdatasync(fd) != 0) ThrowErrno("pakdex sync failed", mFilePath);
  // Throwing here leaves the old count in the head, so the new slots stay uncounted and the next
  // append of new names writes over them.
  if (beforeLive && !beforeLive()) throw std::runtime_error("pakdex records not made live | " + mFilePath);
  // Then what is read at once: the slots rewritten in place and the head that counts the new ones.
  bool rewrites = false;
  for (const Change& c : changes) {
    if (c.added) continue;
    WriteAt(fd, GetLocalIndexOffset(c.value.localIndexPos), SlotOf(c.value));
    rewrites = true;
  }
  if (grows) WriteAt(fd, 0, HeadOf(head));
  if ((grows || rewrites) && ::fdatasync(fd) != 0) ThrowErrno("pakdex sync failed", mFilePath);

  std::lock_guard lock(mLock);
  for (Change& c : changes) {
    c.target->XPakIndex::Copy(c.value);
    c.target->bundleName = c.value.bundleName;
    c.target->localIndexPos = c.value.localIndexPos;
    if (c.added) mLocalIndexHashTable.AddHashValue(c.target, true);
  }
  indexCount = head.indexCount;
  return accepted;
}

// Removes the records from table and file, deletes their block files and loads the index again.
// Null entries are skipped, and the result is true on every path. After a successful reload the
// table holds new objects, so pointers in `delList` no longer belong to it.
bool XPakLocalIndexFile::DeleteFromLocalIndexFile(const std::vector<LocalPtr>& delList) {
  std::lock_guard writer(mWriteLock);
  if (delList.empty()) return true;
  const engine::RuntimePlatform platform = engine::Application::platform();
  const bool logDeletes = platform == engine::RuntimePlatform::WindowsEditor ||
                          platform == engine::RuntimePlatform::OSXEditor ||
                          platform == engine::RuntimePlatform::WindowsPlayer;
  // The folder comes from a field that scripts can set: block files go only below the writable
  // folders.
  std::string pakFolder;
  if (const XPathText folder = XEngineVarient::AppUpdatePakPath(); folder && !folder->empty())
    if (auto checked = XPathGuard::Check("DeleteFromLocalIndexFile", *folder)) pakFolder = *checked + "/";
  std::vector<std::string> files;
  {
    std::lock_guard lock(mLock);
    for (const LocalPtr& record : delList) {
      if (!record) continue;
      if (logDeletes) XLog::Log("boot delete | ", record->bundleName);
      // A name that fails the check still loses its record; only its file is left alone.
      if (!pakFolder.empty() && XSafeName::IsSafe(record->bundleName, XNameRule::BlockFile))
        files.push_back(pakFolder + record->bundleName);
      if (mLocalIndexHashTable.RemoveHashValue(record, false)) --indexCount;
    }
    mLocalIndexHashTable.RebuildHashNameTable();
  }
  // The index stops naming the blocks before their files go, so a crash in between never leaves
  // a record without its file.
  SavePakLocalIndexFile();
  for (const std::string& file : files) {
    try {
      XFileUtil::FileDelete(file, true);
    } catch (const std::exception&) {  // a block file already gone is no error
    }
  }
  ReadPakLocalIndexFile();
  return true;
}

// Works in memory only: the file stays, so ReadPakLocalIndexFile can bring the records back.
void XPakLocalIndexFile::DestroyIndexFile() {
  std::lock_guard writer(mWriteLock);
  std::lock_guard lock(mLock);
  mLocalIndexHashTable.Clear();
}

// An unknown name counts as success and writes nothing. indexCount needs no step of its own here,
// since SavePakLocalIndexFile sets it from the table.
bool XPakLocalIndexFile::DeleteByNameFromLocalIndexFile(const std::string& bundleName) {
  std::lock_guard writer(mWriteLock);
  {
    std::lock_guard lock(mLock);
    LocalPtr found = mLocalIndexHashTable.FindHashName(bundleName);
    if (!found) return true;
    mLocalIndexHashTable.RemoveHashValue(found, true);
    mLocalIndexHashTable.RebuildHashNameTable();
  }
  SavePakLocalIndexFile();
  return true;
}
