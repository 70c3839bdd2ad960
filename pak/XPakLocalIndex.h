#pragma once
// The local block index pakdex.smf: which bundles have a downloaded block file in the update
// folder and which block version (MD5) each holds. Little-endian:
//
//   head (24 bytes)
//   0   4  fileLogo     "XPLI"
//   4   4  fileVersion  uint32 1 (not checked)
//   8   4  fileFlag     uint32 0 (not checked)
//   12  8  indexOffset  int64, 24
//   20  4  indexCount   int32, slots in use
//
//   slot k (180 bytes at indexOffset + 180 * k)
//   0   4  hashOffset   uint32 name hash type 0
//   4   4  hashA        uint32 name hash type 1
//   8   4  hashB        uint32 name hash type 2
//   12  16 MD5          the block version held
//   28  4+m bundle name, stored string with a zero end (m = n + 1 rounded up to 4; n <= 147)
//   32+m    rest of the slot not written
//
// Durability: updating a record rewrites only its slot; a new record writes its slot, syncs,
// then the head with the new count, so a crash in between leaves the old count. A batch of
// records costs two syncs in all: the new slots, one sync, the rewritten slots and the head, one
// sync. Creating the file and every whole-file save go through a temporary file renamed over
// pakdex.smf.
//
// Locks: the table lock (GetLock, re-entrant, innermost) guards the table and the head fields and
// is held only for work in memory, so a lookup never waits for a disk sync. Whoever reads or
// writes the file holds the writer lock (taken before the table lock) for the whole operation,
// syncs included; the table learns of an added record only once the file holds it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/XHashNameTable.h"
#include "foundation/XStream.h"
#include "pak/XPakIndex.h"

class XStream;

class XPakLocalIndexFileHead {
 public:
  static constexpr const char* FILE_LOGO = "XPLI";
  static constexpr uint32_t FILE_VERSION = 1;
  static constexpr uint32_t FILE_FLAG_NORMAL = 0;
  static constexpr int32_t FILE_HEAD_LENGTH = 24;

  std::string fileLogo = FILE_LOGO;
  uint32_t fileVersion = FILE_VERSION;
  uint32_t fileFlag = FILE_FLAG_NORMAL;
  int64_t indexOffset = FILE_HEAD_LENGTH;
  int32_t indexCount = 0;

  bool ReadFileLogo(XStream& stream);
  bool ReadFileHead(XStream& stream);
  void WriteFileHead(XStream& stream) const;
};

class XPakLocalIndex : public XPakIndex {
 public:
  static constexpr int32_t XPAK_LOCAL_INDEX_LENGTH = 180;
  // Longest bundle name (UTF-8 bytes) a slot holds: 28 + 4 + 148 = 180.
  static constexpr int32_t XPAK_LOCAL_NAME_LENGTH_MAX = 147;

  int32_t localIndexPos = 0;
  std::string bundleName;

  void WriteIndex(XStream& stream) const;
  void ReadIndex(XStream& stream);
};

class XPakLocalIndexFile : public XPakLocalIndexFileHead {
 public:
  using LocalPtr = std::shared_ptr<XPakLocalIndex>;
  using LocalTable = XHashNameTable<XPakLocalIndex>;

  explicit XPakLocalIndexFile(std::string filePath);

  // Loads the file into the table: true with a complete table, or false with the table as it was.
  bool ReadPakLocalIndexFile();
  void CreatePakLocalIndexFile();
  void SavePakLocalIndexFile();
  bool IsLocalPakIndexExist(const std::string& sBundleName);
  bool FindLocalPakIndex(const XHashNameBlizz& index, LocalPtr& result);
  // Records that the block of remote record `index` is stored as the file sBundleName. False (and
  // nothing changed) for a name too long for a slot; file failures throw to the caller.
  bool AppendLocalPakIndexFile(const XPakIndex& index, const std::string& sBundleName);
  struct AppendItem {
    const XPakIndex* index = nullptr;
    std::string bundleName;
  };
  // Appends or updates several records with two syncs: the new slots (past the count), then the
  // slots rewritten in place with the head that counts the new ones. `beforeLive`, when given,
  // runs between the two (holding the writer lock) and must answer true for the records to be
  // made live. The answer per item (false: name too long, that item skipped); file failures (and
  // a false `beforeLive`) throw and leave the table unchanged.
  std::vector<bool> AppendLocalPakIndexBatch(const std::vector<AppendItem>& items,
                                             const std::function<bool()>& beforeLive = nullptr);
  bool DeleteFromLocalIndexFile(const std::vector<LocalPtr>& delList);
  int64_t GetLocalIndexOffset(int32_t pos) const;
  LocalTable& GetLocalIndexHashTable() { return mLocalIndexHashTable; }
  void DestroyIndexFile();
  // Drops the record of a bundle whose block file went missing, so later loads use the work pak.
  bool DeleteByNameFromLocalIndexFile(const std::string& bundleName);

  // The table lock, for reading the table in place. A writing operation takes the writer lock
  // first, so none may be called while holding this one.
  std::recursive_mutex& GetLock() { return mLock; }
  const std::string& GetFilePath() const { return mFilePath; }

 private:
  XBytes WholeFileBytes() const;
  void WriteWholeFile(const XBytes& bytes, const char* what);
  void WriteAt(int fd, int64_t offset, const XBytes& bytes) const;

  std::recursive_mutex mWriteLock;
  std::recursive_mutex mLock;
  std::string mFilePath;
  LocalTable mLocalIndexHashTable;
};
