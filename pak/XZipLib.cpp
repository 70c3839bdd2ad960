/*
 * Extracts packaged files on a worker thread, and packs, unpacks and edits zip archives on the
 * calling thread. Both ways of extracting write entries to cache files first and move them to
 * their final paths after the archive has been read through. The worker path allows one run at a
 * time through gUnZipInstance: UnzipThread reports with Post, and its last event, code 4, leads
 * OnThreadEvent to Destroy, which frees the slot. Inside, libzip errors become exceptions, which
 * the entry methods turn into a log line and a false result or a failure event.
 */
#include "pak/XZipLib.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/XMethodWatcher.h"
#include "core/script/XLuaCallUtil.h"
#include "core/thread/XThreadEvent.h"
#include "core/thread/XThreadManager.h"
#include "foundation/XEngineConst.h"
#include "foundation/XGlobalization.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "foundation/XSafeName.h"
#include "foundation/XString.h"

namespace fs = std::filesystem;

namespace {

// Closes (without writing) an archive opened for reading when a scope ends early.
struct ZipReader {
  zip_t* z = nullptr;
  explicit ZipReader(const std::string& path) {
    // A failed zip_open leaves no archive to ask for its error, so the code goes through a
    // temporary zip_error_t. The text is copied before zip_error_fini, because it belongs to that
    // object.
    int err = 0;
    z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) {
      zip_error_t error;
      zip_error_init_with_code(&error, err);
      std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw std::runtime_error("zip open failed | " + text);
    }
  }
  ~ZipReader() {
    if (z) zip_discard(z);
  }
  // A copy would discard the same handle a second time.
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
};

