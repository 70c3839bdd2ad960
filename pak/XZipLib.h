#pragma once
// XZipLib: zip archives through libzip. Copying packaged files out of the application package on
// one background thread (one such extraction at a time), packing a folder, unpacking an archive
// with filters and a rollback, and changing an archive in place.
//
// Entry names come from outside: an entry whose name is absolute, carries a drive letter, has a
// "." or ".." section (backslashes count as separators), or is a symbolic link is refused with
// the warning "zip entry refused | {name}" and never written. The target folders and archives of
// the extraction, the packing and the unpacking come from scripts: each is checked with the path
// guard when the operation starts (a refusal logs the error "XZipLib | path outside the writable
// folders | {path}" and does nothing), and the operation uses the canonical path that passed.

#include <zip.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/script/ScriptState.h"
#include "core/thread/XOpRet.h"
#include "core/thread/XThreadObj.h"
#include "foundation/XFileUtil.h"

// One extracted item waiting to be moved into place.
class XZipCacheFile {
 public:
  int32_t order = 0;  // 9 for the archive main file, so it is moved last
  int64_t srcFileSize = -1;
  std::string cacheFilePath;
  std::string destFilePath;
  bool isDirectory = false;

  // 1 when a's order is greater, -1 when smaller, 0 when equal.
  static int SortOrder(const XZipCacheFile& a, const XZipCacheFile& b);
};

// The source of one file added to an archive.
class XZipDataSource {
 public:
  explicit XZipDataSource(std::string_view path) : filePath(XFileUtil::PathFixLongPath(path)) {}
  // The file opened for reading; null (logged) when it cannot be opened.
  std::unique_ptr<std::ifstream> GetSource() const;

  std::string filePath;
};

class XZipLib : public XThreadObj {
 public:
  // Called with the open archive between the start and the commit of an in-place change.
  using ZipFileOnUpdate = std::function<void(zip_t* zipFile)>;

  // Bytes written for one entry at which a progress event is sent (each exact multiple).
  static constexpr int64_t kProgressBytes = 41'943'040;
  static constexpr size_t kCopyBuffer = 4096;

  static inline std::string UnzipCacheExt = ".unzip";
  static std::shared_ptr<XZipLib> UnzipInstance() { return gUnZipInstance; }

  XZipLib() = default;
  ~XZipLib() override;

  // Main thread. Starts copying every file whose entry name contains srcPath (ignoring case)
  // into destPath; false (with the script function called and released) when refused.
  static bool DoUnzipApkAssets(const std::string& zipPath, const std::string& srcPath,
                               const std::string& destPath, XOpRet::OpCallback csFunc,
                               script::LuaFunctionPtr luaFunc);
  bool UnzipApkAssets(const std::string& zipPath, const std::string& srcPath, const std::string& destPath,
                      XOpRet::OpCallback csFunc, script::LuaFunctionPtr luaFunc);

  void OnThreadEvent(XThreadEvent& threadEvent) override;
  void Destroy() override;

  static bool Zip_Encode(const std::string& inDirPath, const std::string& outZipPath, bool storedOnly,
                         const XOptStringList& ignoreDirs, const XOptStringList& ignoreDirLikes,
                         const XOptStringList& targetDirs);
  static bool Zip_Decode(const std::string& inZipPath, const std::string& outRootPath,
                         const XOptStringList& ignoreDirs, const XOptStringList& ignoreDirLikes,
                         const XOptStringList& targetDirs, const XOptStringList& targetFile);
  static bool Zip_Update(const std::string& inZipPath, const ZipFileOnUpdate& zipFileOnUpdate);
  static bool Zip_AddFile(zip_t* zipFile, const std::string& filePath, const std::string& fileEntry,
                          bool storedOnly);

  // The entry name with backslashes turned into "/", or null when it must not be written: empty,
  // absolute, with a drive letter, or with a "." or ".." section (XSafeName's ZipEntry rule).
  static std::optional<std::string> SafeEntryName(std::string_view name);

  bool mbUnziping = false;
  std::string mZipPath;
  std::string mUnzipSrcPath;
  std::string mUnzipDestPath;
  XOpRet::OpCallback mUnzipCsFunc;
  script::LuaFunctionPtr mUnzipLuaFunc;

 private:
  static inline std::shared_ptr<XZipLib> gUnZipInstance;

  void UnzipThread();
  void Post(int32_t ret, const std::string& result, float rate, bool bDispose);
  static void RefuseToScript(const script::LuaFunctionPtr& luaFunc, const std::string& text);
  void JoinWorker();

  std::thread mThread;
};
