/*
 * Opens one pak archive, as a plain file stream or through QVlibFile, reads its head and index,
 * and serves stored block bytes by name, record or position. LoadPakFileHeadIndex opens the file,
 * reads the head, then fills the hash table that the lookups search. Part files are further
 * XPakFile objects held by the main pak; their list is built from pakFileCnt, so the main head has
 * to be read first. Reads share one file position, so a seek and the read after it belong
 * together.
 */
#include "pak/XPakFile.h"

#include "core/XEngineVarient.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "pak/XPakFileBlock.h"
#include "pak/XPakPath.h"

namespace {

// Part files an archive may name: a head claiming more is damaged, and is not allowed to drive
// millions of file lookups.
constexpr int32_t kMaxPakFileCount = 1024;

int32_t PartCount(int32_t pakFileCnt) { return std::min(pakFileCnt, kMaxPakFileCount); }

bool SafeFileExists(const std::string& path) {
  try {
    return XFileUtil::FileExists(path);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

XPakFile::XPakFile() = default;

XPakFile::XPakFile(std::string filePath, bool bForceQVlib)
    : mFilePath(std::move(filePath)), mbForceQVlib(bForceQVlib) {}

XPakFile::~XPakFile() {
  try {
    DestroyPakFile();
  } catch (...) {  // closing must not throw out of a destructor
  }
}

// ---- Raw file access ----

bool XPakFile::OpenPakFile(bool bReadWrite) {
  if (!mFilePath) return false;
  DestroyPakFile();
  const std::string& path = *mFilePath;
  // This branch does not look at bReadWrite: mbWritable keeps the false that DestroyPakFile has
  // just set, so LocalAppendPakBlock refuses such a pak.
  if (mbForceQVlib || XPakPath::IsAndroidApkFile(path)) {
    mQVlibFile = std::make_unique<QVlibFile>(path);
    if (!mQVlibFile->OpenFile()) {
      mQVlibFile.reset();
      return false;
    }
    return true;
  }
  if (!SafeFileExists(path)) return false;
  try {
    mFileStream = std::make_unique<XStreamFile>(path, XFileMode::Open,
                                                bReadWrite ? XFileAccess::ReadWrite : XFileAccess::Read);
  } catch (const std::exception&) {
    mFileStream.reset();
    return false;
  }
  mbWritable = bReadWrite;
  return true;
}

int64_t XPakFile::GetPakFileLength() {
  if (mQVlibFile) return mQVlibFile->FileGetLength();
  if (mFileStream) return mFileStream->GetLength();
  return 0;
}

void XPakFile::SeekPakFile(int64_t offset, XSeekOrigin origin) {
  if (mQVlibFile) {
    // The origin is passed on by its number, so XSeekOrigin and QVlibFile::SeekOrigin have to
    // number the same origins alike.
    mQVlibFile->SeekFile(offset, static_cast<QVlibFile::SeekOrigin>(static_cast<int32_t>(origin)));
  } else if (mFileStream) {
    mFileStream->Seek(offset, origin);
  }
}

std::optional<XBytes> XPakFile::ReadPakFileBytes(int32_t readLen) {
  if (mQVlibFile) return mQVlibFile->ReadFileBytes(readLen);
  if (mFileStream) return mFileStream->ReadBytes(readLen);
  return std::nullopt;
}

// `length` bytes at `offset`, only when they lie inside the open file.
std::optional<XBytes> XPakFile::ReadRange(int64_t offset, int64_t length) {
  if (offset < 0 || length < 0 || length > INT32_MAX) return std::nullopt;
  const int64_t fileLength = GetPakFileLength();
  // Comparing with fileLength - offset avoids the sum offset + length, which could overflow for
  // values taken from a damaged record. With 1000 bytes in the file and offset 990, a length of 10
  // passes and 11 is refused.
  if (offset > fileLength || length > fileLength - offset) return std::nullopt;
  SeekPakFile(offset, XSeekOrigin::Begin);
  return ReadPakFileBytes(static_cast<int32_t>(length));
}

// ---- Head and index ----

bool XPakFile::ReadPakFileHead(XStream& stream) { return XPakFileHead::ReadPakFileHead(stream); }

void XPakFile::ReadPakFileIndex(XStream& stream) {
  // The product is taken in 64 bits, since a large count times 44 does not fit int32_t. A count of
  // 3 needs 132 bytes left.
  if (indexCount < 0 ||
      static_cast<int64_t>(indexCount) * XPakIndex::XPAK_INDEX_LENGTH > stream.GetLeftReadLength()) {
    throw XStreamError("pak index count " + std::to_string(indexCount) + " exceeds its bytes");
  }
  for (int32_t k = 0; k < indexCount; ++k) {
    auto record = std::make_shared<XPakIndex>();
    record->ReadPakIndex(stream);
    mIndexHashTable.AddHashValue(record, false);
  }
  mIndexHashTable.RebuildHashNameTable();
}

bool XPakFile::LoadPakFileHeadIndex(bool bReadWrite) {
  if (!OpenPakFile(bReadWrite)) {
    XLog::LogError("pak file open fialed | ", mFilePath);
    return false;
  }
  try {
    std::optional<XBytes> head = ReadPakFileBytes(XPAK_FILE_HEAD_LENGTH);
    if (!head) {
      XLog::LogError("pak file head length error");
      DestroyPakFile();
      return false;
    }
    XStreamReader headReader(std::move(*head));
    if (!ReadPakFileHead(headReader)) {
      XLog::LogError("pak file head read fialed");
      DestroyPakFile();
      return false;
    }
    const int64_t fileLength = GetPakFileLength();
    const int64_t indexBytes = static_cast<int64_t>(indexCount) * XPakIndex::XPAK_INDEX_LENGTH;
    // The whole index area has to lie inside the file before its size drives a read. In a file of
    // 1000 bytes with indexOffset 108, 892 bytes remain: 20 records take 880 and pass, 21 take 924
    // and are refused. The last test keeps the cast to int32_t below exact.
    if (indexCount < 0 || indexOffset < 0 || indexOffset > fileLength ||
        indexBytes > fileLength - indexOffset || indexBytes > INT32_MAX) {
      throw XStreamError("pak index area outside the file | offset=" + std::to_string(indexOffset) +
                         " count=" + std::to_string(indexCount) + " length=" + std::to_string(fileLength));
    }
    SeekPakFile(indexOffset, XSeekOrigin::Begin);
    std::optional<XBytes> indexArea = ReadPakFileBytes(static_cast<int32_t>(indexBytes));
    if (!indexArea) return true;  // no records: the native file answers none for 0 bytes
    XStreamReader indexReader(std::move(*indexArea));
    ReadPakFileIndex(indexReader);
    return true;
  } catch (const std::exception& e) {
    XLog::LogError("pak file read failed ", e.what());
    DestroyPakFile();
    return false;
  }
}

bool XPakFile::LoadPakMainHeadIndex() {
  // An id other than 0 marks a part file, which LoadPakExtraHeadIndex loads, so there is nothing
  // to do here and the answer is true.
  if (pakFileId != 0) return true;
  if (LoadPakFileHeadIndex(false)) {
    XLog::Log("Pak Main HashGroupCount = " + std::to_string(mIndexHashTable.GroupCount()));
    return true;
  }
  XLog::LogError("load pak main error | ", mFilePath);
  return false;
}

// Reads just the head and closes the file again, on success as well. The head fields stay set for
// the caller, because DestroyPakFile does not touch them.
bool XPakFile::LoadLocalPakFileHead() {
  try {
    if (!OpenPakFile(false)) {
      DestroyPakFile();
      return false;
    }
    std::optional<XBytes> head;
    if (GetPakFileLength() >= XPAK_FILE_HEAD_LENGTH) head = ReadPakFileBytes(XPAK_FILE_HEAD_LENGTH);
    bool ok = head.has_value();
    if (ok) {
      XStreamReader reader(std::move(*head));
      ok = ReadPakFileHead(reader);
    }
    DestroyPakFile();
    if (!ok) XLog::LogWarning("local pak file head read failed");
    return ok;
  } catch (const std::exception& e) {
    XLog::LogWarning("local pak file read exception ", e.what());
    DestroyPakFile();
    return false;
  }
}

// ---- Part files ----

void XPakFile::CreatePakExtraList() {
  if (pakFileId != 0 || XEngineVarient::UsePakFirstMode || mPakExtraFiles.Count() > 0 || !mFilePath) return;
  // The main file counts as one of pakFileCnt: a count of 3 looks for parts 1 and 2. A missing
  // part is left out of the list and does not stop the others.
  for (int32_t n = 1; n < PartCount(pakFileCnt); ++n) {
    const std::string partPath = FormatPakExtraPath(n, *mFilePath);
    if (XPakPath::IsFileExistInApp(partPath)) {
      mPakExtraFiles.Add(n, std::make_shared<XPakFile>(partPath, false));
    } else {
      XLog::Log("Pak Extra " + std::to_string(n) + " | empty");
    }
  }
}

bool XPakFile::LoadPakExtraHeadIndex() {
  CreatePakExtraList();
  if (pakFileId != 0) return true;
  for (int32_t i = 0; i < mPakExtraFiles.Count(); ++i) {
    XPakFile& part = *mPakExtraFiles[i];
    if (!part.LoadPakFileHeadIndex(false)) {
      XLog::LogError("load pak extra error | ", part.GetPakFilePath());
      return false;
    }
    XLog::Log("Pak Extra " + std::to_string(i + 1) +
              " | HashGroupCount = " + std::to_string(part.GetIndexHashTable().GroupCount()));
  }
  return true;
}

XPakFile* XPakFile::FindPakExtra(int32_t fileId) {
  std::shared_ptr<XPakFile> part;
  if (!mPakExtraFiles.TryGetValue(fileId, part)) return nullptr;
  // The list keeps the ownership; the pointer is good until the list is replaced or DestroyPakFile
  // clears it.
  return part.get();
}

// ---- Lookups and block reads ----

int32_t XPakFile::IsPakIndexExist(std::optional<std::string_view> bundleName) {
  if (!bundleName || bundleName->empty()) return XPAK_INDEX_EXIST_NONE;
  const IndexPtr& found = mIndexHashTable.FindHashName(*bundleName);
  if (!found) return XPAK_INDEX_EXIST_NONE;
  // A record alone is not enough: the file it names must be this pak or a part in the list.
  // Otherwise the name is known but its bytes cannot be read from here.
  if (found->fileId == pakFileId || FindPakExtra(found->fileId) != nullptr) return XPAK_INDEX_EXIST_IN_FILE;
  return XPAK_INDEX_EXIST_IN_LIST;
}

int32_t XPakFile::FindPakIndex(const XHashNameBlizz& index, IndexPtr& result) {
  result = mIndexHashTable.FindHashName(index);
  if (!result) return XPAK_INDEX_EXIST_NONE;
  if (result->fileId == pakFileId || FindPakExtra(result->fileId) != nullptr) return XPAK_INDEX_EXIST_IN_FILE;
  return XPAK_INDEX_EXIST_IN_LIST;
}

// The bytes come back as stored, still wrapped as a block; XPakFileBlock::ReadPakBlockBytes
// unwraps them. An unknown name gives none.
std::optional<XBytes> XPakFile::LoadPakBlockBytes(const std::string& bundleName) {
  return LoadPakBlockBytes(mIndexHashTable.FindHashName(bundleName));
}

std::optional<XBytes> XPakFile::LoadPakBlockBytes(int32_t index) {
  return LoadPakBlockBytes(mIndexHashTable.GetValueAt(index));
}

std::optional<XBytes> XPakFile::LoadPakBlockBytes(const IndexPtr& theIndex) {
  if (!theIndex) return std::nullopt;
  if (theIndex->fileId != pakFileId) {
    XPakFile* part = FindPakExtra(theIndex->fileId);
    // The part's own head must carry the id the record asks for. This also ends the delegation
    // after one step, because the call on the part then finds fileId equal to its pakFileId.
    if (part == nullptr || part->pakFileId != theIndex->fileId) return std::nullopt;
    return part->LoadPakBlockBytes(theIndex);
  }
  if (theIndex->blockLength < 1) return std::nullopt;
  try {
    return ReadRange(theIndex->blockOffset, theIndex->blockLength);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool XPakFile::IsSamePakFile(const XPakFile& pakFile) const {
  return IsSameVersion(pakFile) == 0 && pakFileCnt == pakFile.pakFileCnt;
}

std::string XPakFile::FormatPakExtraPath(int32_t fileId, const std::string& path) {
  if (fileId <= 0) return path;
  const size_t dot = path.rfind('.');
  // With id 2, res/pak.xmf becomes res/pak_2.xmf: the text from the last dot on is replaced,
  // whatever the extension was.
  return (dot == std::string::npos ? path : path.substr(0, dot)) + "_" + std::to_string(fileId) + ".xmf";
}

std::vector<std::string> XPakFile::GetAllPakFilePaths() const {
  std::vector<std::string> paths;
  if (!mFilePath) return paths;
  paths.push_back(*mFilePath);
  for (int32_t n = 1; n < PartCount(pakFileCnt); ++n) paths.push_back(FormatPakExtraPath(n, *mFilePath));
  return paths;
}

// Drops the open file, the records and the parts, but keeps the path and the head fields, so the
// pak can be opened again. A second call finds nothing left to close.
void XPakFile::DestroyPakFile() {
  mIndexHashTable.Clear();
  if (mFileStream) {
    mFileStream->Dispose();
    mFileStream.reset();
  }
  if (mQVlibFile) {
    mQVlibFile->Dispose();
    mQVlibFile.reset();
  }
  mbWritable = false;
  for (int32_t i = 0; i < mPakExtraFiles.Count(); ++i) {
    // Others may share a part, so it is closed here explicitly and not just by dropping the
    // pointer. The null test covers lists set from outside.
    if (mPakExtraFiles[i]) mPakExtraFiles[i]->DestroyPakFile();
  }
  mPakExtraFiles.Clear();
}
