// Building pak files and writing an uncompressed local copy of an opened archive.

#include <filesystem>
#include <fstream>

#include "core/XEngineVarient.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XMath.h"
#include "foundation/XMd5.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileBlock.h"
#include "pak/XPakPath.h"

namespace {

// The result is the name the block is stored, looked up and enciphered under, so res/a/x.ab and
// res/b/x.ab both give x.ab and cannot share one pak.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ThisOsLogo() {
  auto logo = XEngineVarient::OSLogo();
  return logo ? std::string(logo->data(), logo->size()) : std::string("oooo");
}

// The whole bundle file, refused above the general read limit.
std::optional<XBytes> ReadBundleFile(const std::string& path) {
  // Opening at the end makes tellg answer the size; the read then has to go back to 0.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > XFileUtil::XFILE_READ_BYTES_LIMIT.load()) return std::nullopt;
  XBytes bytes(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file gives an empty array, not a failure.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

}  // namespace

int64_t XPakFile::GetIndexCapacity() const {
  if (indexOffset < XPAK_FILE_HEAD_LENGTH || dataOffset < indexOffset) return 0;
  // With indexOffset 108 and dataOffset 548 this gives 440 / 44 = 10 records; a remainder too
  // small for a record is not counted.
  return (dataOffset - indexOffset) / XPakIndex::XPAK_INDEX_LENGTH;
}

// Writes a file that holds just the head, then opens it for writing through LoadPakFileHeadIndex,
// which reads that head back. With bCreate the head fields are reset and pakBlockCnt, set
// beforehand, fixes the room for records: 100 gives dataOffset 108 + 4400 = 4508. Without it the
// fields are written as they stand.
bool XPakFile::BuildPakFile(bool bCreate) {
  if (!mFilePath) return false;
  const std::string path = *mFilePath;
  // Package files are read-only: a pak opened through the native library cannot be built.
  if (mbForceQVlib || XPakPath::IsAndroidApkFile(path)) return false;
  try {
    DestroyPakFile();
    const std::string folder = FolderOf(path);
    if (!folder.empty()) XFileUtil::DirectoryCreate(folder);
    XFileUtil::FileDelete(path, false);
    if (bCreate) {
      fileLogo = FILE_LOGO;
      fileVersion = FILE_VERSION;
      fileFlag = XPAK_FILE_FLAG_NORMAL;
      osLogo = ThisOsLogo();
      indexCount = 0;
      indexOffset = XPAK_FILE_HEAD_LENGTH;
      // The data area begins behind the records the file is built for, never over the head.
      dataOffset = XPAK_FILE_HEAD_LENGTH + static_cast<int64_t>(std::max(pakBlockCnt, 0)) * XPakIndex::XPAK_INDEX_LENGTH;
      dataLength = 0;
    }
    XStreamFile file(path, XFileMode::Create, XFileAccess::Write);
    WritePakFileHead(file);
    file.Flush();
    file.Dispose();
  } catch (const std::exception& e) {
    XLog::LogError("pak file build failed | ", path, " | ", e.what());
    return false;
  }
  return LoadPakFileHeadIndex(true);
}

XPakFile::IndexPtr XPakFile::LocalAppendPakBlock(int32_t fileId, const std::string& bundlePath) {
  if (!XPakPath::IsFileExistInApp(bundlePath) || XPakPath::IsAndroidApkFile(bundlePath)) {
    XLog::LogWarning("file lost | ", bundlePath);
    return nullptr;
  }
  const std::string bundleName = FileNameOf(bundlePath);
  if (!mFileStream || !mbWritable || bundleName.empty()) {
    XLog::LogError("pak block append refused | ", bundleName, " | pak not open for writing");
    return nullptr;
  }
  // Lookups find one record per name: a second bundle of the same name would be unreachable.
  if (mIndexHashTable.ContainsKey(bundleName)) {
    XLog::LogError("pak block append refused | ", bundleName, " | name already in the pak");
    return nullptr;
  }
  if (indexCount >= GetIndexCapacity() || dataLength < 0 || dataLength > INT64_MAX - dataOffset) {
    XLog::LogError("pak block append refused | ", bundleName, " | index full at ", indexCount);
    return nullptr;
  }
  std::optional<XBytes> bytes = ReadBundleFile(bundlePath);
  if (!bytes) {
    XLog::LogWarning("file lost | ", bundlePath);
    return nullptr;
  }
  try {
    auto record = std::make_shared<XPakIndex>();
    record->SetHashName(bundleName);
    // fileId is stored as given; reading the block back from this pak needs it to equal pakFileId,
    // otherwise LoadPakBlockBytes turns to a part file.
    record->fileId = fileId;
    record->blockOffset = dataOffset + dataLength;
    // The MD5 covers the plain bundle, so it has to be taken before the next step moves the bytes
    // away and enciphers or compresses them.
    const XBytes md5 = XMd5::md5FromBytesToBytes(*bytes);
    std::copy_n(md5.begin(), std::min<size_t>(md5.size(), record->blockMd5Bytes.size()), record->blockMd5Bytes.begin());
    const XBytes block = XPakFileBlock::WritePakBlockBytes(bundleName, std::move(*bytes));
    if (block.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    record->blockLength = static_cast<int32_t>(block.size());
    mFileStream->Seek(record->blockOffset, XSeekOrigin::Begin);
    mFileStream->WriteBytes(block);
    // Counted only once the bytes are written: after an exception in the write the next block
    // reuses the same offset. With dataOffset 4508 and a first block of 232 bytes, the second
    // starts at 4740. The head in the file keeps the old numbers until FlushPakFileHead runs.
    dataLength += record->blockLength;
    LocalWritePakIndex(record);
    return record;
  } catch (const std::exception& e) {
    XLog::LogError("pak block append failed | ", bundleName, " | ", e.what());
    return nullptr;
  }
}

void XPakFile::LocalWritePakIndex(const IndexPtr& index) {
  if (!mFileStream || !index) return;
  // Record 0 lies at indexOffset; with that at 108 and two records present, the third goes to 108
  // + 88 = 196. The room is not tested here: LocalAppendPakBlock does that before, because a
  // record too many would run into the data area.
  mFileStream->Seek(indexOffset + static_cast<int64_t>(indexCount) * XPakIndex::XPAK_INDEX_LENGTH, XSeekOrigin::Begin);
  index->WritePakIndex(*mFileStream);
  ++indexCount;
  mIndexHashTable.AddHashValue(index, true);
}

void XPakFile::FlushPakFileHead() {
  if (!mFileStream) return;
  mFileStream->Seek(0, XSeekOrigin::Begin);
  WritePakFileHead(*mFileStream);
  // Must follow the head directly, as WriteFakeBytes writes at the current position.
  WriteFakeBytes();
  mFileStream->Flush();
}

void XPakFile::WriteFakeBytes() {
  // Filler is written only while the pak has no record, so no index or block is overwritten; later
  // records and blocks go over it.
  if (!mFileStream || indexCount != 0) return;
  XBytes filler(static_cast<size_t>(XRandom::Random(32, 64)), 0);
  const int32_t randomCount = XRandom::Random(256, 512);
  for (int32_t i = 0; i < randomCount; ++i) filler.push_back(static_cast<uint8_t>(XRandom::Random(0, 255)));
  mFileStream->WriteBytes(filler);
}

bool XPakFile::ExtractPakFileToLocal(const std::string& localPakFilePath) {
  try {
    const std::string folder = FolderOf(localPakFilePath);
    if (!folder.empty()) XFileUtil::DirectoryCreate(folder);
    XFileUtil::FileDelete(localPakFilePath, false);
    // The target object serves as a holder for the new head and is never opened; the bytes go
    // through out.
    XPakFile target(localPakFilePath, false);
    target.CopyPakFileHead(*this);
    // The work logo stays in the file until the last block is in place, so a copy broken off early
    // can be told from a finished one.
    target.fileLogo = FILE_LOGO_WORK;
    target.indexCount = 0;
    target.dataLength = 0;
    // Every record must fit between the index offset and the data area.
    if (mIndexHashTable.Count() > target.GetIndexCapacity()) {
      XLog::LogError("local pak block append failed | index area too small | pos=0");
      return false;
    }
    XStreamFile out(localPakFilePath, XFileMode::Create, XFileAccess::Write);
    target.WritePakFileHead(out);
    out.Flush();
    for (int32_t i = 0; i < mIndexHashTable.Count(); ++i) {
      IndexPtr record = mIndexHashTable.GetValueAt(i);
      std::optional<std::string> bundleName;
      // Each block comes from the file that holds it (a part file for records of other parts).
      std::optional<XBytes> local = XPakFileBlock::WriteLocalPakBlockBytes(LoadPakBlockBytes(record), bundleName);
      // A record whose part file is not open, or whose bytes are no valid block, ends the whole
      // copy.
      if (!local || local->size() > static_cast<size_t>(INT32_MAX)) {
        XLog::LogError("local pak block append failed | ", bundleName.value_or(""), " | pos=", i);
        out.Dispose();
        return false;
      }
      XPakIndex copy;
      copy.Copy(*record);
      copy.fileId = target.pakFileId;  // the copy holds every block itself
      // Blocks are laid out anew one behind the other, because decompression changes their lengths
      // and the source offsets no longer apply.
      copy.blockOffset = target.dataOffset + target.dataLength;
      copy.blockLength = static_cast<int32_t>(local->size());
      out.Seek(copy.blockOffset, XSeekOrigin::Begin);
      out.WriteBytes(*local);
      target.dataLength += copy.blockLength;
      out.Seek(target.indexOffset + static_cast<int64_t>(target.indexCount) * XPakIndex::XPAK_INDEX_LENGTH,
               XSeekOrigin::Begin);
      copy.WritePakIndex(out);
      ++target.indexCount;
      // The head is renewed last, after the block and the record it counts.
      out.Seek(0, XSeekOrigin::Begin);
      target.WritePakFileHead(out);
    }
    target.fileLogo = FILE_LOGO;
    out.Seek(0, XSeekOrigin::Begin);
    target.WritePakFileHead(out);
    out.Flush();
    out.Dispose();
    return true;
  } catch (const std::exception& e) {
    XLog::LogError("local pak block append failed | ", e.what(), " | pos=-1");
    return false;
  }
}