// An archive opened for writing; Commit writes it, an early end discards the changes.
struct ZipWriter {
  zip_t* z = nullptr;
  ZipWriter(const std::string& path, int flags) {
    int err = 0;
    z = zip_open(path.c_str(), flags, &err);
    if (!z) {
      zip_error_t error;
      zip_error_init_with_code(&error, err);
      std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw std::runtime_error("zip open failed | " + text);
    }
  }
  void Commit() {
    zip_t* archive = z;
    // Cleared before the close, so the destructor does not touch a handle that Commit has already
    // dealt with.
    z = nullptr;
    // libzip writes the changes here. When that fails the archive stays open, so its error text
    // can still be read and it has to be discarded by hand.
    if (zip_close(archive) != 0) {
      std::string text = zip_strerror(archive);
      zip_discard(archive);
      throw std::runtime_error("zip commit failed | " + text);
    }
  }
  ~ZipWriter() {
    if (z) zip_discard(z);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
};

// A symbolic link stored by a Unix zip tool (its target is the entry's data).
bool IsLinkEntry(zip_t* z, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) return false;
  // The high attribute bits hold a file mode only for entries marked as Unix, so other systems are
  // answered before the bits are read.
  if (opsys != ZIP_OPSYS_UNIX) return false;
  // The mode sits in the upper 16 bits: attributes 0xA1FF0000 shift to 0xA1FF, the type mask
  // leaves 0xA000, and that is the link type.
  return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// to_chars gives the shortest text that reads back as the same float and uses a dot in any locale;
// 1.5 becomes "1.5". Such a text fits well within 32 bytes.
std::string FloatText(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// Compares whole names with case; an absent list matches nothing.
bool HasExact(const XOptStringList& list, std::string_view name) {
  return list && std::find(list->begin(), list->end(), name) != list->end();
}
bool HasSameIgnoreCase(const XOptStringList& list, std::string_view name) {
  if (!list) return false;
  for (const auto& t : *list)
    if (XString::StringSameWith(name, t, true)) return true;
  return false;
}
// Whether `text` contains (ignoring case) any text of the list.
bool ContainsAny(const XOptStringList& list, std::string_view text) {
  // An absent list matches nothing, so a caller for whom no list means no limit has to test that
  // itself, as is done for targetDirs. A part is enough for a match: "tmp" is found in
  // "MyTmpFiles".
  if (!list) return false;
  for (const auto& t : *list)
    if (XString::StringContains(text, t, true)) return true;
  return false;
}

// Copies one opened entry into `out` through one buffer; calls `written(count)` after each write.
template <class OnWrite>
int64_t CopyEntry(zip_t* z, zip_uint64_t index, std::ofstream& out, OnWrite&& written) {
  zip_file_t* file = zip_fopen_index(z, index, 0);
  if (!file) throw std::runtime_error(std::string("zip entry open failed | ") + zip_strerror(z));
  std::vector<char> buffer(XZipLib::kCopyBuffer);
  int64_t count = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      // The text belongs to the open entry, so it is copied before the entry is closed.
      std::string text = zip_file_strerror(file);
      zip_fclose(file);
      throw std::runtime_error("zip entry read failed | " + text);
    }
    if (n == 0) break;
    out.write(buffer.data(), static_cast<std::streamsize>(n));
    if (!out) {
      zip_fclose(file);
      throw std::runtime_error("file write failed");
    }
    count += n;
    // Passes the running total, not the size of this piece.
    written(count);
  }
  zip_fclose(file);
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int XZipCacheFile::SortOrder(const XZipCacheFile& a, const XZipCacheFile& b) {
  if (a.order > b.order) return 1;
  if (a.order < b.order) return -1;
  return 0;
}

// Opens a new stream on each call, owned by the caller. Null means the file could not be opened,
// which has been logged.
std::unique_ptr<std::ifstream> XZipDataSource::GetSource() const {
  auto in = std::make_unique<std::ifstream>(filePath, std::ios::binary);
  if (!in->is_open()) {
    XLog::LogError("XZipDataSource.GetSource | ", "cannot open file", " | ", filePath);
    return nullptr;
  }
  return in;
}

std::optional<std::string> XZipLib::SafeEntryName(std::string_view name) {
  return XSafeName::Judge(name, XNameRule::ZipEntry);
}

// ---------------------------------------------------------------------------------------------
// Packaged-file extraction

XZipLib::~XZipLib() {
  // Destroying a std::thread that is still joinable ends the process, so it is joined or detached
  // here. The worker holds a link to this object and may drop the last one itself; a thread cannot
  // join itself, hence the detach.
  if (!mThread.joinable()) return;
  if (mThread.get_id() == std::this_thread::get_id())
    mThread.detach();  // the worker dropped the last link as it ended
  else
    mThread.join();
}

// Refusals use the code -1 that UnzipThread also sends for failures. Only the script side is told;
// a C++ caller learns of the refusal from the false result.
void XZipLib::RefuseToScript(const script::LuaFunctionPtr& luaFunc, const std::string& text) {
  XLuaCallUtil::CallFunctionAsync(true, luaFunc, int32_t{-1}, text);
}

bool XZipLib::DoUnzipApkAssets(const std::string& zipPath, const std::string& srcPath,
                               const std::string& destPath, XOpRet::OpCallback csFunc,
                               script::LuaFunctionPtr luaFunc) {
  // The slot stays taken until Destroy clears it, so a second request during a run is refused and
  // not queued.
  if (gUnZipInstance) {
    RefuseToScript(luaFunc, "UnzipInstance != null");
    return false;
  }
  auto instance = std::make_shared<XZipLib>();
  // The slot is filled before the start, because the refusals inside UnzipApkAssets compare it
  // with this object to decide whether to free it.
  gUnZipInstance = instance;
  return instance->UnzipApkAssets(zipPath, srcPath, destPath, std::move(csFunc), std::move(luaFunc));
}

bool XZipLib::UnzipApkAssets(const std::string& zipPath, const std::string& srcPath,
                             const std::string& destPathGiven, XOpRet::OpCallback csFunc,
                             script::LuaFunctionPtr luaFunc) {
  try {
    if (!XFileUtil::FileExists(zipPath)) {
      XLog::LogWarning("file lost", zipPath);
      RefuseToScript(luaFunc, "file lost");
      // No thread will send the final event that frees the single slot: free it now.
      if (gUnZipInstance.get() == this && !mbUnziping) Destroy();
      return false;
    }
    // Checked before any member is written, since a running worker reads these paths and
    // callbacks.
    if (mbUnziping) {
      XLog::LogWarning("already unziping");
      RefuseToScript(luaFunc, "unziping now");
      return false;
    }
    // The target comes from a script: only a folder inside the writable folders, by the canonical
    // path that passed.
    const std::optional<std::string> destPath = XPathGuard::Check("XZipLib", destPathGiven);
    if (!destPath) {
      RefuseToScript(luaFunc, "path outside the writable folders");
      if (gUnZipInstance.get() == this) Destroy();
      return false;
    }
    // Everything the worker reads is set before the thread is created, which makes the values
    // visible to it without a lock.
    mZipPath = zipPath;
    mUnzipSrcPath = srcPath;
    mUnzipDestPath = *destPath;
    mUnzipCsFunc = std::move(csFunc);
    mUnzipLuaFunc = std::move(luaFunc);
    mbUnziping = true;
    // A thread that has finished still counts as joinable, and assigning over a joinable
    // std::thread ends the process.
    JoinWorker();
    // The worker's own link keeps the object alive while it runs. This needs an object owned by a
    // shared_ptr, as DoUnzipApkAssets makes it.
    auto self = std::static_pointer_cast<XZipLib>(shared_from_this());
    mThread = std::thread([self] { self->UnzipThread(); });
    return true;
  } catch (const std::exception& error) {
    XLog::LogError("[UnzipApkAssets] ", error.what());
    // The callback may or may not have been moved into the member when the exception came, so
    // whichever still holds it is used.
    RefuseToScript(mUnzipLuaFunc ? mUnzipLuaFunc : luaFunc, "exception");
    mUnzipLuaFunc.reset();
    Destroy();
    return false;
  }
}

void XZipLib::Post(int32_t ret, const std::string& result, float rate, bool bDispose) {
  XThreadManager::AddThreadEvent(ret, result, rate, std::string(), mUnzipCsFunc, mUnzipLuaFunc, bDispose,
                                 shared_from_this());
}

void XZipLib::UnzipThread() {
  XGlobalization::FixThreadFloatParseDot();
  std::string failure;
  try {
    ZipReader reader(mZipPath);
    std::vector<XZipCacheFile> list;
    std::set<std::string> fileNames;
    XFileUtil::DirectoryCreate(mUnzipDestPath);
    const zip_int64_t entryCount = zip_get_num_entries(reader.z, 0);
    for (zip_int64_t i = 0; i < entryCount; ++i) {
      const auto index = static_cast<zip_uint64_t>(i);
      zip_stat_t st;
      zip_stat_init(&st);
      // An entry whose name cannot be read is skipped, since both the filter and the target path
      // depend on the name.
      if (zip_stat_index(reader.z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
      const std::string entryName = st.name;
      if (entryName.empty() || entryName.back() == '/' || entryName.back() == '\\') continue;  // a folder
      // The source text may stand anywhere in the entry name, in any case: with "assets/", the
      // entry "x/Assets/a.bin" is taken too.
      if (!XString::StringContains(entryName, mUnzipSrcPath, true)) continue;
      const std::optional<std::string> safeName = SafeEntryName(entryName);
      // A refused entry is logged and skipped; the run goes on with the others. From here on the
      // path is built from the checked name, not from the raw one.
      if (!safeName || IsLinkEntry(reader.z, index)) {
        XLog::LogWarning("zip entry refused | ", entryName);
        continue;
      }
      const std::string fileName = XFileUtil::PathGetLastDirSection(*safeName, 1);
      // Folders are flattened: a second entry of the same file name would overwrite the first.
      if (!fileNames.insert(fileName).second) {
        XLog::LogWarning("zip entry name repeated | ", fileName, " | ", entryName);
        continue;
      }
      XZipCacheFile record;
      record.destFilePath = XFileUtil::PathConcat(mUnzipDestPath, fileName);
      // The cache file lies beside its target, so the later move stays within one folder.
      record.cacheFilePath = record.destFilePath + UnzipCacheExt;
      // Here -1 marks a size that the archive does not state.
      record.srcFileSize = (st.valid & ZIP_STAT_SIZE) ? static_cast<int64_t>(st.size) : -1;
      // The full pak gets the highest order and is moved last, so it appears at its final path
      // after the other files are in place.
      record.order = XString::StringSameWith(fileName, XEngineConst::XPakFileFullName, true) ? 9 : 0;

      // Code 2 announces the size in thousands of bytes as text; 4000 bytes is announced as "4".
      Post(2, FloatText(static_cast<float>(record.srcFileSize) * 0.001f), 0.0f, false);
      XFileUtil::FileDelete(record.cacheFilePath, false);
      std::ofstream out(record.cacheFilePath, std::ios::binary | std::ios::trunc);
      if (!out.is_open()) throw std::runtime_error("file create failed | " + record.cacheFilePath);
      CopyEntry(reader.z, index, out, [this](int64_t count) {
        // Posts only when the running total is an exact multiple of kProgressBytes, so that
        // constant has to be reachable in steps of the copy buffer. The post after the loop
        // reports the stated size in any case.
        if (count % kProgressBytes == 0) Post(3, std::string(), static_cast<float>(count) * 0.001f, false);
      });
      // Closing writes out what the stream still buffers, so the check has to follow it; a full
      // disk may show up only here.
      out.close();
      if (!out) throw std::runtime_error("file write failed | " + record.cacheFilePath);
      Post(3, std::string(), static_cast<float>(record.srcFileSize) * 0.001f, false);
      list.push_back(std::move(record));
    }
    // The sort is stable, so files of equal order keep their order in the archive.
    std::stable_sort(list.begin(), list.end(), [](const XZipCacheFile& a, const XZipCacheFile& b) {
      return XZipCacheFile::SortOrder(a, b) < 0;
    });
    // Moving starts after the last entry is unpacked, so an error while reading the archive leaves
    // the final paths as they were.
    for (const auto& record : list) {
      bool moved = false;
      try {
        moved = XFileUtil::FileMove(record.cacheFilePath, record.destFilePath);
      } catch (const std::exception&) {
        moved = false;
      }
      // A false answer and an exception count the same. The first failure ends the moves: with the
      // pak last in order, it stays at its cache path when an earlier file fails.
      if (!moved) {
        failure = "file move error " + record.cacheFilePath;
        XLog::LogError(failure);
        Post(-1, failure, 0.0f, false);
        break;
      }
    }
  } catch (const std::exception& error) {
    failure = error.what();
    XLog::LogError("[UnzipThread] ", failure);
    Post(-1, failure, 0.0f, false);
  }
  // Sent after success and failure alike, with an empty text for success. A -1 event does not end
  // the run; this is the one event posted with bDispose set, and its code 4 triggers Destroy.
  Post(4, failure, 0.0f, true);
}

// Destroy drops the callbacks and the slot, so the base class handles the event first.
void XZipLib::OnThreadEvent(XThreadEvent& threadEvent) {
  XThreadObj::OnThreadEvent(threadEvent);
  if (threadEvent.ret == 4) Destroy();
}

// Does nothing without a thread or when called on the worker itself, where a join could not
// succeed.
void XZipLib::JoinWorker() {
  if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

void XZipLib::Destroy() {
  // Reached after the final event (the worker has nothing left to do) or before any worker ran.
  JoinWorker();
  mUnzipCsFunc = nullptr;
  // The script function is released explicitly before the link is dropped, and the cleared link
  // keeps a second Destroy from releasing it again.
  if (mUnzipLuaFunc) {
    mUnzipLuaFunc->Release();
    mUnzipLuaFunc.reset();
  }
  mbUnziping = false;
  auto keep = gUnZipInstance;  // this may be the last link: let it go after the base step
  if (gUnZipInstance.get() == this) gUnZipInstance.reset();
  XThreadObj::Destroy();
}

// ---------------------------------------------------------------------------------------------
// Packing

namespace {

// Adds the files of one folder, then calls itself for the subfolders. The three name filters judge
// subfolders only, so files directly in the starting folder are packed whatever the lists say.
void EncodeAddFolder(int& fileCount, zip_t* zipFile, const std::string& topDir, const std::string& inDirPath,
                     bool storedOnly, const XStringList& ignoreDirs, const XOptStringList& ignoreDirLikes,
                     const XOptStringList& targetDirs) {
  std::vector<fs::directory_entry> files;
  std::vector<fs::directory_entry> folders;
  for (const auto& entry : fs::directory_iterator(inDirPath)) {
    if (entry.is_symlink()) continue;  // packing follows no links out of the folder
    if (entry.is_directory())
      folders.push_back(entry);
    else if (entry.is_regular_file())
      files.push_back(entry);
  }
  // A directory iterator promises no order; sorting gives the same tree the same entry order on
  // each run.
  auto byName = [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path() < b.path();
  };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  for (const auto& file : files) {
    std::string path = file.path().string();
    std::string entryName = path;
    // Cuts the top folder off: with "/a/b", the path "/a/b/c/x.txt" becomes "/c/x.txt" and then
    // "c/x.txt" below. The test for an empty top folder is needed because an empty text is found
    // at any position and the loop would not end.
    if (!topDir.empty()) {
      for (size_t at = entryName.find(topDir); at != std::string::npos; at = entryName.find(topDir, at))
        entryName.erase(at, topDir.size());
    }
    // An entry name never starts with a separator: such an archive would unpack to absolute paths.
    while (!entryName.empty() && (entryName.front() == '/' || entryName.front() == '\\'))
      entryName.erase(0, 1);
    XZipLib::Zip_AddFile(zipFile, path, entryName, storedOnly);
    ++fileCount;
  }
  for (const auto& folder : folders) {
    const std::string name = folder.path().filename().string();
    // The lists match differently: ignoreDirs needs the exact name with case, ignoreDirLikes a
    // part of it in any case, and targetDirs the whole name in any case.
    if (std::find(ignoreDirs.begin(), ignoreDirs.end(), name) != ignoreDirs.end()) continue;
    if (ContainsAny(ignoreDirLikes, name)) continue;
    // Applies at each level, so a target below another folder is reached only if that folder is
    // listed too: with "b" alone, "a/b" is left out because "a" already fails.
    if (targetDirs && !HasSameIgnoreCase(targetDirs, name)) continue;
    EncodeAddFolder(fileCount, zipFile, topDir, folder.path().string(), storedOnly, ignoreDirs,
                    ignoreDirLikes, targetDirs);
  }
}

}  // namespace

bool XZipLib::Zip_Encode(const std::string& inDirPath, const std::string& outZipGiven, bool storedOnly,
                         const XOptStringList& ignoreDirs, const XOptStringList& ignoreDirLikes,
                         const XOptStringList& targetDirs) {
  const std::optional<std::string> checkedZip = XPathGuard::Check("XZipLib", outZipGiven);
  if (!checkedZip) return false;
  const std::string& outZipPath = *checkedZip;
  try {
    if (!XFileUtil::DirectoryExists(inDirPath) && !XFileUtil::FileExists(inDirPath)) {
      XLog::LogError("file not exist | ", inDirPath);
      return false;
    }
    // An older archive is removed first, so a run that fails later does not leave it looking like
    // the new result.
    XFileUtil::FileDelete(outZipPath, false);
    XMethodWatcher::WatchMethodTimeUsed("Zip_Encode", "", false, 0, 0);
    // The caller's ignore list adds to this entry and cannot take it away.
    XStringList ignores{".svn"};
    if (ignoreDirs) ignores.insert(ignores.end(), ignoreDirs->begin(), ignoreDirs->end());
    ZipWriter writer(outZipPath, ZIP_CREATE | ZIP_TRUNCATE);
    int fileCount = 0;
    EncodeAddFolder(fileCount, writer.z, inDirPath, inDirPath, storedOnly, ignores, ignoreDirLikes,
                    targetDirs);
    // libzip reads the source files during this close, so they must still exist here. An exception
    // before this point lets the writer's destructor discard the archive.
    writer.Commit();
    XMethodWatcher::WatchMethodTimeUsed("Zip_Encode", "", false, 0, 0);
    return true;
  } catch (const std::exception& error) {
    XMethodWatcher::WatchMethodTimeUsed("Zip_Encode", "", false, 0, 0);
    XLog::LogError("[error] XZipLib.Zip_Encode | ", error.what(), " | ", inDirPath, " | ", outZipPath);
    return false;
  }
}

// Each return answers true: a file that cannot be added is logged and left out, and the packing
// goes on. The result therefore does not tell whether the entry was added.
bool XZipLib::Zip_AddFile(zip_t* zipFile, const std::string& filePath, const std::string& fileEntry,
                          bool storedOnly) {
  if (!zipFile) return true;
  XZipDataSource data(filePath);
  // A trial open, closed again at once. Without it an unreadable file would show up only at the
  // commit and fail the whole archive.
  if (!data.GetSource()) return true;  // logged; the entry is left out
  // Offset 0 and length -1 mean the whole file.
  zip_source_t* source = zip_source_file(zipFile, data.filePath.c_str(), 0, -1);
  if (!source) {
    XLog::LogError("XZipDataSource.GetSource | ", zip_strerror(zipFile), " | ", data.filePath);
    return true;
  }
  // An entry of the same name is replaced. After success the archive owns the source; after a
  // failure it is still ours and has to be freed.
  const zip_int64_t index =
      zip_file_add(zipFile, fileEntry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    XLog::LogError("XZipLib.Zip_AddFile | ", zip_strerror(zipFile), " | ", fileEntry);
    return true;
  }
  // The last 0 asks for the default compression level of the method.
  zip_set_file_compression(zipFile, static_cast<zip_uint64_t>(index),
                           storedOnly ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Unpacking

namespace {

// Moves the records into place in order; `moved` counts the records put in place. False at the
// first failed move.
bool DecodeMoveCaches(const std::vector<XZipCacheFile>& list, size_t& moved) {
  moved = 0;
  for (const auto& record : list) {
    // A folder is created at its final path and not moved, and it counts as done, so the count
    // stays in step with positions in the list.
    if (record.isDirectory) {
      XFileUtil::DirectoryCreate(record.destFilePath);
      ++moved;
      continue;
    }
    bool ok = false;
    try {
      ok = XFileUtil::FileMove(record.cacheFilePath, record.destFilePath);
    } catch (const std::exception&) {
      ok = false;
    }
    // The count is not raised for the failed record. If the second of three fails, it is 1, and
    // DecodeRollBack touches the first record only.
    if (!ok) {
      XLog::LogError("_Zip_DecodeMoveCaches | file move error | ", record.cacheFilePath, " | ",
                     record.destFilePath);
      return false;
    }
    ++moved;
  }
  return true;
}

// Rolling back: deletes the final path of every file this run moved, and only those, so a file
// that was there before and whose record never got its turn stays.
void DecodeRollBack(const std::vector<XZipCacheFile>& list, size_t moved) {
  for (size_t i = 0; i < moved && i < list.size(); ++i) {
    // Folders stay, since they may have been there before or hold other files.
    if (list[i].isDirectory) continue;
    // A file that cannot be deleted does not keep the rest from being rolled back.
    try {
      XFileUtil::FileDelete(list[i].destFilePath, false);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

bool XZipLib::Zip_Decode(const std::string& inZipPath, const std::string& outRootGiven,
                         const XOptStringList& ignoreDirs, const XOptStringList& ignoreDirLikes,
                         const XOptStringList& targetDirs, const XOptStringList& targetFile) {
  // The target comes from a script: only a folder inside the writable folders, by the canonical
  // path that passed.
  const std::optional<std::string> checkedRoot = XPathGuard::Check("XZipLib", outRootGiven);
  if (!checkedRoot) return false;
  const std::string& outRootPath = *checkedRoot;
  bool exists = false;
  // An exception from the check counts as a missing file, so the caller gets false and no
  // exception.
  try {
    exists = XFileUtil::FileExists(inZipPath);
  } catch (const std::exception&) {
  }
  if (!exists) {
    XLog::LogError("file not exist | ", inZipPath);
    return false;
  }
  // The cache folder lies inside the target root, so the names below it can mirror the final tree.
  const std::string cacheDir = XFileUtil::PathConcat(outRootPath, XEngineConst::XCacheDirName);
  bool answer = false;
  XMethodWatcher::WatchMethodTimeUsed("Zip_Decode", "", false, 0, 0);
  try {
    XFileUtil::DirectoryTryDelete(cacheDir, false);
    ZipReader reader(inZipPath);
    std::vector<XZipCacheFile> list;
    const zip_int64_t entryCount = zip_get_num_entries(reader.z, 0);
    for (zip_int64_t i = 0; i < entryCount; ++i) {
      const auto index = static_cast<zip_uint64_t>(i);
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(reader.z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
      const std::string entryName = st.name;
      std::optional<std::string> safeName = SafeEntryName(entryName);
      if (!safeName || IsLinkEntry(reader.z, index)) {
        XLog::LogWarning("zip entry refused | ", entryName);
        continue;
      }
      std::string name = *safeName;
      // A trailing slash is what marks a folder entry: "a/b/" becomes the folder "a/b", while
      // "a/b" is a file.
      const bool isFolder = name.back() == '/';
      while (!name.empty() && name.back() == '/') name.pop_back();
      if (name.empty()) continue;
      XZipCacheFile record;
      record.cacheFilePath = XFileUtil::PathConcat(cacheDir, name);
      record.destFilePath = XFileUtil::PathConcat(outRootPath, name);
      if (isFolder) {
        // A folder entry is judged by its last part alone, and ignoreDirs and targetDirs must
        // match it exactly. Files below are judged by their whole folder path, part by part of the
        // text: with "tmp" ignored, the file "a/MyTmp/x" is left out although the folder entry
        // "a/MyTmp/" is kept.
        const std::string last = XFileUtil::PathGetLastDirSection(name, 1);
        if (HasExact(ignoreDirs, last) || ContainsAny(ignoreDirLikes, last)) continue;
        if (targetDirs && !HasExact(targetDirs, last)) continue;
        XFileUtil::DirectoryCreate(record.cacheFilePath);
        record.isDirectory = true;
        list.push_back(std::move(record));
        continue;
      }
      const size_t slash = name.rfind('/');
      // A file at the root has an empty folder part, so a target list of non-empty texts leaves it
      // out.
      const std::string folderPart = slash == std::string::npos ? std::string() : name.substr(0, slash);
      const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
      if (ContainsAny(ignoreDirs, folderPart) || ContainsAny(ignoreDirLikes, folderPart)) continue;
      if (targetDirs && !ContainsAny(targetDirs, folderPart)) continue;
      // The file list matches the whole name in any case, and it narrows what the folder lists let
      // through.
      if (targetFile && !HasSameIgnoreCase(targetFile, fileName)) continue;
      // An archive may hold "a/b/x" without entries for "a" and "b", so the parents are made here.
      XFileUtil::DirectoryCreate(fs::path(record.cacheFilePath).parent_path().string());
      std::ofstream out(record.cacheFilePath, std::ios::binary | std::ios::trunc);
      if (!out.is_open()) throw std::runtime_error("file create failed | " + record.cacheFilePath);
      CopyEntry(reader.z, index, out, [](int64_t) {});
      out.close();
      if (!out) throw std::runtime_error("file write failed | " + record.cacheFilePath);
      record.srcFileSize = (st.valid & ZIP_STAT_SIZE) ? static_cast<int64_t>(st.size) : -1;
      // A file enters the list only after it is fully written and closed, so the moves do not meet
      // a partial one.
      list.push_back(std::move(record));
    }
    size_t moved = 0;
    answer = DecodeMoveCaches(list, moved);
    // The count from the moves limits the rollback to what this run put in place.
    if (!answer) DecodeRollBack(list, moved);
  } catch (const std::exception& error) {
    XLog::LogError("XZipLib.Zip_Decode | ", error.what(), " | ", inZipPath, " | ", outRootPath);
    answer = false;
  }
  XMethodWatcher::WatchMethodTimeUsed("Zip_Decode", "", false, 0, 0);
  // The cache folder is removed after success and failure alike, and trouble in doing so does not
  // change the answer.
  try {
    XFileUtil::DirectoryTryDelete(cacheDir, false);
  } catch (const std::exception&) {
  }
  return answer;
}

// Opens an archive, lets the callback change it and commits the result. An exception from the
// callback skips the commit, so the file on disk stays as it was and the answer is false.
bool XZipLib::Zip_Update(const std::string& inZipPath, const ZipFileOnUpdate& zipFileOnUpdate) {
  bool exists = false;
  try {
    exists = XFileUtil::FileExists(inZipPath);
  } catch (const std::exception&) {
  }
  if (!exists) {
    XLog::LogError("file not exist | ", inZipPath);
    return false;
  }
  XMethodWatcher::WatchMethodTimeUsed("Zip_Update", "", false, 0, 0);
  bool answer = false;
  try {
    // Flags of 0 open an existing archive without creating or emptying one.
    ZipWriter writer(inZipPath, 0);
    // The handle is lent to the callback, which must not close it, because Commit does that next.
    // It can be passed to Zip_AddFile while the callback runs.
    if (zipFileOnUpdate) zipFileOnUpdate(writer.z);
    writer.Commit();
    answer = true;
  } catch (const std::exception& error) {
    XLog::LogError("XZipLib.Zip_Update | ", error.what(), " | ", inZipPath);
  }
  XMethodWatcher::WatchMethodTimeUsed("Zip_Update", "", false, 0, 0);
  return answer;
}
