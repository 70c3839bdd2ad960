#pragma once
// A pak archive: main file pak.xmf with the 108-byte head (pak/XPakFileHead.h), the index of
// 44-byte records (pak/XPakIndex.h) locating every block of the archive, and optional part files
// pak_1.xmf, pak_2.xmf, ... each with a head of its own and its blocks (pak/XPakFileBlock.h).
//
// Every offset and length read from a file is checked against the file's real length before a
// byte is read or an array sized: a damaged or hostile file is refused, never read out of range.
// Main thread only; a pak object holds one file position.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/XHashNameTable.h"
#include "foundation/XKeyValueList.h"
#include "foundation/XStreamFile.h"
#include "pak/QVlibFile.h"
#include "pak/XPakFileHead.h"
#include "pak/XPakIndex.h"

class XPakFile : public XPakFileHead {
 public:
  using IndexPtr = std::shared_ptr<XPakIndex>;
  using IndexTable = XHashNameTable<XPakIndex>;

  // Lookup answers and ids; the scripts may read and set them.
  static inline int32_t XPAK_INDEX_EXIST_NONE = -1;
  static inline int32_t XPAK_INDEX_EXIST_IN_FILE = 0;
  static inline int32_t XPAK_INDEX_EXIST_IN_LIST = 1;
  static inline int32_t XPAK_FILE_ID_FIRST = 0;
  static inline int32_t XPAK_FILE_ID_SECOND = 1;
  static inline int32_t XPAK_INDEX_FLAG_NONE = 0;
  static inline int32_t XPAK_INDEX_FLAG_DELETE = 1;
  static inline int32_t XPAK_INDEX_COUNT_RESERVED = 20000;

  // A pak without a path (a remote head and index read from bytes).
  XPakFile();
  XPakFile(std::string filePath, bool bForceQVlib);
  ~XPakFile() override;
  XPakFile(const XPakFile&) = delete;
  XPakFile& operator=(const XPakFile&) = delete;

  const std::optional<std::string>& GetPakFilePath() const { return mFilePath; }
  IndexTable& GetIndexHashTable() { return mIndexHashTable; }

  bool OpenPakFile(bool bReadWrite);
  int64_t GetPakFileLength();
  void SeekPakFile(int64_t offset, XSeekOrigin origin);
  std::optional<XBytes> ReadPakFileBytes(int32_t readLen);

  bool ReadPakFileHead(XStream& stream) override;
  bool LoadPakFileHeadIndex(bool bReadWrite);
  bool LoadPakMainHeadIndex();
  bool LoadLocalPakFileHead();
  // Reads indexCount records; throws XStreamError when the stream holds fewer than that.
  void ReadPakFileIndex(XStream& stream);

  void CreatePakExtraList();
  bool LoadPakExtraHeadIndex();
  XPakFile* FindPakExtra(int32_t fileId);
  // The open part files by file id (scripts read and replace them).
  const XKeyValueList<int32_t, std::shared_ptr<XPakFile>>& GetPakExtraFiles() const { return mPakExtraFiles; }
  void SetPakExtraFiles(XKeyValueList<int32_t, std::shared_ptr<XPakFile>> parts) {
    mPakExtraFiles = std::move(parts);
  }

  int32_t IsPakIndexExist(std::optional<std::string_view> bundleName);
  int32_t FindPakIndex(const XHashNameBlizz& index, IndexPtr& result);

  std::optional<XBytes> LoadPakBlockBytes(const std::string& bundleName);
  std::optional<XBytes> LoadPakBlockBytes(const IndexPtr& theIndex);
  std::optional<XBytes> LoadPakBlockBytes(int32_t index);

  bool IsSamePakFile(const XPakFile& pakFile) const;
  static std::string FormatPakExtraPath(int32_t fileId, const std::string& path);
  std::vector<std::string> GetAllPakFilePaths() const;
  void DestroyPakFile();

  // ---- Building (reached from the scripts and the pak tool) ----
  bool BuildPakFile(bool bCreate);
  // None when the file is missing, its name is already in the archive, the index is full, or the
  // pak is not open for writing.
  IndexPtr LocalAppendPakBlock(int32_t fileId, const std::string& bundlePath);
  void LocalWritePakIndex(const IndexPtr& index);
  void FlushPakFileHead();
  void WriteFakeBytes();
  // Records that fit between the index offset and the data area.
  int64_t GetIndexCapacity() const;
  bool ExtractPakFileToLocal(const std::string& localPakFilePath);

 private:
  std::optional<XBytes> ReadRange(int64_t offset, int64_t length);
  XBytes ReadWholeFile(const std::string& path);

  std::optional<std::string> mFilePath;
  std::unique_ptr<XStreamFile> mFileStream;
  std::unique_ptr<QVlibFile> mQVlibFile;
  bool mbForceQVlib = false;
  bool mbWritable = false;
  IndexTable mIndexHashTable;
  XKeyValueList<int32_t, std::shared_ptr<XPakFile>> mPakExtraFiles;
};
